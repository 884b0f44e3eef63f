// A private X display for tests: Xvfb on a display number of its own choosing, with openbox
// managing it, started and stopped by the test itself; and child programs (xdotool) run
// without a shell.
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"

// Xlib's own type names, without its macros.
typedef struct _XDisplay Display;

// Starts a program found on PATH, its output discarded when quiet, or written to the file `log`
// when one is named; -1 when it cannot start.
pid_t SpawnProgram(const std::vector<std::string>& args, bool quiet = true,
                   const std::string& log = {});
// Runs a program found on PATH to its end, its output discarded; true when it ended with
// status 0.
bool RunProgram(const std::vector<std::string>& args);
// Runs a program found on PATH to its end; true when it ended with status 0. What it wrote on
// its standard output is in `output`; its standard error goes to the test's.
bool RunProgramOutput(const std::vector<std::string>& args, std::string& output);
// Ends a program started so, and waits for it.
void StopProgram(pid_t& pid);
// Starts a program found on PATH as the leader of a process group of its own, its output
// discarded; -1 when it cannot start. For a program whose helpers outlive it (a bus, a
// compositor), ended with the whole group by EndGroup: asked to end, then killed after 5 s.
pid_t SpawnGroup(const std::vector<std::string>& args);
void EndGroup(pid_t& leader);

// Two RandR monitors on the session's one screen: the primary one (which shows the server's
// output) and another, each "WxH+X+Y"; monitors of an earlier layout are replaced. False
// when xrandr cannot set them.
bool SetMonitors(const std::string& primary, const std::string& other);

// Waits until a double-click's time has passed since the last click paced here (500 ms, more
// than Qt's 400), so that a test's separate clicks at one place stay separate clicks: two
// presses in quicker succession make a double-click, as for a user.
void PaceClicks();

// The application of a test on the session's display (Qt's xcb platform); its arguments last
// as long as the process, as Qt wants.
std::unique_ptr<platform::FormApplication> CreateXApplication(const char* name);

class XSession {
  public:
    ~XSession() { Stop(); }
    // Starts both and sets DISPLAY; true once the window manager has announced itself. The
    // screen's size and depth as Xvfb takes them; another window manager's command in place
    // of openbox's.
    bool Start(const std::string& screen = "1024x768x24",
               const std::vector<std::string>& windowManager = {});
    // Uses a display that something else started (a Wayland compositor's XWayland) and sets
    // DISPLAY; Stop() then only closes the connection. False when it does not answer.
    bool Attach(const std::string& display);
    void Stop();
    Display* Dpy() const { return dpy_; }

    // Until done() holds, at most ms milliseconds, the application handling its events and
    // the server flushed between the checks.
    bool WaitFor(platform::FormApplication& application, const std::function<bool()>& done,
                 int ms = 5000) const;
    // Lets the server, the window manager and the application catch up.
    void Settle(platform::FormApplication& application, int ms = 200) const;

    // A window (by its X id) is mapped and shown; where the server has its top-left corner.
    bool Viewable(unsigned long window) const;
    platform::Point Origin(unsigned long window) const;
    // The window's size as the server has it.
    platform::Size Size(unsigned long window) const;
    platform::Point PointerPlace() const;
    // The screen's pixels of a rectangle as 0xRRGGBB, row by row; empty when it cannot be read.
    std::vector<unsigned long> ScreenPixels(int x, int y, int width, int height) const;
    // The window manager has given the window the state (an _NET_WM_STATE atom's name).
    bool HasState(unsigned long window, const char* state) const;

  private:
    pid_t xvfb_ = -1, manager_ = -1;
    std::string display_;
    Display* dpy_ = nullptr;
};
