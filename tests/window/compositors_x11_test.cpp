// The real program under desktops that draw more than the X shape: compositors that draw a
// shaped window's rectangle (XWayland's) or a shadow of it, and window managers that keep a
// window's whole rectangle on the screen. Only the emblem and the open panel are ever seen,
// clicks follow the outline, and the closed window is no larger than the emblem.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/menu_on_x.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"
#include "tests/support/x_shape.h"

// Xlib last: its macros (Bool, Status, None) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// What the emblem and the panel show reaches this far from their pictures' corner, in pixels
// (their pictures are 68 x 75 and 289 x 447).
constexpr int kEmblemWidth = 67, kEmblemHeight = 67, kPanelWidth = 288, kPanelHeight = 442;
// How far beyond the window's rectangle a shadow would reach.
constexpr int kAround = 24;
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// Where the menu's X server comes from.
enum class Wayland {
    Not,     // the session's Xvfb itself
    Mutter,  // GNOME's mutter, headless, and its XWayland: no screen to read from here
};

struct Desktop {
    const char* name;
    std::vector<std::string> windowManager;
    // Started on the session's display before the menu; none for a plain desktop.
    std::vector<std::string> compositor;
    Wayland wayland;
    // The docking place (Settings.Position), and whether the window draws see-through.
    int position;
    bool seeThrough;
};

// The 32-bit values of a root window property.
std::vector<long> RootValues(Display* dpy, const char* name) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), 0, 64, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

bool CompositorOwnsScreen(Display* dpy) {
    return XGetSelectionOwner(dpy, XInternAtom(dpy, "_NET_WM_CM_S0", False)) != 0;
}

int DepthOf(Display* dpy, unsigned long window) {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, window, &a) != 0 ? a.depth : 0;
}

// What a log said after `said`, on the first line where it said it; empty until then.
std::string Said(const std::string& log, const std::string& said) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(said);
        if (at != std::string::npos) {
            return line.substr(at + said.size());
        }
    }
    return {};
}

class CompositorsX11Test : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        SuppressDbusLeakReports();
        SetEnv("PULSE_SERVER", "unix:" + Native("run/no-sound-server"));
        MakeDirs("run");
        chmod(Native("run").c_str(), 0700);
        SetEnv("XDG_RUNTIME_DIR", Native("run"));
    }
    void TearDown() override {
        StopDesktop();
        TempTreeTest::TearDown();
    }

    // The desktop of a setup, up to the display the menu is to use; false when a part of it
    // does not start.
    bool StartDesktop(const Desktop& s) {
        if (!session_.Start("1024x768x24", s.windowManager)) {
            return false;
        }
        // A light desktop, on which a shadow or a dark box shows.
        RunProgram({"xsetroot", "-solid", "#b0c4de"});
        if (s.wayland != Wayland::Mutter) {
            if (s.compositor.empty()) {
                return true;
            }
            compositor_ = SpawnProgram(s.compositor);
            return Eventually([&] { return CompositorOwnsScreen(session_.Dpy()); });
        }
        // mutter wants a session bus, says which display its XWayland has, and guards that
        // with an authority file.
        const std::string bus = "unix:path=" + Native("run/bus");
        bus_ = SpawnProgram({"dbus-daemon", "--session", "--nofork", "--address=" + bus});
        SetEnv("DBUS_SESSION_BUS_ADDRESS", bus);
        if (!Eventually([&] { return Exists("run/bus"); })) {
            return false;
        }
        const std::string log = Native("run/mutter.log");
        compositor_ = SpawnProgram({"mutter", "--headless", "--wayland", "--virtual-monitor",
                                    "1024x768", "--wayland-display=wl-menu"},
                                   true, log);
        const std::string said = "Using public X11 display ";
        std::string display;
        if (!Eventually([&] { return !(display = Said(log, said)).empty(); }, 20000)) {
            return false;
        }
        display = display.substr(0, display.find(','));
        for (const auto& entry : std::filesystem::directory_iterator(Native("run"))) {
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth", 0) == 0) {
                SetEnv("XAUTHORITY", entry.path().string());
            }
        }
        return Eventually([&] { return menuDisplay_.Attach(display); }) &&
               Eventually([&] { return CompositorOwnsScreen(menuDisplay_.Dpy()); });
    }
    void StopDesktop() {
        menuDisplay_.Stop();
        StopProgram(compositor_);
        StopProgram(bus_);
        session_.Stop();
    }
    // The display the menu's window is on.
    XSession& Menus() { return menuDisplay_.Dpy() != nullptr ? menuDisplay_ : session_; }

    // Pixels around the window, within kAround of its rectangle, that differ from the desktop
    // as it was before the menu: any outside the outline is a box or a shadow. `shown` counts
    // the outline's pixels that differ from the desktop (the emblem or panel drawn).
    int ChangedAround(unsigned long window, const std::vector<unsigned long>& desktop, int& shown) {
        const platform::Point o = Menus().Origin(window);
        const platform::Size size = Menus().Size(window);
        const std::vector<bool> outline = ShapeMask(Menus().Dpy(), window, size.width, size.height);
        const std::vector<unsigned long> now =
            session_.ScreenPixels(0, 0, kScreenWidth, kScreenHeight);
        int changed = 0;
        shown = 0;
        for (int y = std::max(0, o.y - kAround);
             y < std::min(kScreenHeight, o.y + size.height + kAround); ++y) {
            for (int x = std::max(0, o.x - kAround);
                 x < std::min(kScreenWidth, o.x + size.width + kAround); ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
                const int wx = x - o.x, wy = y - o.y;
                const bool inside = wx >= 0 && wy >= 0 && wx < size.width && wy < size.height &&
                                    outline[static_cast<std::size_t>(wy) * size.width + wx];
                (inside ? shown : changed) += now[i] != desktop[i] ? 1 : 0;
            }
        }
        return changed;
    }
    // The same once it stops changing, at most 4 s: a tooltip that showed while the pointer
    // was on the window, and its shadow, take a moment to go.
    int SettledChangedAround(unsigned long window, const std::vector<unsigned long>& desktop,
                             int& shown) {
        int changed = 0;
        Eventually([&] { return (changed = ChangedAround(window, desktop, shown)) == 0; }, 4000);
        return changed;
    }
    // A point of the window's rectangle outside its outline, at least 3 pixels from it, in
    // its lower half; (-1, -1) when there is none.
    platform::Point OutsideOutline(unsigned long window) {
        const platform::Size size = Menus().Size(window);
        const std::vector<bool> outline = ShapeMask(Menus().Dpy(), window, size.width, size.height);
        for (int y = size.height / 2; y < size.height - 3; ++y) {
            for (int x = 3; x < size.width - 3; ++x) {
                bool clear = true;
                for (int dy = -3; dy <= 3 && clear; ++dy) {
                    for (int dx = -3; dx <= 3 && clear; ++dx) {
                        clear = !outline[static_cast<std::size_t>(y + dy) * size.width + x + dx];
                    }
                }
                if (clear) {
                    return {x, y};
                }
            }
        }
        return {-1, -1};
    }
    // The window keeps its place and size for a while (a click did not reach it).
    bool Unchanged(unsigned long window, platform::Point origin, platform::Size size) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return Menus().Viewable(window) && Menus().Origin(window) == origin &&
               Menus().Size(window) == size;
    }
    // Moves the pointer off the window, so that no tooltip covers what is compared.
    static void PointerAway() {
        RunProgram({"xdotool", "mousemove", "1000", "740"});
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }

    XSession session_, menuDisplay_;
    pid_t compositor_ = -1, bus_ = -1;
};

TEST_F(CompositorsX11Test, OnlyTheEmblemAndThePanelAreSeen) {
    const std::vector<std::string> openbox = {"openbox", "--sm-disable"};
    const Desktop setups[] = {
        {"openbox, no compositor", openbox, {}, Wayland::Not, 17, false},
        {"picom with shadows",
         openbox,
         {"picom", "--shadow", "--backend", "xrender"},
         Wayland::Not,
         17,
         true},
        {"xcompmgr -c", openbox, {"xcompmgr", "-c"}, Wayland::Not, 17, true},
        {"icewm, at the right edge", {"icewm"}, {}, Wayland::Not, 0, false},
        {"mutter's XWayland, at the right edge", openbox, {}, Wayland::Mutter, 0, true},
    };
    for (const Desktop& s : setups) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(StartDesktop(s)) << s.name << " did not start";
        // Until the compositor has drawn the desktop once.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // mutter runs headless: its screen cannot be read from here.
        const bool seen = s.wayland != Wayland::Mutter;
        const std::vector<unsigned long> desktop =
            session_.ScreenPixels(0, 0, kScreenWidth, kScreenHeight);
        ASSERT_EQ(desktop.size(), static_cast<std::size_t>(kScreenWidth * kScreenHeight));
        WriteFile("home/.config/VelorinMenu/VelorinMenu.cfg",
                  "[Velorin Menu]\r\nPosition=" + std::to_string(s.position) + "\r\n");
        MenuOnX menu(Menus(), s.wayland == Wayland::Not);
        ASSERT_TRUE(menu.Start({VM_MENU_BINARY})) << "no docked emblem";
        const unsigned long window = menu.Window();
        EXPECT_EQ(DepthOf(Menus().Dpy(), window), s.seeThrough ? 32 : 24);

        // Closed: the window is the emblem's size, docked by it.
        const platform::Size closed = Menus().Size(window);
        EXPECT_EQ(closed, (platform::Size{kEmblemWidth, kEmblemHeight}));
        if (s.position == 0) {
            std::vector<long> area = RootValues(Menus().Dpy(), "_NET_WORKAREA");
            if (area.size() < 4) {
                area = {0, 0, kScreenWidth, kScreenHeight};
            }
            EXPECT_EQ(menu.Closed(), (platform::Point{static_cast<int>(area[0] + area[2]) - 68 - 10,
                                                      static_cast<int>(area[1]) + 10}));
        }
        PointerAway();
        int shown = 0;
        if (seen) {
            EXPECT_EQ(SettledChangedAround(window, desktop, shown), 0)
                << "a box or shadow by the emblem";
            EXPECT_GT(shown, 2000);
        }
        // Below the emblem, where the panel's rectangle used to be, the click is the desktop's.
        const platform::Point emblem = Menus().Origin(window);
        ASSERT_TRUE(MenuOnX::ClickAt({emblem.x + kEmblemWidth / 2, emblem.y + kEmblemHeight + 40}));
        EXPECT_TRUE(Unchanged(window, emblem, closed));

        // Open: the window is the panel's size, and only the panel is seen.
        platform::Point open;
        ASSERT_TRUE(menu.Open(open));
        const platform::Size panel = Menus().Size(window);
        EXPECT_EQ(panel, (platform::Size{kPanelWidth, kPanelHeight}));
        PointerAway();
        if (seen) {
            EXPECT_EQ(SettledChangedAround(window, desktop, shown), 0)
                << "a box or shadow by the panel";
            EXPECT_GT(shown, 60000);
        }
        // A click between the panel's cells goes past the window: the panel stays open.
        const platform::Point gap = OutsideOutline(window);
        ASSERT_GE(gap.x, 0) << "the panel has no gap";
        ASSERT_TRUE(MenuOnX::ClickAt({open.x + gap.x, open.y + gap.y}));
        EXPECT_TRUE(Unchanged(window, open, panel));

        menu.Stop();
        StopDesktop();
    }
}

}  // namespace
