// The display scales the menu has pictures for, and the arithmetic both backends share to
// draw the design's pixels at one of them.
#pragma once
#include <string>

namespace platform {

// The scales, in percent, each with a set of pictures of its own (the design's own is 100).
inline constexpr int kScaleSteps[] = {100, 125, 150, 175, 200, 250, 300};

// The step nearest a screen's dots per inch (96 being 100 %): 120 dpi gives 125, 144 gives
// 150; halfway between two steps gives the smaller, below 96 gives 100, above 288 gives 300.
// A dpi of 0 or less (unknown) gives 100.
int ScaleStepForDpi(int dpi);

// A length or place of the design in the screen's pixels at a scale: a half rounds up, so
// that the design's pixels tile the screen's without gap or overlap.
int ScaledPixels(int designPixels, int percent);

// The file of a picture or pointer drawn for a scale: "skin0.bmp" at 150 is
// "scale150/skin0.bmp"; at 100 the name itself.
std::string ScaledPictureName(const std::string& name, int percent);

}  // namespace platform
