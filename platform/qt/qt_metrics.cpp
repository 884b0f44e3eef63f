// The screen's metrics, the pointer's place and the system colours on Qt.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "platform/form.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_scale.h"

namespace platform {

Colour SystemWindowColour() {
    return qApp != nullptr ? qt::FromQColor(QApplication::palette().color(QPalette::Base))
                           : Rgb(255, 255, 255);
}
Colour SystemWindowTextColour() {
    return qApp != nullptr ? qt::FromQColor(QApplication::palette().color(QPalette::Text))
                           : Rgb(0, 0, 0);
}
Rect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect area = screen->availableGeometry();
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// Drawn at a display scale, a pixel the modules speak is the design's pixel, 15 twips as at
// 96 dpi, whatever dpi between two scales the screen has.
double TwipsPerPixelX() {
    if (qt::DisplayScale() != 100) {
        return 15.0;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double TwipsPerPixelY() {
    if (qt::DisplayScale() != 100) {
        return 15.0;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

bool SetCursorPos(int x, int y) {
    if (qApp == nullptr) {
        return false;
    }
    QCursor::setPos(x, y);
    return true;
}

Point CursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

}  // namespace platform
