// The real window on an X server with a window manager (Xvfb and openbox, started here):
// its X shape, click-through, docking places and stacking.
#include <sys/wait.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/form.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"
#include "tests/support/x_shape.h"
#include "window/placement.h"
#include "window/shape.h"
#include "window/window_state.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xlib.h>

// Qt's xcb platform opens a D-Bus connection (desktop theme, accessibility) that libdbus
// keeps until the process ends; not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

XSession session;
std::unique_ptr<platform::FormApplication> application;

// A plain window under the menu that counts the presses reaching it. It covers both shapes
// at the top right, but not the whole screen, which the window manager would take for a
// full-screen window and put above all others.
class UnderWindow : public QWidget {
  public:
    UnderWindow() : QWidget(nullptr, Qt::FramelessWindowHint) { setGeometry(600, 0, 420, 500); }
    std::vector<QPoint> presses;

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        presses.push_back(e->globalPosition().toPoint());
    }
};

class X11WindowTest : public TempTreeTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed";
        application = CreateXApplication("x11_test");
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
        Main->Window->OnActivate([this]() { ++activations_; });
        Main->Window->Show();
        id_ = static_cast<Window>(Main->Window->NativeId());
        ASSERT_TRUE(WaitFor([&] { return Viewable(); }));
        Settle();
    }
    void TearDown() override {
        window_.reset();
        Settle();
        TempTreeTest::TearDown();
    }

    static bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
        return session.WaitFor(*application, done, ms);
    }
    // Lets the server, the window manager and Qt catch up.
    static void Settle(int ms = 150) { session.Settle(*application, ms); }
    bool Viewable() const { return session.Viewable(id_); }
    platform::Point OnScreen() const { return session.Origin(id_); }
    // The window's X bounding shape as a pixel mask of its 301 x 455 rectangle.
    std::vector<bool> ShapeMask() const { return ::ShapeMask(session.Dpy(), id_, 301, 455); }
    static std::vector<bool> RunsMask(platform::PictureBox& picture) {
        return ::RunsMask(picture, 301, 455);
    }
    // Clicks at a point of the screen with a real pointer, while the window keeps running;
    // two clicks in a row make a double-click.
    static void ClickAt(platform::Point p, int clicks = 1) {
        PaceClicks();
        pid_t pid =
            SpawnProgram({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click",
                          "--repeat", std::to_string(clicks), "--delay", "60", "1"});
        ASSERT_GT(pid, 0) << "xdotool is needed";
        int status = 0;
        WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        Settle();
    }

    std::unique_ptr<MainWindow> window_;
    Window id_ = 0;
    int activations_ = 0;
};

TEST_F(X11WindowTest, TheXShapeIsTheRunsOfTheShownPicture) {
    const std::vector<bool> closed = RunsMask(Main->picShape(0));
    EXPECT_EQ(ShapeMask(), closed);
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ShapeMask() != closed; }));
    EXPECT_EQ(ShapeMask(), RunsMask(Main->picShape(1)));
    ShapeMouseDown(1, platform::RightButton, 0, 0, 0);  // next skin
    Settle();
    EXPECT_EQ(ShapeMask(), RunsMask(Main->skin(1)));
    EXPECT_NE(RunsMask(Main->skin(1)), RunsMask(Main->skin(0)));
}

TEST_F(X11WindowTest, PressesOnHolesReachTheWindowBelowAndOnTheEmblemToggle) {
    UnderWindow under;
    under.show();
    Main->Window->SetTopMost(true);
    ASSERT_TRUE(WaitFor([&] { return session.HasState(id_, "_NET_WM_STATE_ABOVE"); }));
    Settle(300);
    const platform::Point origin = OnScreen();
    // A key-coloured pixel of the emblem's picture, and the emblem's own point (28, 30).
    const std::vector<std::uint32_t> pixels = Main->picShape(0).ReadPixels();
    int hole = -1;
    for (int i = 0; i < static_cast<int>(pixels.size()) && hole < 0; ++i) {
        if ((pixels[i] & 0xFFFFFF) == 0x030201) {
            hole = i;
        }
    }
    ASSERT_GE(hole, 0);
    ASSERT_NE(pixels[30 * 68 + 28] & 0xFFFFFF, 0x030201u);
    const platform::Point holePoint{origin.x + hole % 68, origin.y + hole / 68};
    ClickAt(holePoint);
    ASSERT_TRUE(WaitFor([&] { return !under.presses.empty(); }));
    EXPECT_EQ(under.presses.back(), QPoint(holePoint.x, holePoint.y));
    EXPECT_EQ(CurrentShape, 0);

    ClickAt({origin.x + 28, origin.y + 30});
    ASSERT_TRUE(WaitFor([] { return CurrentShape == 1; }));
    EXPECT_EQ(under.presses.size(), 1u);
    // Opened with the pointer put on the panel's emblem: the next click closes it again.
    EXPECT_EQ(platform::CursorPos(), (platform::Point{OnScreen().x + 249, OnScreen().y + 30}));
    ClickAt(platform::CursorPos());
    EXPECT_TRUE(WaitFor([] { return CurrentShape == 0; }));
}

TEST_F(X11WindowTest, ADoubleClickIsOnePressNotTwo) {
    // The emblem opens the panel and leaves it open.
    const platform::Point origin = OnScreen();
    ClickAt({origin.x + 28, origin.y + 30}, 2);
    Settle(300);
    EXPECT_EQ(CurrentShape, 1);
    // On the open panel's emblem it closes it and leaves it closed.
    ClickAt(platform::CursorPos(), 2);
    Settle(300);
    EXPECT_EQ(CurrentShape, 0);

    // A configuration button switches its setting once.
    ClickAt(platform::CursorPos());
    ASSERT_TRUE(WaitFor([] { return CurrentShape == 1; }));
    const bool sounds = Settings.PlaySnds;
    ClickAt(Main->BtnCfg(1).ClientToScreen({16, 16}), 2);
    EXPECT_EQ(Settings.PlaySnds, !sounds);
    EXPECT_EQ(CurrentShape, 1);
}

TEST_F(X11WindowTest, TheWindowSitsAtEachOfTheNinePlaces) {
    const platform::Rect area = platform::WorkArea();
    for (std::int16_t position : {0, 1, 2, 16, 17, 18, 32, 33, 34}) {
        SCOPED_TRACE(position);
        Settings.Position = position;
        for (int open = 0; open < 2; ++open) {
            DockWindow();
            const platform::PictureBox& shape = Main->picShape(CurrentShape);
            const platform::Point want = DockPlace(DockingPlace::FromPosition(position), area,
                                                   shape.Width(), shape.Height(), 15, 15);
            EXPECT_TRUE(WaitFor([&] { return OnScreen() == want; }))
                << OnScreen().x << "," << OnScreen().y << " instead of " << want.x << "," << want.y;
            ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
        }
    }
}

TEST_F(X11WindowTest, TheFirstActivationIsReportedOnce) {
    EXPECT_TRUE(WaitFor([&] { return activations_ == 1; }));
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    ShapeMouseDown(1, platform::LeftButton, 0, 0, 0);
    Settle();
    EXPECT_EQ(activations_, 1);
}

TEST_F(X11WindowTest, StayOnTopSwitchesWithoutANewWindowAndStaysOutOfTheTaskBar) {
    EXPECT_TRUE(session.HasState(id_, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_FALSE(session.HasState(id_, "_NET_WM_STATE_ABOVE"));
    for (bool above : {true, false, true}) {
        Main->Window->SetTopMost(above);
        EXPECT_TRUE(WaitFor([&] { return session.HasState(id_, "_NET_WM_STATE_ABOVE") == above; }));
        EXPECT_EQ(Main->Window->NativeId(), id_);
        EXPECT_TRUE(Viewable());
        EXPECT_TRUE(session.HasState(id_, "_NET_WM_STATE_SKIP_TASKBAR"));
    }
    // Still cut to the emblem's outline.
    EXPECT_EQ(ShapeMask(), RunsMask(Main->picShape(0)));
}

// The program itself on the same kind of display, in the test's own account.
class X11ProgramTest : public TempTreeTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed"; }
    static void TearDownTestSuite() { session.Stop(); }
    void SetUp() override {
        TempTreeTest::SetUp();
        SuppressDbusLeakReports();
    }
    void TearDown() override {
        for (pid_t& pid : started_) {
            StopProgram(pid);
        }
        TempTreeTest::TearDown();
    }

    pid_t StartMenu() {
        started_.push_back(SpawnProgram({VM_MENU_BINARY}));
        return started_.back();
    }
    // The X windows of the program's class.
    static std::vector<std::string> MenuWindows() {
        std::vector<std::string> ids;
        FILE* out = popen("xdotool search --classname VelorinMenu 2>/dev/null", "r");
        char line[64];
        while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
            ids.emplace_back(line, std::strcspn(line, "\n"));
        }
        if (out != nullptr) {
            pclose(out);
        }
        return ids;
    }
    static bool Exited(pid_t pid, int ms, int& status) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static bool Run(const std::vector<std::string>& args) {
        int status = 0;
        const pid_t pid = SpawnProgram(args);
        return pid > 0 && Exited(pid, 10000, status) && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

    std::vector<pid_t> started_;
};

TEST_F(X11ProgramTest, ASecondStartEndsAtOnceAndClosingTheWindowEndsTheProgram) {
    pid_t menu = StartMenu();
    ASSERT_GT(menu, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> windows;
    while (windows.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        windows = MenuWindows();
    }
    ASSERT_EQ(windows.size(), 1u);

    // Another start finds the first running and ends without a window of its own.
    int status = -1;
    const pid_t second = StartMenu();
    ASSERT_TRUE(Exited(second, 10000, status));
    started_.back() = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(MenuWindows().size(), 1u);

    // The window manager's close (Alt+F4 on the focused menu) ends the program; only the
    // quit button writes the settings.
    ASSERT_TRUE(Run({"xdotool", "windowactivate", "--sync", windows[0]}));
    ASSERT_TRUE(Run({"xdotool", "key", "alt+F4"}));
    ASSERT_TRUE(Exited(menu, 10000, status)) << "the menu ran on after its window was closed";
    started_.front() = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(Exists("home/.config/VelorinMenu/VelorinMenu.cfg"));
    EXPECT_TRUE(Exists("home/.config/VelorinMenu"));
}

}  // namespace
