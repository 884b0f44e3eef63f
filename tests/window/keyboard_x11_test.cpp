// The window used with the keyboard alone on a real X server with a window manager (Xvfb and
// openbox, started here), the keys typed with xdotool: Return opens the emblem, Tab and the
// arrows walk the panel in reading order with the focus mark on the screen, Return switches a
// setting, the list keeps its arrows, Escape closes.
#include <sys/wait.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/form.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"
#include "window/keyboard.h"
#include "window/main_form.h"
#include "window/window_state.h"

// Qt's xcb platform opens a D-Bus connection (desktop theme, accessibility) that libdbus
// keeps until the process ends; not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

XSession session;
std::unique_ptr<platform::FormApplication> application;

// A colour (red lowest) as the X server's pixel (red highest).
unsigned long XPixel(platform::Colour c) {
    return ((c & 255u) << 16) | (c & 0xFF00u) | ((c >> 16) & 255u);
}

class KeyboardX11Test : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed";
        application = CreateXApplication("keyboard_x11_test");
    }
    static void TearDownTestSuite() {
        application.reset();
        session.Stop();
    }
    void SetUp() override {
        TempTreeTest::SetUp();
        ASSERT_NE(session.Dpy(), nullptr);
        window_ = std::make_unique<MainWindow>(*application);
        ASSERT_TRUE(MainLoad());
        Main->Window->Show();
        id_ = static_cast<unsigned long>(Main->Window->NativeId());
        ASSERT_TRUE(WaitFor([&] { return session.Viewable(id_); }));
        Settle();
    }
    void TearDown() override {
        window_.reset();
        Settle();
        TempTreeTest::TearDown();
    }

    static bool WaitFor(const std::function<bool()>& done) {
        return session.WaitFor(*application, done);
    }
    static void Settle() { session.Settle(*application); }
    // Runs xdotool with the arguments while the window keeps handling its events.
    static void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        pid_t pid = SpawnProgram(args);
        ASSERT_GT(pid, 0) << "xdotool is needed";
        int status = 0;
        ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
        Settle();
    }
    static void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args{"key", "--delay", "60"};
        args.insert(args.end(), keys.begin(), keys.end());
        Xdotool(args);
    }
    // The pixels of the middle row's first three columns of a control, as the screen shows
    // them and as its picture holds them.
    std::vector<unsigned long> ShownEdge(const platform::PictureBox& box) const {
        const platform::Point at = box.ClientToScreen({0, box.Height() / 2});
        return session.ScreenPixels(at.x, at.y, 3, 1);
    }
    static std::vector<unsigned long> PictureEdge(const platform::PictureBox& box) {
        const std::vector<std::uint32_t> pixels = box.ReadPixels();
        const std::size_t row = static_cast<std::size_t>(box.Height() / 2) * box.Width();
        return {pixels[row], pixels[row + 1], pixels[row + 2]};
    }
    static std::vector<unsigned long> MarkEdge() {
        const platform::FocusMark mark = PanelFocusMark();
        return {XPixel(mark.dark), XPixel(mark.light), XPixel(mark.light)};
    }
    // The control has the focus and the screen shows the mark on it alone.
    void ExpectMarkedFocus(const platform::PictureBox& box, const platform::PictureBox& unmarked,
                           const char* name) const {
        SCOPED_TRACE(name);
        EXPECT_TRUE(WaitFor([&] { return box.HasFocus(); }));
        EXPECT_TRUE(WaitFor([&] { return ShownEdge(box) == MarkEdge(); }));
        EXPECT_TRUE(WaitFor([&] { return ShownEdge(unmarked) == PictureEdge(unmarked); }));
    }

    std::unique_ptr<MainWindow> window_;
    unsigned long id_ = 0;
};

TEST_F(KeyboardX11Test, TheMenuIsUsedWithTheKeyboardAlone) {
    // The window takes the keyboard as a window manager gives it on a click or Alt+Tab.
    Xdotool({"windowactivate", "--sync", std::to_string(id_)});
    ASSERT_TRUE(WaitFor([&] { return Main->picShape(0).HasFocus(); }));

    // Return on the emblem opens it, the first button focused and marked.
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return CurrentShape == 1; }));
    ExpectMarkedFocus(Main->Btn(101), Main->Btn(1), "opened");

    // Tab and the arrows walk the rows; Shift+Tab goes back.
    Keys({"Tab", "Tab"});
    ExpectMarkedFocus(Main->Btn(2), Main->Btn(101), "two tabs");
    Keys({"shift+Tab"});
    ExpectMarkedFocus(Main->Btn(1), Main->Btn(2), "shift+tab");
    Keys({"Right", "Down", "Left"});
    ExpectMarkedFocus(Main->Btn(2), Main->Btn(1), "arrows");

    // Back around the start to the last row: the configuration button of "above other
    // windows"; Return switches it, and the window manager keeps the window above.
    Keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
    ExpectMarkedFocus(Main->BtnCfg(0), Main->Btn(2), "around the start");
    const bool onTop = Settings.WinOnTop;
    const std::vector<std::uint32_t> face = Main->BtnCfg(0).ReadPixels();
    Keys({"Return"});
    EXPECT_TRUE(WaitFor([&] { return Settings.WinOnTop == !onTop; }));
    EXPECT_NE(Main->BtnCfg(0).ReadPixels(), face);
    EXPECT_TRUE(WaitFor([&] { return session.HasState(id_, "_NET_WM_STATE_ABOVE") == !onTop; }));
    ExpectMarkedFocus(Main->BtnCfg(0), Main->Btn(2), "switched");

    // Into the language list: Down chooses the next language as a list does; Tab leaves it.
    Keys({"shift+Tab", "shift+Tab", "shift+Tab"});
    ASSERT_TRUE(WaitFor([&] { return Main->Lng->HasFocus(); }));
    const std::string language = Settings.Language;
    const int row = Main->Lng->SelectedIndex();
    Keys({"Down"});
    EXPECT_TRUE(WaitFor([&] { return Main->Lng->SelectedIndex() == row + 1; }));
    EXPECT_NE(Settings.Language, language);
    Keys({"Tab"});
    ExpectMarkedFocus(Main->BtnCfg(3), Main->BtnCfg(0), "out of the list");

    // Escape closes the panel, the emblem keeps the keyboard and opens again on Space.
    Keys({"Escape"});
    ASSERT_TRUE(WaitFor([&] { return CurrentShape == 0; }));
    EXPECT_TRUE(Main->picShape(0).Visible());
    EXPECT_FALSE(Main->picShape(1).Visible());
    EXPECT_TRUE(WaitFor([&] { return Main->picShape(0).HasFocus(); }));
    Keys({"space"});
    ASSERT_TRUE(WaitFor([&] { return CurrentShape == 1; }));
    ExpectMarkedFocus(Main->Btn(101), Main->BtnCfg(3), "opened again");
    Keys({"Escape"});
    EXPECT_TRUE(WaitFor([&] { return CurrentShape == 0; }));
}

}  // namespace
