// The window Main used with the keyboard alone on raw Win32 under Wine on Xvfb: keys typed
// through Windows' input open the emblem, walk the panel, switch a setting and close it.
#include <gtest/gtest.h>

#include <memory>

#include "app/main_window.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "platform/form.h"
#include "tests/platform/win32/form_fixture.h"
#include "window/keyboard.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/window_state.h"

namespace {

class Win32KeyboardTest : public Win32FormFixture {
  protected:
    void SetUp() override {
        Win32FormFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        window_ = std::make_unique<MainWindow>(*application);
        // What start-up does for the window, without its folders, files and pings.
        TwipsPerPixelX = TwipsPerPixelY = 15;
        SetDefaultSettings();
        Main->picShape(1).SetPictureFrom(Main->skin(Settings.SkinMode));
        CurrentShape = 1;
        ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
        Main->Window->Show();
    }
    void TearDown() override {
        window_.reset();
        Win32FormFixture::TearDown();
    }
    // A key typed, then handled.
    static void Type(WORD key, bool shift = false) {
        TypeKey(key, shift);
        WaitFor([] { return false; }, 150);
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(Win32KeyboardTest, TheMenuIsUsedWithTheKeyboardAlone) {
    HWND form = reinterpret_cast<HWND>(Main->Window->NativeId());
    SetForegroundWindow(form);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == form; }));
    ASSERT_TRUE(Main->picShape(0).SetFocus());

    Type(VK_RETURN);
    ASSERT_TRUE(WaitFor([] { return CurrentShape == 1; }));
    EXPECT_TRUE(WaitFor([] { return Main->Btn(101).HasFocus(); }));
    EXPECT_TRUE(Main->Btn(101).GetFocusMark().shown);

    Type(VK_TAB);
    Type(VK_RIGHT);
    EXPECT_TRUE(WaitFor([] { return Main->Btn(2).HasFocus(); }));
    Type(VK_TAB, true);
    EXPECT_TRUE(WaitFor([] { return Main->Btn(1).HasFocus(); }));
    EXPECT_TRUE(Main->Btn(1).GetFocusMark().shown);
    EXPECT_FALSE(Main->Btn(101).GetFocusMark().shown);

    // Back around the start to the configuration button of "above other windows".
    Type(VK_TAB, true);
    Type(VK_TAB, true);
    Type(VK_TAB, true);
    ASSERT_TRUE(WaitFor([] { return Main->BtnCfg(0).HasFocus(); }));
    const bool onTop = Settings.WinOnTop;
    Type(VK_SPACE);
    EXPECT_TRUE(WaitFor([&] { return Settings.WinOnTop == !onTop; }));
    EXPECT_EQ((GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, !onTop);

    // Into the list and out again with Tab; Escape closes with the emblem focused.
    Type(VK_TAB, true);
    Type(VK_TAB, true);
    Type(VK_TAB, true);
    EXPECT_TRUE(WaitFor([] { return Main->Lng->HasFocus(); }));
    Type(VK_TAB);
    EXPECT_TRUE(WaitFor([] { return Main->BtnCfg(3).HasFocus(); }));
    Type(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([] { return CurrentShape == 0; }));
    EXPECT_TRUE(WaitFor([] { return Main->picShape(0).HasFocus(); }));
    Type(VK_SPACE);
    EXPECT_TRUE(WaitFor([] { return CurrentShape == 1; }));
}

}  // namespace
