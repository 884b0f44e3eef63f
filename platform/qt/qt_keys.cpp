#include "platform/qt/qt_keys.h"

namespace platform::qt {
namespace {

// The form's number of a key; 0 for a key it does not report.
int KeyNumber(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return KeyTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return KeyReturn;
        case Qt::Key_Escape:
            return KeyEscape;
        case Qt::Key_Space:
            return KeySpace;
        case Qt::Key_Left:
            return KeyLeft;
        case Qt::Key_Up:
            return KeyUp;
        case Qt::Key_Right:
            return KeyRight;
        case Qt::Key_Down:
            return KeyDown;
        default:
            return 0;
    }
}

}  // namespace

int ShiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

bool RaiseKeyDown(const QKeyEvent& event, const KeyHandler& handler) {
    const int key = KeyNumber(event.key());
    if (key == 0 || !handler) {
        return false;
    }
    // Qt reports Shift+Tab as a key of its own, Backtab.
    const int state = ShiftOf(event.modifiers()) | (event.key() == Qt::Key_Backtab ? 1 : 0);
    // A copy: the handler may replace the control's handlers.
    KeyHandler raise = handler;
    raise(key, state);
    return true;
}

bool IsArrowKey(const QKeyEvent& event) {
    const int key = KeyNumber(event.key());
    return key >= KeyLeft && key <= KeyDown;
}

}  // namespace platform::qt
