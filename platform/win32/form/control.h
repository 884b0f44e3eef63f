// What every control shares on Win32, over any window: place and size in the design's
// pixels, visibility, tooltip, pointer, colours, font and focus.
#pragma once
#include <optional>
#include <string>
#include <utility>

#include "platform/form.h"
#include "platform/win32/form/accessible.h"
#include "platform/win32/form/child_window.h"
#include "platform/win32/form/fonts.h"
#include "platform/win32/form/metrics.h"
#include "platform/win32/form/pictures.h"
#include "platform/win32/form/tooltips.h"

#include <windows.h>

namespace platform::win32 {

template <class Interface>
class ControlOn : public Interface, public ChildWindow, public AccessibleSide {
  public:
    // Every control draws at the screen's size: its fonts are drawn at the display scale.
    explicit ControlOn(FormContext& context) : context_(context) {}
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
        if (hwnd_ != nullptr) {
            MoveWindow(hwnd_, ToScreen(left_), ToScreen(top_), ToScreen(width_), ToScreen(height_),
                       TRUE);
        }
        Resized();
    }
    int Left() const override { return left_; }
    int Top() const override { return top_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void SetVisible(bool visible) override {
        visible_ = visible;
        if (waiting_) {
            if (visible && Siblings().Opened()) {
                Realize();
            }
            return;
        }
        if (visible) {
            // The waiting controls first, while this one is still hidden: no flicker.
            contained_.Open();
        }
        ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    }
    bool Visible() const override {
        if (waiting_) {
            return visible_;
        }
        return hwnd_ != nullptr && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    bool ShowsItself() const override { return Visible(); }
    void SetEnabled(bool enabled) override {
        enabled_ = enabled;
        if (hwnd_ != nullptr) {
            EnableWindow(hwnd_, enabled ? TRUE : FALSE);
        }
    }
    bool Enabled() const override {
        if (waiting_) {
            return enabled_;
        }
        return hwnd_ != nullptr && IsWindowEnabled(hwnd_) != FALSE;
    }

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
        Invalidate();
    }
    Colour BackColour() const override { return back_; }
    void SetForeColour(Colour colour) override {
        fore_ = colour;
        Invalidate();
    }
    Colour ForeColour() const override { return fore_; }
    void SetFont(const FontSpec& font) override {
        fontSpec_ = font;
        HFONT previous = font_;
        font_ = MappedFont(font);
        if (hwnd_ != nullptr) {
            SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
        }
        if (previous != nullptr) {
            DeleteObject(previous);
        }
    }

    bool SetFocus() override {
        Realize();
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
        // Where it would be: a waiting control takes its window for the answer.
        const_cast<ControlOn*>(this)->Realize();
        POINT p{ToScreen(point.x), ToScreen(point.y)};
        ::ClientToScreen(hwnd_, &p);
        return {ToDesign(p.x), ToDesign(p.y)};
    }

    // Answered by Windows' own object of the window with what the program told (accessible.cpp).
    void SetAccessible(const Accessible& accessible) override {
        const Accessible before = std::exchange(accessible_, accessible);
        if (hwnd_ == nullptr) {
            return;
        }
        if (before.name != accessible_.name) {
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
        }
        if (before.checked != accessible_.checked || before.available != accessible_.available) {
            NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
        }
    }
    Accessible GetAccessible() const override { return accessible_; }
    const Accessible& Told() const override { return accessible_; }

    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        switch (message) {
            case WM_GETOBJECT:
                if (AnswerGetObject(hwnd_, *this, wParam, lParam, result)) {
                    return true;
                }
                break;
            case kAccessiblePress:
                Press();
                result = 0;
                return true;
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

    void Realize() override {
        if (!waiting_) {
            return;
        }
        if (container_ != nullptr) {
            container_->Realize();
        }
        // The container's own realizing may have made this one's window already.
        if (!waiting_) {
            return;
        }
        waiting_ = false;
        const RECT bounds{ToScreen(left_), ToScreen(top_), ToScreen(left_) + ToScreen(width_),
                          ToScreen(top_) + ToScreen(height_)};
        MakeWindow(ParentWindow(), (visible_ ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED),
                   bounds);
        if (hwnd_ == nullptr) {
            return;
        }
        RegisterToolTip();
        if (visible_) {
            contained_.Open();
        }
    }
    void RegisterToolTip() override {
        if (hwnd_ != nullptr && !toolTip_.empty()) {
            SetToolTipText(context_.toolTips, context_.form, hwnd_, toolTip_);
        }
    }
    void Rescale() override {
        if (font_ != nullptr) {
            // The new font is the window's before the old one goes.
            HFONT previous = std::exchange(font_, fontSpec_ ? MappedFont(*fontSpec_) : nullptr);
            if (hwnd_ != nullptr) {
                SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
            }
            DeleteObject(previous);
        }
        if (hwnd_ != nullptr) {
            MoveWindow(hwnd_, ToScreen(left_), ToScreen(top_), ToScreen(width_), ToScreen(height_),
                       TRUE);
        }
    }

  protected:
    // The control in the container (none: the form itself): its window now if the container
    // has shown, else once it shows (see WaitingControls).
    void PlaceIn(ChildWindow* container) {
        container_ = container;
        waiting_ = true;
        if (Siblings().Opened()) {
            Realize();
        } else {
            Siblings().Add(*this);
        }
    }
    // The container's controls, this one among them.
    WaitingControls& Siblings() {
        return container_ != nullptr ? container_->Contained() : context_.waiting;
    }
    // Makes the window itself: one of the program's own class unless the control says otherwise.
    virtual void MakeWindow(HWND parent, DWORD style, const RECT& bounds) {
        CreateOwn(parent, style, bounds);
    }
    // The container's window; the form's when there is none.
    HWND ParentWindow() const {
        return container_ != nullptr && container_->Hwnd() != nullptr ? container_->Hwnd()
                                                                      : context_.form;
    }
    // Drawn again when next painted; a control without a window yet has nothing to redraw.
    void Invalidate(BOOL erase = TRUE) {
        if (hwnd_ != nullptr) {
            InvalidateRect(hwnd_, nullptr, erase);
        }
    }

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
            font_ = DesktopFont();
        }
        return font_;
    }
    void FillBack(HDC dc) {
        RECT all{};
        GetClientRect(hwnd_, &all);
        FillRect(dc, &all, BackBrush());
    }

    FormContext& context_;
    ChildWindow* container_ = nullptr;
    bool waiting_ = false;  // no window yet: the state below is all there is
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    Colour back_ = SystemWindowColour();
    Colour fore_ = SystemWindowTextColour();
    Pointer pointer_ = Pointer::Default;
    std::string toolTip_;
    HBRUSH brush_ = nullptr;
    HFONT font_ = nullptr;
    std::optional<FontSpec> fontSpec_;  // the font set; none: the desktop's
    Accessible accessible_;
};

}  // namespace platform::win32
