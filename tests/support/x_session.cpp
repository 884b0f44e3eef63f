/*
 * Runs child programs without a shell and drives a private X server for tests. SpawnProgram,
 * SpawnGroup and RunProgramOutput go through one posix_spawnp helper, as RunProgram does through
 * SpawnProgram; they differ only in where the child's output goes and whether it leads its own
 * process group. XSession starts Xvfb, reads back the display number it chose, sets DISPLAY,
 * starts the window manager, then polls root-window properties until the manager is ready. Its
 * query methods share that one Xlib connection and return a default or empty result when none is
 * open.
 */
#include "tests/support/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Children get the process's current environment, including DISPLAY as Start sets it with setenv.
extern char** environ;

namespace {

// The 32-bit values of a window's property; none when it is missing or of another type.
std::vector<unsigned long> PropertyValues(Display* dpy, Window w, Atom property, Atom type) {
    Atom actualType;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(dpy, w, property, 0, 1024, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            // Xlib hands back format-32 data as an array of C longs, so each value takes a whole
            // unsigned long.
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

// Start uses this on the root window to tell when the window manager has published its
// announcements.
bool HasProperty(Display* dpy, const char* name, Atom type) {
    return !PropertyValues(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False), type)
                .empty();
}

}  // namespace

namespace {

// Starts a program found on PATH with the file actions given, in a process group of its own
// when asked; -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t& actions,
            bool ownGroup) {
    // argv points into the strings of args, which stay alive until posix_spawnp has returned.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        // With process group 0, the child's group id equals its pid, so EndGroup can signal -pid
        // to reach it and its helpers.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
        // A failed spawn leaves pid unspecified, so it is reset to the -1 that callers test for.
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    return pid;
}

}  // namespace

pid_t SpawnProgram(const std::vector<std::string>& args, bool quiet, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!log.empty()) {
        // Standard output appends to the log, and standard error is duplicated from it, so both
        // streams land in one file that several runs can share.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else if (quiet) {
        // When quiet is false and no log is named, the child writes on the test's own streams.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    const pid_t pid = Spawn(args, actions, false);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

pid_t SpawnGroup(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid = Spawn(args, actions, true);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void EndGroup(pid_t& leader) {
    if (leader <= 0) {
        return;
    }
    kill(-leader, SIGTERM);
    // The leader is reaped first because a zombie still counts as a group member, so the probe
    // below would keep succeeding.
    waitpid(leader, nullptr, 0);
    // Probes every 20 ms, at most 250 times (5 s), until no process of the group remains. SIGKILL
    // then ends any that ignored SIGTERM.
    for (int i = 0; i < 250 && kill(-leader, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-leader, SIGKILL);
    // With the pid reset, a second call returns at once.
    leader = -1;
}

bool RunProgram(const std::vector<std::string>& args) {
    const pid_t pid = SpawnProgram(args);
    int status = 0;
    // The && chain skips waitpid when the spawn failed. A child ended by a signal counts as a
    // failure, as does a nonzero status.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool RunProgramOutput(const std::vector<std::string>& args, std::string& output) {
    output.clear();
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of the child, apart from the copy that dup2 places on its
    // standard output.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    const pid_t pid = Spawn(args, actions, false);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or read would never return 0 and the loop would block
    // after the child ended.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n;
    // A return of 0 is end of file. EINTR retries, and any other error ends the loop. A failed
    // spawn skips the loop entirely.
    while (pid > 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void StopProgram(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

bool SetMonitors(const std::string& primary, const std::string& other) {
    // Turns "WxH+X+Y" into xrandr's form with a fixed physical size: for "800x600+0+0", x is 3 and
    // plus is 7, giving "800/270x600/200+0+0".
    auto geometry = [](const std::string& g) {
        // xrandr wants the physical size too: w/mmw x h/mmh.
        const std::size_t x = g.find('x'), plus = g.find('+');
        return g.substr(0, x) + "/270x" + g.substr(x + 1, plus - x - 1) + "/200" + g.substr(plus);
    };
    // The results are ignored, since these monitors need not exist yet.
    RunProgram({"xrandr", "--delmonitor", "primary"});
    RunProgram({"xrandr", "--delmonitor", "other"});
    // The leading "*" makes the monitor primary. It takes the output "screen", and the other
    // monitor takes none.
    return RunProgram({"xrandr", "--setmonitor", "*primary", geometry(primary), "screen"}) &&
           RunProgram({"xrandr", "--setmonitor", "other", geometry(other), "none"});
}

void PaceClicks() {
    // The static starts at the clock's epoch, so the first call does not wait. Each later call
    // waits until 500 ms after the previous one returned.
    static std::chrono::steady_clock::time_point last;
    std::this_thread::sleep_until(last + std::chrono::milliseconds(500));
    last = std::chrono::steady_clock::now();
}

std::unique_ptr<platform::FormApplication> CreateXApplication(const char* name) {
    // Set before the application is made, because Qt chooses its platform while it is constructed.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    // The name is copied, truncated to 63 characters, into storage that outlives the application;
    // a later call overwrites it.
    static char program[64];
    static char* argv[] = {program, nullptr};
    std::snprintf(program, sizeof program, "%s", name);
    return platform::CreateFormApplication(argc, argv);
}

bool XSession::Start(const std::string& screen, const std::vector<std::string>& windowManager) {
    // Once a display connection is open, Start launches nothing new.
    if (dpy_ != nullptr) {
        return true;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    xvfb_ = SpawnProgram({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                          "-noreset", "-nolisten", "tcp"});
    // Xvfb writes its display number and a newline to the pipe. Closing the parent's write end
    // lets the read below end if Xvfb exits without writing.
    close(fds[1]);
    std::string number;
    char c;
    // Reads one byte at a time up to the newline, so "1\n" gives the display ":1".
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (xvfb_ <= 0 || number.empty()) {
        return false;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    const bool openbox = windowManager.empty();
    manager_ =
        SpawnProgram(openbox ? std::vector<std::string>{"openbox", "--sm-disable"} : windowManager);
    dpy_ = XOpenDisplay(display_.c_str());
    if (dpy_ == nullptr || manager_ <= 0) {
        return false;
    }
    // Openbox is ready once it has published the work area, the last of its announcements on
    // the root window; a window mapped earlier may be lost to it. Others (i3 publishes no
    // work area) get a moment after announcing themselves.
    for (int i = 0; i < 1000; ++i) {
        // Polls every 10 ms, at most 1000 times. A window manager other than openbox gets 400 ms
        // more after announcing itself, and every manager gets a last 100 ms.
        if (HasProperty(dpy_, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) &&
            (!openbox || HasProperty(dpy_, "_NET_WORKAREA", XA_CARDINAL))) {
            if (!openbox) {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool XSession::Attach(const std::string& display) {
    // Stop drops any session this object started. Afterwards xvfb_ and manager_ are -1, so a later
    // Stop only closes the connection.
    Stop();
    display_ = display;
    setenv("DISPLAY", display_.c_str(), 1);
    dpy_ = XOpenDisplay(display_.c_str());
    return dpy_ != nullptr;
}

void XSession::Stop() {
    if (dpy_ != nullptr) {
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }
    // The connection is closed first, then the manager, then the server it depends on.
    StopProgram(manager_);
    StopProgram(xvfb_);
}

bool XSession::WaitFor(platform::FormApplication& application, const std::function<bool()>& done,
                       int ms) const {
    // With ms of 0 or less, done() is never checked and the result is false.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        application.ProcessEvents();
        if (dpy_ != nullptr) {
            // XSync sends this connection's requests and waits for the server, so done() sees the
            // effect of everything asked so far.
            XSync(dpy_, False);
        }
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void XSession::Settle(platform::FormApplication& application, int ms) const {
    // A predicate that never holds makes this a fixed pause of ms that still handles events.
    WaitFor(
        application, [] { return false; }, ms);
}

namespace {
int IgnoreXError(Display*, XErrorEvent*) {
    // Returning 0 lets the failed request pass without ending the process.
    return 0;
}
}  // namespace

bool XSession::Viewable(unsigned long window) const {
    if (dpy_ == nullptr) {
        return false;
    }
    // A window that is gone (a program that ended) is not viewable; Xlib's own handler would
    // end the test instead.
    XSync(dpy_, False);
    // The first XSync hands errors from earlier requests to the old handler. The second delivers
    // any BadWindow from this query to IgnoreXError before the old handler returns.
    const auto previous = XSetErrorHandler(IgnoreXError);
    XWindowAttributes a;
    const bool viewable = XGetWindowAttributes(dpy_, window, &a) != 0 && a.map_state == IsViewable;
    XSync(dpy_, False);
    XSetErrorHandler(previous);
    return viewable;
}

platform::Point XSession::Origin(unsigned long window) const {
    int x = 0, y = 0;
    Window child;
    if (dpy_ != nullptr) {
        // Translating the window's (0, 0) into root coordinates gives its place on screen, through
        // any frame the window manager put around it.
        XTranslateCoordinates(dpy_, window, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    }
    return {x, y};
}

platform::Size XSession::Size(unsigned long window) const {
    XWindowAttributes attributes;
    // A zero from XGetWindowAttributes gives the empty size.
    if (dpy_ == nullptr || XGetWindowAttributes(dpy_, window, &attributes) == 0) {
        return {};
    }
    return {attributes.width, attributes.height};
}

platform::Point XSession::PointerPlace() const {
    Window root, child;
    int x = 0, y = 0, wx, wy;
    unsigned int mask;
    if (dpy_ != nullptr) {
        XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &x, &y, &wx, &wy, &mask);
    }
    return {x, y};
}

std::vector<unsigned long> XSession::ScreenPixels(int x, int y, int width, int height) const {
    std::vector<unsigned long> out;
    if (dpy_ == nullptr) {
        return out;
    }
    XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image != nullptr) {
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                // Keeping the low 24 bits gives 0xRRGGBB on the default 24-bit screen.
                out.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
            }
        }
        XDestroyImage(image);
    }
    return out;
}

bool XSession::HasState(unsigned long window, const char* state) const {
    if (dpy_ == nullptr) {
        return false;
    }
    const Atom wanted = XInternAtom(dpy_, state, False);
    // _NET_WM_STATE holds a list of atoms. The wanted name is interned (created if absent) and
    // compared with each one.
    for (unsigned long a :
         PropertyValues(dpy_, window, XInternAtom(dpy_, "_NET_WM_STATE", False), XA_ATOM)) {
        if (a == wanted) {
            return true;
        }
    }
    return false;
}
