// What the raw Win32 form tests share under Wine on Xvfb: one application for the suite and a
// fresh form per test, placed at (40, 30) and sized 120 by 90 in the design's pixels.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/form.h"

#include <windows.h>
#undef DrawText

class Win32FormFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "win32_form_test";
        static char* argv[] = {name, nullptr};
        application = platform::CreateFormApplication(argc, argv);
    }
    static void TearDownTestSuite() { application.reset(); }

    void SetUp() override {
        ASSERT_NE(application, nullptr) << "no desktop under Wine: is DISPLAY set?";
        form_ = application->CreateForm();
        form_->Move(40, 30);
        form_->Resize(120, 90);
    }
    void TearDown() override { form_.reset(); }

    HWND Window() const { return reinterpret_cast<HWND>(form_->NativeId()); }
    // The screen's dots per inch (Wine's LogPixels).
    static int ScreenDpi() {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return dpi;
    }

    // Handles events until done() holds, at most ms milliseconds.
    static bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            application->ProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // A key pressed and released through Windows' input, as the keyboard sends it, with Shift
    // held when asked.
    static void TypeKey(WORD key, bool shift = false) {
        std::vector<INPUT> inputs;
        const auto add = [&](WORD vk, DWORD flags) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = vk;
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        };
        if (shift) {
            add(VK_SHIFT, 0);
        }
        add(key, 0);
        add(key, KEYEVENTF_KEYUP);
        if (shift) {
            add(VK_SHIFT, KEYEVENTF_KEYUP);
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }

    static inline std::unique_ptr<platform::FormApplication> application;
    std::unique_ptr<platform::Form> form_;
};
