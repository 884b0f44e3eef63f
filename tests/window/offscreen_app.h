// The one application object of a form test on the offscreen platform. It lives from the
// first test that asks for it to the end of the run, and goes before the process's own
// teardown, which Qt does not survive.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/form.h"

inline std::unique_ptr<platform::FormApplication>& OffscreenApplicationSlot() {
    static std::unique_ptr<platform::FormApplication> application;
    return application;
}

class OffscreenApplicationEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { OffscreenApplicationSlot().reset(); }
};

inline platform::FormApplication& OffscreenApplication() {
    std::unique_ptr<platform::FormApplication>& application = OffscreenApplicationSlot();
    if (!application) {
        ::testing::AddGlobalTestEnvironment(new OffscreenApplicationEnvironment);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "form_test";
        static char* argv[] = {name, nullptr};
        application = platform::CreateFormApplication(argc, argv);
    }
    return *application;
}
