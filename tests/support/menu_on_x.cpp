/*
 * Drives the real program on X through xdotool and the session's queries. Start or StartShown
 * spawns it and polls for its window, and Attach waits for the emblem to dock. Open clicks the
 * emblem and waits for the panel to settle, while Running, Exited and Stop track the child.
 * window_ and closed_, set by the start-up waits, are what later clicks and moves are measured
 * from. Every wait polls through Eventually.
 */
#include "tests/support/menu_on_x.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/x_session.h"

// done() runs at least once, even with ms of 0, and a wait can overrun ms by one 20 ms sleep plus
// one last check.
bool Eventually(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

// The program's visible window (the last one xdotool names); 0 while there is none.
unsigned long MenuWindow() {
    std::string id;
    FILE* out = popen("xdotool search --onlyvisible --classname VelorinMenu 2>/dev/null", "r");
    char line[64];
    // Each line of xdotool's output replaces id, so the last window named wins; stoul stops at the
    // newline that fgets keeps.
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        id = line;
    }
    if (out != nullptr) {
        pclose(out);
    }
    return id.empty() ? 0 : std::stoul(id);
}

}  // namespace

// Stop comes first so a repeated start never keeps the earlier child's pid or window.
bool MenuOnX::Start(const std::vector<std::string>& command, int ms) {
    Stop();
    pid_ = SpawnProgram(command);
    return pid_ > 0 && Attach(ms);
}

bool MenuOnX::StartShown(const std::vector<std::string>& command, int ms) {
    Stop();
    pid_ = SpawnProgram(command);
    // window_ is assigned inside the poll, so on success it holds the window that was found.
    if (pid_ <= 0 || !Eventually([&] { return (window_ = MenuWindow()) != 0; }, ms)) {
        return false;
    }
    // The program docks and puts the pointer on the emblem before it shows the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    closed_ = session_.Origin(window_);
    return true;
}

bool MenuOnX::Attach(int ms) {
    if (!Eventually([&] { return (window_ = MenuWindow()) != 0; }, ms)) {
        return false;
    }
    if (!pointerFollows_) {
        // Docked once it stays in one place for 300 ms.
        int still = 0;
        // last starts at (-1, -1) so the first sample never counts as still; 15 unchanged,
        // viewable samples 20 ms apart make the 300 ms, and any move or unmapping resets the
        // count.
        platform::Point last{-1, -1};
        return Eventually(
            [&] {
                closed_ = session_.Origin(window_);
                still = session_.Viewable(window_) && closed_ == last ? still + 1 : 0;
                last = closed_;
                return still >= 15;
            },
            ms);
    }
    // Here docking shows as the pointer at offset (28, 30) from the emblem's origin, the point
    // Open clicks; this wait has Eventually's default limit of 10 s.
    return Eventually([&] {
        closed_ = session_.Origin(window_);
        return session_.PointerPlace() == (platform::Point{closed_.x + 28, closed_.y + 30});
    });
}

bool MenuOnX::MovedFrom(platform::Point from, platform::Point& to) const {
    // Under the window manager the window may pass through other places before it settles.
    platform::Point last = session_.Origin(window_);
    // last starts at the current origin, so a window that has already left `from` and stays put
    // settles after 15 samples; one that never leaves gives false.
    int still = 0;
    const bool settled = Eventually([&] {
        const platform::Point now = session_.Origin(window_);
        still = now == last ? still + 1 : 0;
        last = now;
        return !(now == from) && still >= 15;  // 300 ms in the same place
    });
    // `to` gets the last sample even when the wait fails.
    to = last;
    return settled;
}

bool MenuOnX::Open(platform::Point& open) {
    return ClickAt({closed_.x + 28, closed_.y + 30}) && MovedFrom(closed_, open);
}

bool MenuOnX::ClickAt(platform::Point p, int button) {
    if (!RunProgram({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y)})) {
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PaceClicks();
    return RunProgram({"xdotool", "click", std::to_string(button)});
}

bool MenuOnX::Running() {
    // A finished child is reaped here, and pid_ becomes -1 to mark it ended.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
    }
    return pid_ > 0;
}

bool MenuOnX::Exited(int& status, int ms) {
    const bool ended =
        pid_ > 0 && Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms);
    if (ended) {
        pid_ = -1;
    }
    return ended;
}

void MenuOnX::Stop() {
    StopProgram(pid_);
    window_ = 0;
}
