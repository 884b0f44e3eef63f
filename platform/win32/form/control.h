// What every control shares on Win32, over any window: place and size in the design's
// pixels, visibility, tooltip, pointer, colours, font and focus.
#pragma once
#include <string>

#include "platform/form.h"
#include "platform/win32/form/child_window.h"
#include "platform/win32/form/fonts.h"
#include "platform/win32/form/metrics.h"
#include "platform/win32/form/pictures.h"
#include "platform/win32/form/tooltips.h"

#include <windows.h>

namespace platform::win32 {

template <class Interface>
class ControlOn : public Interface, public ChildWindow {
  public:
    // fontScale: 1 for a control that draws on a surface of the design's pixels, the window's
    // scale for one Windows draws at the screen's size.
    ControlOn(FormContext& context, int fontScale) : context_(context), fontScale_(fontScale) {}
    ~ControlOn() override {
        if (brush_ != nullptr) {
            DeleteObject(brush_);
        }
        if (font_ != nullptr) {
            DeleteObject(font_);
        }
    }

    void SetBounds(int left, int top, int width, int height) override {
        left_ = left;
        top_ = top;
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        MoveWindow(hwnd_, ToScreen(left_), ToScreen(top_), ToScreen(width_), ToScreen(height_),
                   TRUE);
        Resized();
    }
    int Left() const override { return left_; }
    int Top() const override { return top_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void SetVisible(bool visible) override { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
    bool Visible() const override {
        return hwnd_ != nullptr && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }
    bool Enabled() const override { return hwnd_ != nullptr && IsWindowEnabled(hwnd_) != FALSE; }

    void SetToolTip(const std::string& text) override {
        toolTip_ = text;
        SetToolTipText(context_.toolTips, context_.form, hwnd_, text);
    }
    std::string ToolTip() const override { return toolTip_; }
    void SetPointer(Pointer pointer) override {
        pointer_ = pointer;
        ShowPointerIfOver(hwnd_, pointer);
    }
    Pointer GetPointer() const override { return pointer_; }

    void SetBackColour(Colour colour) override {
        back_ = colour;
        if (brush_ != nullptr) {
            DeleteObject(brush_);
            brush_ = nullptr;
        }
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    Colour BackColour() const override { return back_; }
    void SetForeColour(Colour colour) override {
        fore_ = colour;
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    Colour ForeColour() const override { return fore_; }
    void SetFont(const FontSpec& font) override {
        HFONT previous = font_;
        font_ = MappedFont(font, fontScale_);
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
        if (previous != nullptr) {
            DeleteObject(previous);
        }
    }

    bool SetFocus() override {
        if (hwnd_ == nullptr || !IsWindowEnabled(hwnd_)) {
            return false;
        }
        // Shown within the form, whether or not the form itself is.
        for (HWND w = hwnd_; w != nullptr && w != context_.form; w = GetParent(w)) {
            if ((GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) == 0) {
                return false;
            }
        }
        context_.focus = hwnd_;
        if (GetActiveWindow() == context_.form) {
            ::SetFocus(hwnd_);
        }
        return true;
    }
    bool HasFocus() const override { return hwnd_ != nullptr && context_.focus == hwnd_; }

    Point ClientToScreen(Point point) const override {
        POINT p{ToScreen(point.x), ToScreen(point.y)};
        ::ClientToScreen(hwnd_, &p);
        return {ToDesign(p.x), ToDesign(p.y)};
    }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (message) {
            case WM_SETCURSOR:
                if (reinterpret_cast<HWND>(wParam) == hwnd_ && LOWORD(lParam) == HTCLIENT) {
                    ::SetCursor(PointerCursor(pointer_));
                    result = TRUE;
                    return true;
                }
                break;
            case WM_SETFOCUS:
                context_.focus = hwnd_;
                break;
            default:
                if (PassToChild(message, wParam, lParam, result)) {
                    return true;
                }
                break;
        }
        return HandleOwn(message, wParam, lParam, result);
    }

  protected:
    // The control's own messages, after the shared ones.
    virtual bool HandleOwn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
    // The control has a new size.
    virtual void Resized() {}

    HBRUSH BackBrush() {
        if (brush_ == nullptr) {
            brush_ = CreateSolidBrush(back_);
        }
        return brush_;
    }
    // The font set, or the desktop's.
    HFONT Font() {
        if (font_ == nullptr) {
            font_ = DesktopFont(fontScale_);
        }
        return font_;
    }
    void FillBack(HDC dc) {
        RECT all{};
        GetClientRect(hwnd_, &all);
        FillRect(dc, &all, BackBrush());
    }

    FormContext& context_;
    const int fontScale_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    Colour back_ = SystemWindowColour();
    Colour fore_ = SystemWindowTextColour();
    Pointer pointer_ = Pointer::Default;
    std::string toolTip_;
    HBRUSH brush_ = nullptr;
    HFONT font_ = nullptr;
};

}  // namespace platform::win32
