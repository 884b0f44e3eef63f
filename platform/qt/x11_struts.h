// What the docks and panels of an X desktop reserve along its edges, and the part of a
// monitor they leave to windows, worked out as window managers do. No X here: rectangles in,
// a rectangle out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/form.h"

namespace platform::qt {

// One window's reservation, in pixels of the whole desktop (the root window): how deep each
// edge of the desktop is reserved and over which span of that edge (first and last pixel).
struct Strut {
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// A strut from a window's property values: 12 (the partial form, with spans) or 4 (the older
// form, each edge reserved along its whole length on a desktop of the given size). None from
// any other count, or when every depth is 0.
std::vector<Strut> StrutFromValues(const std::uint32_t* values, std::size_t count, int desktopWidth,
                                   int desktopHeight);

// The monitor less every edge a strut reserves across it: a reserved band that overlaps the
// monitor moves that edge of the monitor in to where the band ends. A band that does not
// touch the monitor (a panel on another screen) changes nothing. A strut that would leave
// nothing of the monitor is ignored, as it cannot be meant.
Rect StrutWorkArea(const Rect& monitor, int desktopWidth, int desktopHeight,
                   const std::vector<Strut>& struts);

}  // namespace platform::qt
