// A private temporary tree per test: HOME, the XDG folders and TMPDIR all point into it, and
// every module's state is reset, so a test sees what a fresh process on a fresh account sees.
// No test reaches the outside world: unless a maker's test server on loopback is already the
// proxy, every request goes to a loopback proxy that refuses it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/environment.h"

class TempTreeTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Host path of the tree's root, and a path inside it.
    const std::string& Root() const { return root_; }
    std::string Native(const std::string& relative) const;
    // The same path in the program's form (backslashes).
    std::string Module(const std::string& relative) const;

    // Writes (creating parent folders) and reads whole files, by path relative to the root.
    void WriteFile(const std::string& relative, const std::string& content) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void MakeDirs(const std::string& relative) const;

    // Sets or removes an environment variable for this test only: TearDown puts back what it
    // was before the test first touched it.
    void SetEnv(const char* name, const std::string& value);
    void UnsetEnv(const char* name);
    // For the real program started by this test: Qt's xcb platform opens a D-Bus connection
    // that libdbus keeps until the process ends, which a sanitizer build's leak checker would
    // report at the program's end; not a leak of ours.
    void SuppressDbusLeakReports();

  private:
    // Start-up pings the maker's server: without a test server on loopback as the proxy,
    // every request goes to a loopback proxy that refuses it, whatever the machine names.
    void RefuseOutsideRequests();

    std::string root_;
    platform::EnvironmentChanges env_;
};
