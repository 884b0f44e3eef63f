// Where the window docks on the work area: one of nine places, kept in the settings as one
// number, 16 times the vertical place plus the horizontal place.
#pragma once
#include <cstdint>

#include "misc/numbers.h"

class DockingPlace {
  public:
    // Vertical places: 0 top, 1 middle, 2 bottom. Horizontal places: 0 right, 1 centre,
    // 2 left. Each is limited to 0..2.
    constexpr DockingPlace(int vertical, int horizontal)
        : vertical_(Clamp(vertical, 0, 2)), horizontal_(Clamp(horizontal, 0, 2)) {}

    // The place a stored number stands for: the vertical place is the number divided by 16,
    // the horizontal one its low four bits, each limited to 0..2.
    static constexpr DockingPlace FromPosition(std::int16_t position) {
        return {position / 16, static_cast<std::uint16_t>(position) & 0x0F};
    }
    constexpr std::int16_t ToPosition() const {
        return static_cast<std::int16_t>(16 * vertical_ + horizontal_);
    }

    constexpr int Vertical() const { return vertical_; }
    constexpr int Horizontal() const { return horizontal_; }
    constexpr bool operator==(const DockingPlace&) const = default;

  private:
    int vertical_;
    int horizontal_;
};
