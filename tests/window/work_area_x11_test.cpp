// The program on desktops whose panels reserve an edge, and on Wayland desktops: i3 with i3bar
// (i3 tells no work area), icewm and a tint2 panel on the primary of two screens (where
// _NET_WORKAREA spans the whole desktop), every place inside what the panel leaves and following
// the panel when it changes while the program runs; mutter, KWin and sway through XWayland.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/menu_on_x.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"

// Last: Xlib's macros clash with the test framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The closed emblem, in pixels, and its margin from the work area's edges.
constexpr int kEmblemWidth = 68, kEmblemHeight = 75, kMargin = 10;

// The top-level windows and those inside them, depth first.
void AllWindows(Display* dpy, Window w, std::vector<Window>& out) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        out.push_back(children[i]);
        AllWindows(dpy, children[i], out);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

// The shown window of a class (WM_CLASS's second string), on the screen; 0 when none is.
Window ShownWindowOfClass(const XSession& session, const char* wanted) {
    std::vector<Window> windows;
    AllWindows(session.Dpy(), DefaultRootWindow(session.Dpy()), windows);
    for (Window w : windows) {
        XClassHint hint{};
        if (XGetClassHint(session.Dpy(), w, &hint) == 0) {
            continue;
        }
        const bool match = hint.res_class != nullptr && std::strcmp(hint.res_class, wanted) == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (match && session.Viewable(w)) {
            return w;
        }
    }
    return 0;
}

// A process's NUL-separated strings (its arguments or its environment).
std::vector<std::string> ProcStrings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> strings;
    std::string one;
    while (std::getline(in, one, '\0')) {
        strings.push_back(one);
    }
    return strings;
}

// The X display of the XWayland a compositor started in this runtime folder, and the
// authority file it was given (empty when none); false while there is none.
bool XWaylandOf(const std::string& runtimeDir, std::string& display, std::string& authority) {
    DIR* proc = opendir("/proc");
    bool found = false;
    while (proc != nullptr && !found) {
        const dirent* entry = readdir(proc);
        if (entry == nullptr) {
            break;
        }
        const std::string dir = std::string("/proc/") + entry->d_name;
        const std::vector<std::string> args = ProcStrings(dir + "/cmdline");
        if (args.empty() || args[0].find("Xwayland") == std::string::npos) {
            continue;
        }
        bool ours = false;
        for (const std::string& e : ProcStrings(dir + "/environ")) {
            ours = ours || e == "XDG_RUNTIME_DIR=" + runtimeDir;
        }
        for (std::size_t i = 1; ours && i < args.size(); ++i) {
            if (args[i].rfind(":", 0) == 0) {
                display = args[i];
                found = true;
            } else if (args[i] == "-auth" && i + 1 < args.size()) {
                authority = args[i + 1];
            }
        }
    }
    if (proc != nullptr) {
        closedir(proc);
    }
    return found;
}

// The places checked: a corner at the reserved edge, the middle, the opposite corner.
struct Place {
    int position;
    const char* what;
};
constexpr Place kPlaces[] = {{34, "bottom, left"}, {17, "middle"}, {0, "top, right"}};

// Where the closed emblem docks at a place (16 times the vertical place, top to bottom, plus
// the horizontal one, right to left) on a work area.
platform::Point Expected(int position, const platform::Rect& a) {
    const int w = a.right - a.left, h = a.bottom - a.top;
    const int x[] = {a.right - kEmblemWidth - kMargin, a.left + (w - kEmblemWidth + 1) / 2,
                     a.left + kMargin};
    const int y[] = {a.top + kMargin, a.top + (h - kEmblemHeight + 1) / 2,
                     a.bottom - kEmblemHeight - kMargin};
    return {x[position & 15], y[position / 16]};
}

class WorkAreaX11Test : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        SuppressDbusLeakReports();
        SetEnv("PULSE_SERVER", "unix:" + Native("run/no-sound-server"));
        // A window that goes while it is looked at is not an error of the test's own.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override {
        session_.Stop();
        StopProgram(panel_);
        StopCompositor();
        TempTreeTest::TearDown();
    }
    void Dock(int position) const {
        WriteFile("home/.config/VelorinMenu/VelorinMenu.cfg",
                  "[Velorin Menu]\r\nPosition=" + std::to_string(position) + "\r\n");
    }
    // The panel's window once it is shown, and the screen rectangle it covers.
    bool PanelShown(const char* windowClass, platform::Rect& covered) const {
        Window panel = 0;
        Eventually([&]() { return (panel = ShownWindowOfClass(session_, windowClass)) != 0; });
        if (panel == 0) {
            return false;
        }
        const platform::Point o = session_.Origin(panel);
        const platform::Size s = session_.Size(panel);
        covered = {o.x, o.y, o.x + s.width, o.y + s.height};
        return true;
    }
    std::string Tint2Config(int height) const {
        // The second monitor in tint2's order is the primary one in both layouts below.
        return "panel_monitor = 2\npanel_position = bottom center horizontal\n"
               "panel_size = 100% " +
               std::to_string(height) + "\nstrut_policy = follow_size\npanel_items = T\n";
    }

    // Ends the compositor's whole session: its bus, its XWayland, its helpers.
    void StopCompositor() { EndGroup(compositor_); }

    XSession session_;
    pid_t panel_ = -1, compositor_ = -1;
};

TEST_F(WorkAreaX11Test, EveryPlaceLiesInsideWhatThePanelsLeaveAndFollowsAPanelChange) {
    WriteFile("home/i3/config", "bar {\n  position bottom\n}\n");
    const struct Desktop {
        const char* name;
        std::vector<std::string> windowManager;
        std::string primary, other;  // two RandR monitors, or the one screen when empty
        const char* panelClass;
        bool tint2;
    } desktops[] = {
        {"i3 with i3bar", {"i3", "-c", Native("home/i3/config")}, "", "", "i3bar", false},
        {"icewm", {"icewm"}, "", "", "TaskBar", false},
        {"tint2 on the primary, right of the other",
         {"openbox", "--sm-disable"},
         "1280x800+1280+0",
         "1280x800+0+0",
         "Tint2",
         true},
        {"tint2 on the primary, below the other",
         {"openbox", "--sm-disable"},
         "1280x800+0+800",
         "1280x800+0+0",
         "Tint2",
         true},
    };
    for (const Desktop& d : desktops) {
        SCOPED_TRACE(d.name);
        const bool two = !d.primary.empty();
        const bool right = d.primary.find("+1280+") != std::string::npos;
        // The screen is the monitors' bounding box, as on a real desktop: a panel's strut is
        // measured from the screen's edge, and openbox keeps windows out of what a strut
        // reserves across the whole width.
        const char* screen = !two ? "1280x800x24" : right ? "2560x800x24" : "1280x1600x24";
        ASSERT_TRUE(session_.Start(screen, d.windowManager))
            << "Xvfb and the window manager are needed";
        platform::Rect monitor{0, 0, 1280, 800};
        if (two) {
            ASSERT_TRUE(SetMonitors(d.primary, d.other)) << "xrandr is needed";
            monitor =
                right ? platform::Rect{1280, 0, 2560, 800} : platform::Rect{0, 800, 1280, 1600};
        }
        if (d.tint2) {
            WriteFile("home/tint2rc", Tint2Config(30));
            panel_ = SpawnProgram({"tint2", "-c", Native("home/tint2rc")});
        }
        platform::Rect bar;
        ASSERT_TRUE(PanelShown(d.panelClass, bar)) << "no panel shown";
        // Every panel here lies along the primary screen's bottom edge.
        ASSERT_EQ(bar.bottom, monitor.bottom) << "the panel is not at the primary's bottom";
        ASSERT_GE(bar.left, monitor.left);
        ASSERT_LE(bar.right, monitor.right);
        platform::Rect area = monitor;
        area.bottom = bar.top;
        for (const Place& p : kPlaces) {
            SCOPED_TRACE(p.what);
            Dock(p.position);
            MenuOnX menu(session_);
            ASSERT_TRUE(menu.StartShown({VM_MENU_BINARY})) << "the window was not shown";
            const platform::Point want = Expected(p.position, area);
            // Where the program docked: it put the pointer on the emblem there.
            const platform::Point pointer = session_.PointerPlace();
            const platform::Point docked{pointer.x - 28, pointer.y - 30};
            const bool i3Moves = std::string(d.name) == "i3 with i3bar" && p.position / 16 != 2;
            if (!i3Moves) {
                EXPECT_EQ(docked, want)
                    << docked.x << "," << docked.y << " instead of " << want.x << "," << want.y;
            }
            // Where the window stands: the closed window is the emblem's size, so the window
            // managers that keep a whole window inside the work area (openbox, icewm) leave it.
            const platform::Point at = menu.Closed();
            if (i3Moves) {
                // i3 sets a floating window it is asked to move lower by up to its title's
                // height, title or not: inside the work area, not always on the pixel.
                EXPECT_TRUE(at.x == want.x && at.y >= want.y && at.y <= want.y + 20 &&
                            at.y + kEmblemHeight <= area.bottom)
                    << at.x << "," << at.y << " instead of " << want.x << "," << want.y;
            } else {
                EXPECT_EQ(at, want)
                    << at.x << "," << at.y << " instead of " << want.x << "," << want.y;
            }
            if (d.tint2 && p.position == 34 && two && right) {
                // The panel grows while the program runs: the emblem moves up with its edge.
                WriteFile("home/tint2rc", Tint2Config(60));
                kill(panel_, SIGUSR1);
                platform::Rect grown;
                ASSERT_TRUE(Eventually([&]() {
                    return PanelShown(d.panelClass, grown) && grown.top == bar.top - 30;
                })) << "tint2 did not take its new size";
                area.bottom = grown.top;
                const platform::Point moved = Expected(34, area);
                platform::Point now{};
                const bool moves = menu.MovedFrom(at, now);
                EXPECT_TRUE(moves && now == moved)
                    << now.x << "," << now.y << " instead of " << moved.x << "," << moved.y;
                area.bottom = bar.top;
                WriteFile("home/tint2rc", Tint2Config(30));
                kill(panel_, SIGUSR1);
                ASSERT_TRUE(Eventually(
                    [&]() { return PanelShown(d.panelClass, grown) && grown.top == bar.top; }));
            }
        }
        StopProgram(panel_);
        session_.Stop();
    }
}

// The places on the Wayland desktops that start here without a screen, each running the
// program through its XWayland: GNOME's mutter and KDE's KWin, which keep an X window where it
// asks to be, and sway, which places the windows it manages itself.
TEST_F(WorkAreaX11Test, EveryPlaceIsExactOnWaylandDesktops) {
    // sway refuses to run as root: there it runs as an unprivileged user, who lets the test's
    // user onto its XWayland.
    const bool root = getuid() == 0;
    // mutter's XWayland will not start unless the X sockets' folder is the sticky,
    // world-writable one X servers make; one made otherwise on this machine is set right.
    struct stat sockets {};
    if (root && stat("/tmp/.X11-unix", &sockets) == 0 && (sockets.st_mode & 07777) != 01777) {
        chmod("/tmp/.X11-unix", 01777);
    }
    const std::vector<std::string> asUser = {"setpriv", "--reuid=65534", "--regid=65534",
                                             "--clear-groups"};
    // kwin_wayland carries a file capability that a container may not grant: a copy runs
    // without it.
    WriteFile("bin/kwin_wayland", "");
    const bool kwinCopied =
        RunProgram({"cp", "/usr/bin/kwin_wayland", Native("bin/kwin_wayland")}) &&
        chmod(Native("bin/kwin_wayland").c_str(), 0755) == 0;
    WriteFile("home/sway/config", "xwayland force\noutput HEADLESS-1 resolution 1280x800\n");
    // Every place: mutter and KWin keep a window's whole rectangle on the screen, which the
    // closed window (the emblem's size) fits at each of them.
    const std::vector<int> nine = {0, 1, 2, 16, 17, 18, 32, 33, 34};
    const struct Compositor {
        const char* name;
        std::vector<std::string> command;
        bool asUser;
        std::vector<int> places;
    } compositors[] = {
        {"mutter",
         {"dbus-run-session", "--", "mutter", "--headless", "--wayland", "--virtual-monitor",
          "1280x800"},
         false,
         nine},
        {"kwin_wayland",
         {"dbus-run-session", "--", kwinCopied ? Native("bin/kwin_wayland") : "kwin_wayland",
          "--virtual", "--xwayland", "--no-lockscreen", "--width", "1280", "--height", "800",
          "--socket", "vm-kwin"},
         false,
         nine},
        {"sway", {"sway", "-c", Native("home/sway/config")}, root, nine},
    };
    std::vector<std::string> started;
    for (const Compositor& c : compositors) {
        SCOPED_TRACE(c.name);
        const std::string runtime = Native(std::string("run/") + c.name);
        WriteFile(std::string("run/") + c.name + "/.keep", "");
        chmod(runtime.c_str(), 0700);
        std::vector<std::string> command = c.command;
        if (c.asUser) {
            ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0);
            chmod(Native("home/sway/config").c_str(), 0644);
            chmod(Native("home/sway").c_str(), 0755);
            chmod(Native("home").c_str(), 0755);
            chmod(Native("run").c_str(), 0755);
            chmod(Native("").c_str(), 0755);
            command.insert(command.begin(), asUser.begin(), asUser.end());
        }
        SetEnv("XDG_RUNTIME_DIR", runtime);
        SetEnv("WLR_BACKENDS", "headless");
        SetEnv("WLR_LIBINPUT_NO_DEVICES", "1");
        SetEnv("WLR_RENDERER", "pixman");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        unsetenv("XAUTHORITY");
        // A session of its own, so that the compositor ends with its bus and its XWayland;
        // what it says goes to a log, where a compositor that starts XWayland only once an X
        // program comes (weston) names its display.
        const std::string log = Native(std::string("run/") + c.name + ".log");
        command.insert(command.begin(),
                       {"setsid", "sh", "-c", "exec \"$0\" \"$@\" >'" + log + "' 2>&1"});
        compositor_ = SpawnProgram(command);
        std::string display, authority;
        const auto announced = [&]() {
            if (XWaylandOf(runtime, display, authority)) {
                return true;
            }
            std::ifstream in(log);
            const std::string said((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            const std::size_t at = said.find("xserver listening on display ");
            if (at == std::string::npos) {
                return false;
            }
            display = said.substr(at + 29, said.find_first_of("\n ", at + 29) - (at + 29));
            return true;
        };
        if (compositor_ <= 0 || !Eventually(announced, 20000)) {
            std::ifstream in(log);
            std::printf(
                "%s did not start here:\n%s\n", c.name,
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())
                    .c_str());
            StopCompositor();
            continue;
        }
        if (!authority.empty()) {
            SetEnv("XAUTHORITY", authority);
        }
        if (c.asUser) {
            std::vector<std::string> xhost = asUser;
            xhost.insert(xhost.end(), {"env", "DISPLAY=" + display, "xhost", "+si:localuser:root"});
            Eventually([&]() { return RunProgram(xhost); });
        }
        ASSERT_TRUE(Eventually([&]() { return session_.Attach(display); }))
            << "XWayland " << display << " does not answer";
        // The window manager is ready once it has announced itself on the root window.
        ASSERT_TRUE(Eventually([&]() {
            Atom type;
            int format;
            unsigned long count = 0, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(session_.Dpy(), DefaultRootWindow(session_.Dpy()),
                               XInternAtom(session_.Dpy(), "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                               False, AnyPropertyType, &type, &format, &count, &after, &data);
            if (data != nullptr) {
                XFree(data);
            }
            return count == 1;
        })) << "no window manager on XWayland";
        started.push_back(c.name);
        const platform::Rect screen{0, 0, 1280, 800};
        for (int position : c.places) {
            SCOPED_TRACE(position);
            Dock(position);
            MenuOnX menu(session_);
            if (!menu.Start({VM_MENU_BINARY})) {
                ADD_FAILURE() << "no docked emblem with the pointer on it";
                continue;
            }
            const platform::Point want = Expected(position, screen);
            EXPECT_EQ(menu.Closed(), want) << menu.Closed().x << "," << menu.Closed().y
                                           << " instead of " << want.x << "," << want.y;
        }
        session_.Stop();
        StopCompositor();
    }
    RecordProperty("started", testing::PrintToString(started));
    std::printf("Wayland desktops tried: %s\n", testing::PrintToString(started).c_str());
    // mutter and KWin are the desktops most people run; they must be tried.
    EXPECT_NE(std::find(started.begin(), started.end(), "mutter"), started.end());
    EXPECT_NE(std::find(started.begin(), started.end(), "kwin_wayland"), started.end());
}

}  // namespace
