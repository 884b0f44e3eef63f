#include "platform/win32/form/timer.h"

#include <algorithm>

namespace platform::win32 {
namespace {

// A wake-up raises at most this many ticks; after longer (a suspended machine) the rhythm
// starts again from now rather than replaying the whole time slept.
constexpr long long kMostTicksAtOnce = 1000;

}  // namespace

WinTimer::~WinTimer() {
    if (IsWindow(window_)) {
        KillTimer(window_, Id());
    }
}

void WinTimer::SetInterval(int milliseconds) {
    interval_ = milliseconds > 0 ? milliseconds : 0;
    if (enabled_ && wakeAt_) {
        WakeAfter(ticks_);
    }
}

void WinTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) {
        lastTick_ = Clock::now();
        WakeAfter(TicksAhead());
    } else {
        WakeAfter(0);
    }
}

void WinTimer::Rearm() {
    if (!enabled_ || interval_ <= 0) {
        return;
    }
    RaiseDue(Clock::now());
    if (!enabled_) {
        return;
    }
    // One tick at the next due time, then the timer asks again.
    WakeAfter(1);
}

void WinTimer::Wake() {
    if (!enabled_ || !wakeAt_) {
        KillTimer(window_, Id());
        return;
    }
    const Clock::time_point now = Clock::now();
    const Clock::time_point due = *wakeAt_;
    RaiseDue(now);
    if (!enabled_ || wakeAt_ != due) {
        return;  // a handler stopped or re-armed the timer
    }
    if (now < due) {
        WakeAt(due);  // woken early: the same wait goes on
        return;
    }
    WakeAfter(TicksAhead());
}

int WinTimer::TicksAhead() const {
    if (!ticksUntilNeeded_) {
        return 1;
    }
    // Bounded so that the wait in milliseconds cannot overflow.
    const int ahead = ticksUntilNeeded_();
    return ahead <= 0 ? 0 : std::min(ahead, 10000);
}

long long WinTimer::RaiseDue(Clock::time_point now) {
    if (interval_ <= 0) {
        return 0;
    }
    const auto interval = std::chrono::milliseconds(interval_);
    long long due = (now - lastTick_) / interval;
    if (due > kMostTicksAtOnce) {
        lastTick_ += interval * (due - kMostTicksAtOnce);
        due = kMostTicksAtOnce;
    }
    long long raised = 0;
    // Counted against the time each time round: a handler that re-arms raises the ticks due
    // itself, and one that stops the timer stops the rest.
    while (enabled_ && raised < due && now - lastTick_ >= interval) {
        lastTick_ += interval;
        ++raised;
        Raise();
    }
    return raised;
}

void WinTimer::WakeAfter(int ticks) {
    ticks_ = ticks;
    // Without an interval there is no rhythm to keep: it sleeps.
    WakeAt(ticks > 0 && interval_ > 0
               ? std::optional(lastTick_ + std::chrono::milliseconds(interval_) * ticks)
               : std::nullopt);
}

void WinTimer::WakeAt(std::optional<Clock::time_point> due) {
    wakeAt_ = due;
    if (!due) {
        KillTimer(window_, Id());
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    // Windows waits at least USER_TIMER_MINIMUM (10 ms) anyway; a due time passed already
    // wakes at once.
    SetTimer(window_, Id(), static_cast<UINT>(std::clamp<long long>(left, 1, 0x7FFFFFFF)), nullptr);
}

void WinTimer::Raise() {
    if (handler_) {
        ClickHandler handler = handler_;
        handler();
    }
}

}  // namespace platform::win32
