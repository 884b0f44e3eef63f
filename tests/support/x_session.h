// A private X display for tests: Xvfb on a display number of its own choosing, with openbox
// managing it, started and stopped by the test itself; and child programs (xdotool) run
// without a shell.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Xlib's own type names, without its macros.
typedef struct _XDisplay Display;

// Starts a program found on PATH, its output discarded when quiet; -1 when it cannot start.
pid_t SpawnProgram(const std::vector<std::string>& args, bool quiet = true);
// Ends a program started so, and waits for it.
void StopProgram(pid_t& pid);

class XSession {
  public:
    ~XSession() { Stop(); }
    // Starts both and sets DISPLAY; true once the window manager has announced itself.
    bool Start();
    void Stop();
    Display* Dpy() const { return dpy_; }

  private:
    pid_t xvfb_ = -1, openbox_ = -1;
    std::string display_;
    Display* dpy_ = nullptr;
};
