/*
 * Builds one GDI region from a list of rectangles: empty or inverted ones are dropped, the rest
 * are collected with their bounding box and handed to GDI as one packed region-data block.
 */
#include "platform/win32/form/region.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace platform::win32 {

HRGN RegionFromRects(const std::vector<Rect>& rectangles) {
    std::vector<RECT> rects;
    rects.reserve(rectangles.size());
    // Starts inverted so the first kept rectangle sets it outright: {2,3,5,7} alone gives bounds
    // 2,3,5,7.
    RECT bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Rect& r : rectangles) {
        // A zero-width or zero-height rectangle, such as {4,0,4,9}, adds nothing to the region.
        if (r.right <= r.left || r.bottom <= r.top) {
            continue;
        }
        const RECT s{r.left, r.top, r.right, r.bottom};
        rects.push_back(s);
        bounds.left = std::min(bounds.left, s.left);
        bounds.top = std::min(bounds.top, s.top);
        bounds.right = std::max(bounds.right, s.right);
        bounds.bottom = std::max(bounds.bottom, s.bottom);
    }
    // With none kept, an empty region is made directly instead of passing GDI a zero count.
    if (rects.empty()) {
        return CreateRectRgn(0, 0, 0, 0);
    }
    // The region data: its header, then the rectangles. GDI takes them in any order and
    // overlapping, and merges them into its own bands.
    std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER header{};
    header.dwSize = sizeof(RGNDATAHEADER);
    header.iType = RDH_RECTANGLES;
    header.nCount = static_cast<DWORD>(rects.size());
    // Only the rectangles' bytes: two rectangles give 32.
    header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    header.rcBound = bounds;
    std::memcpy(data.data(), &header, sizeof header);
    std::memcpy(data.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    // A null transform keeps the coordinates as given.
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                           reinterpret_cast<const RGNDATA*>(data.data()));
}

}  // namespace platform::win32
