// Qt's key presses as the form's key events: the few keys the program uses, by their numbers.
#pragma once
#include <QKeyEvent>

#include "platform/form.h"

namespace platform::qt {

// The form's shift state of Qt's modifiers: 1 shift, 2 control, 4 alt.
int ShiftOf(Qt::KeyboardModifiers modifiers);

// Raises the handler for a key of the form's list and says so; other keys are left alone.
bool RaiseKeyDown(const QKeyEvent& event, const KeyHandler& handler);
bool IsArrowKey(const QKeyEvent& event);

}  // namespace platform::qt
