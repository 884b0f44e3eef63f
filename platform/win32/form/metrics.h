// The screen as the form sees it: the display scale the window is drawn at on a high-DPI
// screen, and the conversions between the design's pixels and the screen's.
#pragma once

#include <windows.h>

namespace platform::win32 {

// The display scale in percent, one of the steps the pictures are drawn for: the one nearest
// the primary screen's dpi at start, then the window's own (SetDisplayScale). The modules speak
// the design's pixels; the backend draws them at this scale.
int DisplayScale();
void SetDisplayScale(int percent);
// The dots per inch of a window's screen (the primary screen's without a window, or where
// Windows cannot tell a window's own).
int WindowDpi(HWND window);

// Design pixels to screen pixels at the display scale, rounded as the pictures are drawn.
int ToScreen(int designPixels);
// Screen pixels back to the design pixel they fall in (rounding towards minus infinity, so
// that a point just left of or above a control stays outside it).
int ToDesign(int screenPixels);
// The design length that covers a screen length: text measured on the screen fits the design
// length given for it.
int DesignCovering(int screenPixels);

}  // namespace platform::win32
