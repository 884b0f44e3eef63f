// The screen as the form sees it: the whole factor the window is scaled by on a high-DPI
// screen, and the conversions between the design's pixels and the screen's.
#pragma once

namespace platform::win32 {

// floor(dpi / 96), at least 1: every pixel of the design becomes a square of whole screen
// pixels, so the pictures and the outline stay exact. The modules speak the design's pixels.
int PixelScale();

// Design pixels to screen pixels, and back (rounding towards minus infinity, so that a
// point just left of or above a control stays outside it).
inline int ToScreen(int designPixels) {
    return designPixels * PixelScale();
}
int ToDesign(int screenPixels);

}  // namespace platform::win32
