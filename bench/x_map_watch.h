// Watches a private X display for a process's first window becoming viewable: the moment the
// map event that completed it was read. Shared by the desktop benchmarks (the Linux program,
// and the Windows program under Wine, whose windows carry the Wine process's _NET_WM_PID).
// Include it last: Xlib's macros clash with other headers.
#pragma once
#include <poll.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_status.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

// The closed emblem's outline fits this box.
constexpr int kEmblemWidth = 68, kEmblemHeight = 75;

inline int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;  // a window destroyed between its event and our question about it
}

// Watches the root window for new top-level windows and reports when one of the given
// process's becomes viewable with an outline that fits the emblem: the moment the map event
// that completed it was read. (The program's window is larger than the emblem and cut to its
// outline, a little smaller than 68 by 75; the reference's is not cut.)
class MapWatch {
  public:
    explicit MapWatch(const volatile std::sig_atomic_t& stop) : stop_(stop) {
        dpy_ = XOpenDisplay(nullptr);
        if (dpy_ != nullptr) {
            XSetErrorHandler(IgnoreXErrors);
            pidAtom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
            XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
            XSync(dpy_, False);
        }
    }
    ~MapWatch() {
        if (dpy_ != nullptr) {
            XCloseDisplay(dpy_);
        }
    }
    bool Ready() const { return dpy_ != nullptr; }

    // Forgets every window seen so far.
    void Reset() {
        XSync(dpy_, False);
        while (XPending(dpy_) > 0) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
        created_.clear();
    }

    // anySize: any window of the process will do (a reference that is no emblem).
    std::optional<std::chrono::steady_clock::time_point> WaitViewable(pid_t pid, int ms,
                                                                      bool anySize = false) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            if (XPending(dpy_) == 0) {
                pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
                poll(&fd, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(dpy_, &e);
            const std::chrono::steady_clock::time_point seen = std::chrono::steady_clock::now();
            if (e.type == CreateNotify) {
                // Its own map event, wherever the window manager puts it.
                created_.push_back(e.xcreatewindow.window);
                XSelectInput(dpy_, e.xcreatewindow.window, StructureNotifyMask);
            } else if (e.type == MapNotify && Shown(pid, anySize)) {
                return seen;
            }
        }
        return std::nullopt;
    }

  private:
    bool Shown(pid_t pid, bool anySize) {
        for (Window w : created_) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy_, w, &a) == 0 || a.map_state != IsViewable ||
                !Within(PidOf(w), pid)) {
                continue;
            }
            if (anySize) {
                return true;
            }
            Bool shaped = False, clipShaped = False;
            int x, y, cx, cy;
            unsigned int cw, ch, width = 0, height = 0;
            if (XShapeQueryExtents(dpy_, w, &shaped, &x, &y, &width, &height, &clipShaped, &cx, &cy,
                                   &cw, &ch) == 0 ||
                !shaped) {
                x = y = 0;
                width = static_cast<unsigned int>(a.width);
                height = static_cast<unsigned int>(a.height);
            }
            if (x + static_cast<int>(width) <= kEmblemWidth &&
                y + static_cast<int>(height) <= kEmblemHeight) {
                return true;
            }
        }
        return false;
    }

    // The process or one it started (a tracer's child).
    static bool Within(long process, pid_t ancestor) {
        for (int depth = 0; process > 1 && depth < 4; ++depth) {
            if (process == ancestor) {
                return true;
            }
            const std::string stat = ReadWholeFile("/proc/" + std::to_string(process) + "/stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos) {
                return false;
            }
            std::istringstream fields(stat.substr(close + 2));
            std::string state;
            fields >> state >> process;
        }
        return false;
    }

    long PidOf(Window w) {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(dpy_, w, pidAtom_, 0, 1, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr) {
            if (format == 32 && count == 1) {
                pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
            }
            XFree(data);
        }
        return pid;
    }

    const volatile std::sig_atomic_t& stop_;
    Display* dpy_ = nullptr;
    Atom pidAtom_ = 0;
    std::vector<Window> created_;
};
