// The tooltips of a form's controls: one common-controls tooltip window per form.
#pragma once
#include <string>

#include <windows.h>

namespace platform::win32 {

// The tooltip window of a form, made when the form first shows and destroyed by the form; null
// when the common controls refuse it.
HWND CreateToolTips();
// Shows the text over the control's window; the empty text removes its tooltip. Nothing
// without a tooltip window yet.
void SetToolTipText(HWND toolTips, HWND form, HWND control, const std::string& text);

}  // namespace platform::win32
