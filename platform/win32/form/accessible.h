// The controls as a screen reader sees them on Win32 (MSAA, and UI Automation through it):
// Windows' own accessible object of the control's window, answering with the kind, name,
// state and default action the program told the control.
#pragma once
#include "platform/form.h"

#include <windows.h>

namespace platform::win32 {

// A window whose screen-reader side is ours.
class AccessibleSide {
  public:
    virtual ~AccessibleSide() = default;
    virtual const Accessible& Told() const = 0;
    // What the reader's default action does; run from the window's own messages, after the
    // reader's call has returned.
    virtual void Press() {}
};

// The message a window gets when a reader asks for its default action.
inline constexpr UINT kAccessiblePress = WM_APP + 0x3D;

// Answers WM_GETOBJECT for the window's client object with one that asks `side`; false (the
// message goes on to Windows) when the client is not what is asked for, the side says
// nothing, or the system's accessibility library is missing.
bool AnswerGetObject(HWND hwnd, AccessibleSide& side, WPARAM wParam, LPARAM lParam,
                     LRESULT& result);

// Forgets the side of a window that goes: a reader still holding its object gets an error.
void ForgetAccessibleSide(HWND hwnd);

}  // namespace platform::win32
