// The window's outline as the X server has it, beside the outline cut from a picture: both as
// pixel masks of one rectangle, so that a test compares them whole.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/form.h"

// Xlib's own type names, without its macros.
typedef struct _XDisplay Display;

// A window's X bounding shape as a mask of width x height pixels, row by row.
std::vector<bool> ShapeMask(Display* dpy, unsigned long window, int width, int height);
// The runs that ShapeWindow cuts from a picture's pixels as shown (PixelSize), as such a
// mask, each of those pixels a square of scale x scale pixels.
std::vector<bool> RunsMask(platform::PictureBox& picture, int width, int height, int scale = 1);
// The same for a picture's pixels in the 32-bit bitmap layout (blue, green, red, reserved
// from the lowest byte), pictureWidth x pictureHeight of them.
std::vector<bool> RunsMask(const std::vector<std::uint32_t>& pixels, int pictureWidth,
                           int pictureHeight, int width, int height, int scale = 1);
