// The timer on Qt: a precise QTimer, with the ticks slept through raised when it wakes.
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/qt/qt_controls.h"

namespace platform::qt {
namespace {

class QtTimer final : public Timer {
  public:
    QtTimer() {
        // The default coarse timer is off by up to 3 ms on a 10 ms interval.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this]() { Wake(); });
    }
    void SetInterval(int milliseconds) override {
        interval_ = milliseconds;
        if (timer_.isActive()) {
            timer_.setInterval(interval_ * ticks_);
        }
    }
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override {
        enabled_ = enabled;
        if (enabled) {
            lastTick_ = Clock::now();
            Schedule(TicksAhead());
        } else {
            timer_.stop();
        }
    }
    bool Enabled() const override { return enabled_; }
    void OnTimer(ClickHandler handler) override { handler_ = std::move(handler); }
    void SetTicksUntilNeeded(std::function<int()> ticksUntilNeeded) override {
        ticksUntilNeeded_ = std::move(ticksUntilNeeded);
    }
    void Rearm() override {
        if (!enabled_ || interval_ <= 0) {
            return;
        }
        const auto interval = std::chrono::milliseconds(interval_);
        const auto elapsed = Clock::now() - lastTick_;
        const auto due = static_cast<long long>(elapsed / interval);
        lastTick_ += interval * due;
        for (long long i = 0; i < due && enabled_; ++i) {
            Raise();
        }
        if (!enabled_) {
            return;
        }
        // One tick at the next due time, then the timer asks again.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(lastTick_ + interval - Clock::now());
        ticks_ = 1;
        restarted_ = true;
        timer_.start(static_cast<int>(std::max<long long>(left.count(), 0)));
    }

  private:
    using Clock = std::chrono::steady_clock;

    // 0 when no tick is needed until Rearm().
    int TicksAhead() const {
        if (!ticksUntilNeeded_) {
            return 1;
        }
        // Bounded so that the wait in milliseconds cannot overflow.
        const int ahead = ticksUntilNeeded_();
        return ahead <= 0 ? 0 : std::min(ahead, 10000);
    }
    void Schedule(int ahead) {
        ticks_ = ahead;
        restarted_ = false;
        if (ahead == 0) {
            timer_.stop();
        } else {
            timer_.start(interval_ * ticks_);
        }
    }
    void Raise() {
        if (handler_) {
            handler_();
        }
    }
    void Wake() {
        // A handler that stops the timer also stops the ticks still due in this wake-up.
        for (int i = 0; i < ticks_ && enabled_; ++i) {
            Raise();
        }
        lastTick_ = Clock::now();
        if (!enabled_) {
            return;
        }
        // Setting the interval restarts the timer, so only when the wait changes: a steady
        // wait keeps Qt's own schedule, which does not drift.
        const int ahead = TicksAhead();
        if (ahead != ticks_ || restarted_) {
            Schedule(ahead);
        }
    }

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
    int ticks_ = 1;                 // intervals covered by the current wait
    bool restarted_ = false;        // the current wait is a remainder left by Rearm()
    Clock::time_point lastTick_{};  // when the last tick was raised (or the timer enabled)
    ClickHandler handler_;
    std::function<int()> ticksUntilNeeded_;
};

}  // namespace

std::unique_ptr<Timer> NewTimer() {
    return std::make_unique<QtTimer>();
}

}  // namespace platform::qt
