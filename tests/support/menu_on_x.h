// The real program on a test's X session, driven as a user drives it: started, found by its
// window, clicked with the pointer, and waited for.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/form.h"

class XSession;

// Until done() holds, checked every 20 ms, at most ms milliseconds.
bool Eventually(const std::function<bool()>& done, int ms = 10000);

class MenuOnX {
  public:
    // On a display where the program cannot move the pointer (XWayland without a pointer of
    // its own), pointerFollows is false: the start then waits for the emblem to rest instead.
    explicit MenuOnX(const XSession& session, bool pointerFollows = true)
        : session_(session), pointerFollows_(pointerFollows) {}
    ~MenuOnX() { Stop(); }
    MenuOnX(const MenuOnX&) = delete;
    MenuOnX& operator=(const MenuOnX&) = delete;

    // Starts the program and waits until its emblem is shown and docked with the pointer on
    // it, as the start-up leaves it. False when that does not happen within ms milliseconds.
    bool Start(const std::vector<std::string>& command, int ms = 20000);
    // Starts the program and waits only until its window is shown, wherever the window
    // manager let it stand; the pointer then rests where the program put it on the emblem.
    bool StartShown(const std::vector<std::string>& command, int ms = 20000);
    // The same wait for a program that something else started (an installer); Pid() stays -1.
    bool Attach(int ms = 20000);
    // The closed emblem's origin on the screen.
    platform::Point Closed() const { return closed_; }
    unsigned long Window() const { return window_; }
    // The process started, -1 once it has ended.
    pid_t Pid() const { return pid_; }
    // Waits until the window's origin leaves `from` (it re-docked for its other shape) and
    // stays put for 300 ms; false when it does not. `to` is where it settled.
    bool MovedFrom(platform::Point from, platform::Point& to) const;
    // Clicks the closed emblem and waits for the open panel to settle; its origin in `open`.
    bool Open(platform::Point& open);
    // Moves the pointer there, lets a tooltip shown elsewhere go (it would take the click),
    // then clicks a button (X's numbers: 1 the left, 3 the right).
    static bool ClickAt(platform::Point p, int button = 1);

    // The program is still running.
    bool Running();
    // Waits for the program to end by itself; its wait status.
    bool Exited(int& status, int ms);
    void Stop();

  private:
    const XSession& session_;
    bool pointerFollows_ = true;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
    platform::Point closed_{};
};
