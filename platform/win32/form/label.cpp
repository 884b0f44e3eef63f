/*
 * Draws the label's stored text itself: SetText keeps the string and invalidates, and WM_PAINT
 * fills the background, then draws the text centred from the top, wrapped at words, with '&' shown
 * as is.
 */
#include "platform/win32/form/label.h"

#include "platform/win32/wide_text.h"

namespace platform::win32 {

WinLabel::WinLabel(FormContext& context, ChildWindow* container) : ControlOn(context) {
    PlaceIn(container);
}

void WinLabel::SetText(const std::string& text) {
    text_ = text;
    // FALSE skips the erase, since the paint fills the background itself.
    Invalidate(FALSE);
}

void WinLabel::Repaint() {
    // A null window would redraw the whole desktop.
    if (hwnd_ != nullptr) {
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

bool WinLabel::HandleOwn(UINT message, WPARAM, LPARAM, LRESULT& result) {
    result = 0;
    if (message == WM_ERASEBKGND) {
        result = 1;  // the paint covers every pixel
        return true;
    }
    if (message != WM_PAINT) {
        return false;
    }
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd_, &paint);
    FillBack(dc);
    RECT area{};
    GetClientRect(hwnd_, &area);
    // The DC's previous font is selected again before EndPaint.
    HGDIOBJ previous = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fore_);
    const std::wstring text = Widen(text_);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CENTER | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, previous);
    EndPaint(hwnd_, &paint);
    return true;
}

}  // namespace platform::win32
