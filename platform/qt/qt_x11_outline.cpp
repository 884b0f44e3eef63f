// The window's outline set on the X server in its own pixels (see qt_x11.h).
#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <vector>

#include "platform/qt/qt_x11.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace platform::qt {

bool SetScreenOutline(QWidget* window, const QRegion& region) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        window->windowHandle() == nullptr) {
        return false;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return false;
    }
    const auto id = static_cast<::Window>(window->winId());
    if (region.isEmpty()) {
        // A mask of 0 on the bounding shape removes the outline, so the window is its full
        // rectangle again.
        XShapeCombineMask(display, id, ShapeBounding, 0, 0, 0, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        rects.reserve(static_cast<std::size_t>(region.rectCount()));
        // Each rectangle of the region becomes an X rectangle, with signed 16-bit positions and
        // unsigned 16-bit sizes.
        for (const QRect& r : region) {
            rects.push_back({static_cast<short>(r.x()), static_cast<short>(r.y()),
                             static_cast<unsigned short>(r.width()),
                             static_cast<unsigned short>(r.height())});
        }
        // ShapeSet replaces any earlier outline; Unsorted lets the server take the rectangles in
        // whatever order the region yields them.
        XShapeCombineRectangles(display, id, ShapeBounding, 0, 0, rects.data(),
                                static_cast<int>(rects.size()), ShapeSet, Unsorted);
    }
    // Xlib buffers the request; flushing sends it before true is returned.
    XFlush(display);
    return true;
}

}  // namespace platform::qt
