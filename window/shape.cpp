/*
 * Turns a picture control's shown pixels into the shape of the window Main. ShapeWindow reads the
 * picture's pixels and works out where the picture sits inside the window's outer rectangle.
 * ShapeRuns cuts each pixel row into runs of non-key pixels. Those runs become the window's
 * region. SplitColour splits the key into bytes so it can be rebuilt in the bitmap's byte order.
 * ShapeWindow does nothing while Main or its Window is null.
 */
#include "window/shape.h"

#include <cmath>

#include "window/main_form.h"

ColourBytes SplitColour(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Red comes from the lowest byte, green from the next and blue from the third; for example,
    // 0x0000FF gives red 255.
    return {static_cast<std::uint8_t>(v & 255), static_cast<std::uint8_t>((v >> 8) & 255),
            static_cast<std::uint8_t>((v >> 16) & 255)};
}

std::vector<platform::Rect> ShapeRuns(const std::vector<std::uint32_t>& pixels, int width,
                                      int height, std::int32_t key, int x0, int y0) {
    std::vector<platform::Rect> runs;
    // Too few pixels or a non-positive size gives no runs, so the row reads below never pass the
    // end of the buffer.
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return runs;
    }
    const ColourBytes k = SplitColour(key);
    // The bitmap's pixel is blue, green, red from the lowest byte up.
    const std::uint32_t keyPixel = static_cast<std::uint32_t>(k.blue) |
                                   (static_cast<std::uint32_t>(k.green) << 8) |
                                   (static_cast<std::uint32_t>(k.red) << 16);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        // Masking drops the reserved top byte, so only blue, green and red decide transparency.
        auto transparent = [&](int x) { return (row[x] & 0x00FFFFFFu) == keyPixel; };
        int x = 0;
        while (true) {
            while (x < width && transparent(x)) {
                ++x;
            }
            if (x >= width) {
                break;
            }
            const int s = x;
            while (x < width && !transparent(x)) {
                ++x;
            }
            // Right and bottom are exclusive. For a row "key, A, A, key" at y 0 with x0 5, s is 1
            // and x is 3, giving (6, 0, 8, 1).
            runs.push_back({x0 + s, y0 + y, x0 + x, y0 + y + 1});
        }
    }
    return runs;
}

void ShapeWindow(platform::PictureBox& picture, std::int32_t key) {
    if (Main == nullptr || Main->Window == nullptr) {
        return;
    }
    platform::Form& window = *Main->Window;
    picture.MakeDrawingThePicture();
    // The runs are cut in the pixels the picture is shown in, which may be the design's
    // scaled to the screen; the offset below is scaled alike.
    const platform::Size pixelSize = picture.PixelSize();
    const int w = pixelSize.width;
    const int h = pixelSize.height;
    // When the picture's width is 0, the scale falls back to 1.0, which avoids dividing by zero.
    const double scaleX = picture.Width() > 0 ? static_cast<double>(w) / picture.Width() : 1.0;
    const double scaleY = picture.Height() > 0 ? static_cast<double>(h) / picture.Height() : 1.0;
    const std::vector<std::uint32_t> pixels = picture.ReadPixels();
    const platform::Size outer = window.OuterSize();
    const platform::Size inner = window.InnerSize();
    // The picture's offset within the window's outer rectangle (0 for a borderless window).
    const double border = (outer.width - inner.width) / 2.0;
    const int x0 = static_cast<int>(std::nearbyint((picture.Left() + border) * scaleX));
    const int y0 = static_cast<int>(
        std::nearbyint((picture.Top() + (outer.height - inner.height - border)) * scaleY));
    const std::vector<platform::Rect> runs = ShapeRuns(pixels, w, h, key, x0, y0);
    // A picture made only of the key colour clears the region instead of setting an empty one.
    if (runs.empty()) {
        window.ClearRegion();
    } else {
        window.SetRegion(runs);
    }
}
