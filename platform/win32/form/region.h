// A window region from the form's rectangles.
#pragma once
#include <vector>

#include "platform/form.h"

#include <windows.h>

namespace platform::win32 {

// One region, the union of the rectangles (right and bottom exclusive, in the screen's pixels:
// cut from the pictures as shown); built in one ExtCreateRegion call. Without rectangles the
// region is empty. The caller owns it.
HRGN RegionFromRects(const std::vector<Rect>& rectangles);

}  // namespace platform::win32
