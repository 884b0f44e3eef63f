// The display scale the window is drawn at, in percent: chosen once as the application starts,
// from the screen's dpi, among the scales the pictures are drawn for. Qt scales places and
// sizes by it, so the modules keep the design's pixels; the pictures, the outline and the
// pointers are taken at the screen's own pixels.
#pragma once

namespace platform::qt {

int DisplayScale();
void SetDisplayScale(int percent);

// A length of the design in the screen's pixels at the display scale.
int ScreenPixels(int designPixels);

}  // namespace platform::qt
