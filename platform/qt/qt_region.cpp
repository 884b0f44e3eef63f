#include "platform/qt/qt_region.h"

#include <cstddef>

namespace platform::qt {
namespace {

bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// True for one-pixel-high, non-empty runs sorted by row then column, never touching or
// overlapping within a row: the list is then a valid band list once equal rows are merged.
bool AreSortedRuns(const std::vector<Rect>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        if (r.bottom != r.top + 1 || r.right <= r.left) {
            return false;
        }
        if (i > 0) {
            const Rect& p = rects[i - 1];
            if (r.top < p.top || (r.top == p.top && r.left <= p.right)) {
                return false;
            }
        }
    }
    return true;
}

bool SameSpans(const std::vector<Rect>& rects, std::size_t a, std::size_t b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (rects[a + i].left != rects[b + i].left || rects[a + i].right != rects[b + i].right) {
            return false;
        }
    }
    return true;
}

}  // namespace

QRegion RegionFromRects(const std::vector<Rect>& rects) {
    if (!AreSortedRuns(rects)) {
        QRegion region;
        for (const Rect& r : rects) {
            if (!IsEmpty(r)) {
                region = region.united(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
            }
        }
        return region;
    }
    // Merge each row into the band above it when both have the same runs.
    std::vector<QRect> bands;
    bands.reserve(rects.size());
    std::size_t bandStart = 0, bandCount = 0;
    int bandTop = 0, bandBottom = 0;
    auto flush = [&]() {
        for (std::size_t i = 0; i < bandCount; ++i) {
            const Rect& r = rects[bandStart + i];
            bands.emplace_back(r.left, bandTop, r.right - r.left, bandBottom - bandTop);
        }
    };
    std::size_t i = 0;
    while (i < rects.size()) {
        std::size_t j = i;
        while (j < rects.size() && rects[j].top == rects[i].top) {
            ++j;
        }
        const std::size_t count = j - i;
        if (bandCount == count && rects[i].top == bandBottom &&
            SameSpans(rects, bandStart, i, count)) {
            ++bandBottom;
        } else {
            flush();
            bandStart = i;
            bandCount = count;
            bandTop = rects[i].top;
            bandBottom = bandTop + 1;
        }
        i = j;
    }
    flush();
    QRegion region;
    if (!bands.empty()) {
        region.setRects(bands.data(), static_cast<int>(bands.size()));
    }
    return region;
}

}  // namespace platform::qt
