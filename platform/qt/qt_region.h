// Window regions as Qt holds them.
#pragma once
#include <QRegion>
#include <vector>

#include "platform/form.h"

namespace platform::qt {

// The union of the rectangles as one region, built in one step. Rows of one-pixel-high runs
// in reading order (what a window outline is made of) are joined into bands directly; any
// other list is united rectangle by rectangle.
QRegion RegionFromRects(const std::vector<Rect>& rectangles);

}  // namespace platform::qt
