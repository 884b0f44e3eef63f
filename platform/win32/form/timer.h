// The timer on Win32: SetTimer on the form's window, with the ticks counted from the time
// that has passed, not from the wake-ups.
//
// Windows wakes a timer on its own clock, about every 15.6 ms unless some program raised the
// resolution: a 10 ms tick counted once a wake-up would run half as fast again, and so would
// the blinking. Raising the resolution (timeBeginPeriod) costs power for the whole system.
// Instead every wake-up raises as many ticks as intervals have passed since the last one, so
// the rhythm holds on average at any resolution, and a wait of several ticks ends within one
// timer period of its due time.
#pragma once
#include <chrono>
#include <functional>
#include <optional>

#include "platform/form.h"

#include <windows.h>

namespace platform::win32 {

class WinTimer final : public Timer {
  public:
    explicit WinTimer(HWND window) : window_(window) {}
    ~WinTimer() override;

    void SetInterval(int milliseconds) override;
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    void OnTimer(ClickHandler handler) override { handler_ = std::move(handler); }
    void SetTicksUntilNeeded(std::function<int()> ticksUntilNeeded) override {
        ticksUntilNeeded_ = std::move(ticksUntilNeeded);
    }
    void Rearm() override;

    // The window's WM_TIMER for this timer.
    void Wake();
    UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }

  private:
    using Clock = std::chrono::steady_clock;

    // 0 when no tick is needed until Rearm().
    int TicksAhead() const;
    // Raises the ticks due by now, on the rhythm; how many.
    long long RaiseDue(Clock::time_point now);
    // Wakes the ticks after the last one (0: sleeps), or at the due time (none: sleeps).
    void WakeAfter(int ticks);
    void WakeAt(std::optional<Clock::time_point> due);
    void Raise();

    HWND window_;
    int interval_ = 0;
    bool enabled_ = false;
    int ticks_ = 1;                            // intervals covered by the current wait
    Clock::time_point lastTick_{};             // the due time of the last tick raised
    std::optional<Clock::time_point> wakeAt_;  // when the current wait ends
    ClickHandler handler_;
    std::function<int()> ticksUntilNeeded_;
};

}  // namespace platform::win32
