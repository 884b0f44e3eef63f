// The window's outline, cut out of the shown picture: every pixel that is not of the key
// colour belongs to the window, every key-coloured pixel is a hole.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/form.h"

// RGB (3, 2, 1): the colour the pictures use for "not part of the window".
inline constexpr std::int32_t TransparentColour = 66051;

struct ColourBytes {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const ColourBytes&) const = default;
};

ColourBytes SplitColour(std::int32_t value);

// One one-pixel-high rectangle per horizontal run of non-key pixels, in reading order,
// moved by (x0, y0). pixels holds width * height values in the 32-bit bitmap layout (blue,
// green, red, reserved from the lowest byte); the reserved byte is ignored.
std::vector<platform::Rect> ShapeRuns(const std::vector<std::uint32_t>& pixels, int width,
                                      int height, std::int32_t key, int x0, int y0);

// Gives the window Main the outline of the picture control (one of picShape) as one region;
// a picture made only of the key colour leaves the window without a region.
void ShapeWindow(platform::PictureBox& picture, std::int32_t key);
