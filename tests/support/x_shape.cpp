/*
 * Builds two boolean masks of the same width-by-height layout, indexed y * width + x: one from the
 * X server's bounding rectangles of a window, one from the runs ShapeRuns cuts from a picture. A
 * test can then compare the two outlines element by element.
 */
#include "tests/support/x_shape.h"

#include "window/shape.h"

// Xlib last: its macros (Bool, Status, None) clash with other headers.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

std::vector<bool> ShapeMask(Display* dpy, unsigned long window, int width, int height) {
    std::vector<bool> mask(static_cast<std::size_t>(width) * height, false);
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(dpy, window, ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i) {
        for (int y = rects[i].y; y < rects[i].y + rects[i].height; ++y) {
            for (int x = rects[i].x; x < rects[i].x + rects[i].width; ++x) {
                // Parts of a rectangle outside width x height are dropped rather than written out
                // of range.
                if (x >= 0 && x < width && y >= 0 && y < height) {
                    mask[static_cast<std::size_t>(y) * width + x] = true;
                }
            }
        }
    }
    if (rects != nullptr) {
        XFree(rects);
    }
    return mask;
}

std::vector<bool> RunsMask(platform::PictureBox& picture, int width, int height, int scale) {
    const platform::Size size = picture.PixelSize();
    // Reads the pixels at the picture's shown size, then hands them to the overload below.
    return RunsMask(picture.ReadPixels(), size.width, size.height, width, height, scale);
}

std::vector<bool> RunsMask(const std::vector<std::uint32_t>& pixels, int pictureWidth,
                           int pictureHeight, int width, int height, int scale) {
    std::vector<bool> mask(static_cast<std::size_t>(width) * height, false);
    for (const platform::Rect& r :
         ShapeRuns(pixels, pictureWidth, pictureHeight, TransparentColour, 0, 0)) {
        // Each run is scaled and clipped: a run from left 2 to right 4 with scale 3 fills x from 6
        // to 11.
        for (int y = r.top * scale; y < r.bottom * scale && y < height; ++y) {
            for (int x = r.left * scale; x < r.right * scale && x < width; ++x) {
                mask[static_cast<std::size_t>(y) * width + x] = true;
            }
        }
    }
    return mask;
}
