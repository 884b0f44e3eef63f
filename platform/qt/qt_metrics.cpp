// The screen's metrics, the pointer's place and the system colours on Qt.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "platform/form.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_scale.h"
#include "platform/qt/qt_x11_work_area.h"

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
    // Qt takes _NET_WORKAREA where it is exact (one screen); the docks' struts say the rest.
    const QRect area = screen->availableGeometry();
    Rect work{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    if (const std::optional<Rect> struts = qt::X11StrutWorkArea()) {
        work.left = std::max(work.left, struts->left);
        work.top = std::max(work.top, struts->top);
        work.right = std::min(work.right, struts->right);
        work.bottom = std::min(work.bottom, struts->bottom);
        if (work.left >= work.right || work.top >= work.bottom) {
            return *struts;
        }
    }
    return work;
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
