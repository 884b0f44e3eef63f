// The program started where it cannot show its window (no display, a display that does not
// answer) and in a Wayland session that also offers X (XWayland).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/menu_on_x.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"

extern char** environ;

namespace {

XSession session;

class DisplayX11Test : public TempTreeTest {
  protected:
    static void TearDownTestSuite() { session.Stop(); }
    void SetUp() override {
        TempTreeTest::SetUp();
        SuppressDbusLeakReports();
        SetEnv("PULSE_SERVER", "unix:" + Native("run/no-sound-server"));
    }

    // Runs the program to its end; its wait status, and what it wrote on standard error.
    int Run(std::string& errors) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, Native("stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*>(VM_MENU_BINARY), nullptr};
        pid_t pid = -1;
        int status = -1;
        if (posix_spawn(&pid, VM_MENU_BINARY, &actions, nullptr, argv, environ) == 0) {
            // Without a display it ends at once; a hang is a fault the test's time-out shows.
            waitpid(pid, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
        errors = ReadFile("stderr.txt");
        return status;
    }
};

TEST_F(DisplayX11Test, WithoutAUsableDisplayItSaysWhatIsMissingInOneLineAndEndsWithStatusOne) {
    const struct {
        const char* display;  // null: not set
        const char* platform;
        const char* said;
    } cases[] = {
        {nullptr, nullptr, "DISPLAY is not set"},
        // A Wayland session without XWayland: Qt's own Wayland window cannot dock.
        {nullptr, "wayland", "DISPLAY is not set"},
        {"", "xcb", "DISPLAY is not set"},
        // No X server has this number here.
        {":987", nullptr, "\":987\""},
        {":987", "wayland", "\":987\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "(unset)") + " " +
                     (c.platform ? c.platform : "(unset)"));
        if (c.display != nullptr) {
            SetEnv("DISPLAY", c.display);
        } else {
            UnsetEnv("DISPLAY");
        }
        if (c.platform != nullptr) {
            SetEnv("QT_QPA_PLATFORM", c.platform);
            SetEnv("WAYLAND_DISPLAY", "wayland-0");
        } else {
            UnsetEnv("QT_QPA_PLATFORM");
        }
        std::string errors;
        const int status = Run(errors);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(errors.rfind("VelorinMenu: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
        // Ended before the start-up: no folder made, no ping logged.
        EXPECT_FALSE(Exists("home/.config/VelorinMenu"));
        EXPECT_FALSE(Exists("tmp/VelorinMenu"));
    }
}

TEST_F(DisplayX11Test, AWaylandSessionWithXWaylandGetsTheDockedWindowOnX) {
    ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed";
    SetEnv("QT_QPA_PLATFORM", "wayland");
    SetEnv("WAYLAND_DISPLAY", "wayland-0");
    MenuOnX menu(session);
    ASSERT_TRUE(menu.Start({VM_MENU_BINARY})) << "no docked emblem with the pointer on it";
    // Position 0, top right, 10 pixels from the edges of the 1024 x 768 screen, and kept out
    // of the task bar: things only an X window can do.
    EXPECT_EQ(menu.Closed(), (platform::Point{1024 - 68 - 10, 10}));
    EXPECT_TRUE(session.HasState(menu.Window(), "_NET_WM_STATE_SKIP_TASKBAR"));
    platform::Point open;
    EXPECT_TRUE(menu.Open(open));
    EXPECT_EQ(open, (platform::Point{1024 - 289 - 10, 10}));
}

}  // namespace
