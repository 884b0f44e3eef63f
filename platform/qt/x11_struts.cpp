/*
 * Turns a window's strut property values into a Strut, filling whole-edge spans for the four-value
 * form, and shrinks a monitor rectangle by each strut band that overlaps it. Each reserved depth
 * is measured from the desktop's own edge. A left depth therefore becomes an absolute x, and a
 * right depth on a desktop 3840 wide becomes 3840 - depth.
 */
#include "platform/qt/x11_struts.h"

#include <algorithm>

namespace platform::qt {
namespace {

// Property values are unsigned: one beyond any desktop is kept just past it, so that the
// arithmetic on it (an end's next pixel) stays within an int.
int DesktopPixels(std::uint32_t value) {
    return static_cast<int>(std::min<std::uint32_t>(value, 1u << 20));
}

// Edges are exclusive, so rectangles that only touch share no pixel: a monitor ending at x 1920
// and a band starting there do not overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

std::vector<Strut> StrutFromValues(const std::uint32_t* values, std::size_t count, int desktopWidth,
                                   int desktopHeight) {
    if (values == nullptr || (count != 12 && count != 4)) {
        return {};
    }
    Strut s;
    s.left = DesktopPixels(values[0]);
    s.right = DesktopPixels(values[1]);
    s.top = DesktopPixels(values[2]);
    s.bottom = DesktopPixels(values[3]);
    // A strut whose four depths are all 0 reserves nothing, so no Strut is returned.
    if (s.left == 0 && s.right == 0 && s.top == 0 && s.bottom == 0) {
        return {};
    }
    if (count == 12) {
        s.leftStartY = DesktopPixels(values[4]);
        s.leftEndY = DesktopPixels(values[5]);
        s.rightStartY = DesktopPixels(values[6]);
        s.rightEndY = DesktopPixels(values[7]);
        s.topStartX = DesktopPixels(values[8]);
        s.topEndX = DesktopPixels(values[9]);
        s.bottomStartX = DesktopPixels(values[10]);
        s.bottomEndX = DesktopPixels(values[11]);
    } else {
        // Span ends are inclusive, so on a desktop 1920 wide the top and bottom spans run from 0
        // to 1919.
        s.leftEndY = s.rightEndY = desktopHeight - 1;
        s.topEndX = s.bottomEndX = desktopWidth - 1;
    }
    return {s};
}

Rect StrutWorkArea(const Rect& monitor, int desktopWidth, int desktopHeight,
                   const std::vector<Strut>& struts) {
    Rect area = monitor;
    for (const Strut& s : struts) {
        // Each strut is applied to a copy, so a strut that would leave nothing drops out alone and
        // the struts before it still count.
        Rect cut = area;
        // Each band: the reserved depth along one desktop edge, over its span (inclusive).
        if (s.left > 0 && Overlaps({0, s.leftStartY, s.left, s.leftEndY + 1}, monitor)) {
            // The max and min let struts only shrink the area. For example, on a monitor from x
            // 1920 to 3840, a left strut 30 deep never reaches it, so the left edge stays at 1920.
            cut.left = std::max(cut.left, s.left);
        }
        if (s.right > 0 &&
            Overlaps({desktopWidth - s.right, s.rightStartY, desktopWidth, s.rightEndY + 1},
                     monitor)) {
            cut.right = std::min(cut.right, desktopWidth - s.right);
        }
        if (s.top > 0 && Overlaps({s.topStartX, 0, s.topEndX + 1, s.top}, monitor)) {
            cut.top = std::max(cut.top, s.top);
        }
        if (s.bottom > 0 &&
            Overlaps({s.bottomStartX, desktopHeight - s.bottom, s.bottomEndX + 1, desktopHeight},
                     monitor)) {
            cut.bottom = std::min(cut.bottom, desktopHeight - s.bottom);
        }
        // A cut that leaves no width or no height is not applied.
        if (cut.left < cut.right && cut.top < cut.bottom) {
            area = cut;
        }
    }
    return area;
}

}  // namespace platform::qt
