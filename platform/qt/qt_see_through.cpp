/*
 * Remembers a window's outline as a property on the window. Once a widget has painted, it clears
 * the widget's pixels that fall outside that outline by drawing a mask in destination-in mode. A
 * widget wholly inside the outline is left untouched.
 */
#include "platform/qt/qt_see_through.h"

#include <QImage>
#include <QPainter>
#include <QVariant>
#include <QWidget>
#include <cmath>

#include "platform/qt/qt_scale.h"

namespace platform::qt {
namespace {

// The outline rides on the window itself, so each control finds its own window's.
constexpr const char* kOutline = "velorinMenuOutline";

}  // namespace

void SetSeeThroughOutline(QWidget* window, const QRegion& screenPixels) {
    window->setProperty(kOutline, QVariant::fromValue(screenPixels));
}

void KeepToOutline(const QWidget* widget, QPainter& painter) {
    const QWidget* window = widget->window();
    if (!window->testAttribute(Qt::WA_TranslucentBackground)) {
        return;
    }
    const QRegion outline = window->property(kOutline).value<QRegion>();
    if (outline.isEmpty()) {
        return;
    }
    // The widget's rectangle in screen pixels, the outline's units: at 150 percent a widget at
    // 10,10 and 33 wide gives 15,15 and 50 wide.
    const double scale = qt::DisplayScale() / 100.0;
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    const QRect shown(static_cast<int>(std::lround(at.x() * scale)),
                      static_cast<int>(std::lround(at.y() * scale)),
                      static_cast<int>(std::ceil(widget->width() * scale)),
                      static_cast<int>(std::ceil(widget->height() * scale)));
    if ((QRegion(shown) - outline).isEmpty()) {
        return;  // wholly inside: nothing to take away
    }
    QImage mask(shown.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter inside(&mask);
        for (const QRect& r : (outline & shown).translated(-shown.topLeft())) {
            inside.fillRect(r, Qt::black);
        }
    }
    mask.setDevicePixelRatio(scale);
    painter.save();
    // Destination-in keeps painted pixels only where the mask is opaque, so those outside the
    // outline turn transparent.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPoint(0, 0), mask);
    painter.restore();
}

}  // namespace platform::qt
