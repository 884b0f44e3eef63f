// Tests of the Internet module: a private tree per test, one maker's server per test binary.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/program_values.h"
#include "lang/messages.h"
#include "platform/progress_label.h"
#include "tests/internet/maker_server.h"
#include "tests/support/temp_tree.h"

// A label that keeps every text it was given, and counts its repaints.
class RecordingLabel : public platform::ProgressLabel {
  public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    void Repaint() override { ++repaints; }
    std::vector<std::string> texts;
    int repaints = 0;
};

class InternetTest : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<MakerServer>();
        ASSERT_TRUE(server_->Start());
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_NE(server_, nullptr);
        MakeDirs("tmp/VelorinMenu");
        TempFolder = Module("tmp/VelorinMenu");
        ProgramFolder = Module("home/app");
        server_->SetBehaviour("");
        server_->ClearRequests();
        // Message 8 as a language would give it, with its three placeholders.
        Messages = {MessageRecord{}, MessageRecord{8, "%1: %2 of %3"}};
        MessageCount = 1;
    }

    MakerServer& Server() { return *server_; }
    // The path of a file in the program's temporary folder, in the program's form.
    std::string TempFile(const std::string& name) const { return TempFolder + "\\" + name; }
    std::string TempContent(const std::string& name) const {
        return ReadFile("tmp/VelorinMenu/" + name);
    }

    static inline std::unique_ptr<MakerServer> server_;
};
