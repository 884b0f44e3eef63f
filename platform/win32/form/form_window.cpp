#include "platform/win32/form/form_window.h"

#include <utility>

#include "platform/common/display_scale.h"
#include "platform/win32/form/label.h"
#include "platform/win32/form/list_box.h"
#include "platform/win32/form/metrics.h"
#include "platform/win32/form/picture_box.h"
#include "platform/win32/form/pictures.h"
#include "platform/win32/form/region.h"
#include "platform/win32/form/tooltips.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Queued calls of the handlers that run once the event loop runs again.
constexpr UINT kActivated = WM_APP + 1;
constexpr UINT kShown = WM_APP + 2;
constexpr UINT kDisplayChanged = WM_APP + 3;

}  // namespace

WinForm::WinForm() {
    CreateWindowExW(WS_EX_TOOLWINDOW, kFormClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0,
                    nullptr, nullptr, GetModuleHandleW(nullptr), this);
    context_.form = hwnd_;
    // Drawn at the scale of the window's own screen, before anything is placed or drawn on it.
    SetDisplayScale(ScaleStepForDpi(WindowDpi(hwnd_)));
}

WinForm::~WinForm() {
    timers_.clear();
    if (hwnd_ != nullptr) {
        // The controls' windows go first, while their objects still take their messages.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ForgetAccessibleSide(hwnd_);
        DestroyWindow(hwnd_);
    }
    controls_.clear();
    if (context_.toolTips != nullptr) {
        DestroyWindow(context_.toolTips);
    }
    if (bigIcon_ != nullptr) {
        DestroyIcon(bigIcon_);
    }
    if (smallIcon_ != nullptr) {
        DestroyIcon(smallIcon_);
    }
}

template <class T>
T& WinForm::Keep(std::unique_ptr<T> control) {
    T& kept = *control;
    controls_.push_back(std::move(control));
    return kept;
}

PictureBox& WinForm::AddPictureBox(Control* container) {
    return Keep(std::make_unique<WinPictureBox>(context_, Container(container)));
}

ListBox& WinForm::AddListBox(Control* container) {
    return Keep(std::make_unique<WinListBox>(context_, Container(container)));
}

Label& WinForm::AddLabel(Control* container) {
    return Keep(std::make_unique<WinLabel>(context_, Container(container)));
}

Timer& WinForm::AddTimer() {
    timers_.push_back(std::make_unique<WinTimer>(hwnd_));
    return *timers_.back();
}

void WinForm::SetCaption(const std::string& caption) {
    SetWindowTextW(hwnd_, Widen(caption).c_str());
}

void WinForm::SetIcon(const std::string& pictureName) {
    // A tool window shows its icon nowhere until it is on the screen; setting it takes part of
    // start-up under Wine, so a form not shown yet takes it when it first shows.
    if (!shownOnce_) {
        iconName_ = pictureName;
        return;
    }
    HICON big = ProgramIcon(pictureName, GetSystemMetrics(SM_CXICON));
    HICON small = ProgramIcon(pictureName, GetSystemMetrics(SM_CXSMICON));
    if (big == nullptr || small == nullptr) {
        if (big != nullptr) {
            DestroyIcon(big);
        }
        if (small != nullptr) {
            DestroyIcon(small);
        }
        return;
    }
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (bigIcon_ != nullptr) {
        DestroyIcon(bigIcon_);
    }
    if (smallIcon_ != nullptr) {
        DestroyIcon(smallIcon_);
    }
    bigIcon_ = big;
    smallIcon_ = small;
}

void WinForm::Move(int left, int top) {
    SetWindowPos(hwnd_, nullptr, ToScreen(left), ToScreen(top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinForm::Resize(int width, int height) {
    SetWindowPos(hwnd_, nullptr, 0, 0, ToScreen(width > 0 ? width : 0),
                 ToScreen(height > 0 ? height : 0), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Point WinForm::Place() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return {ToDesign(r.left), ToDesign(r.top)};
}

// The window has no frame: the outer size is the client area's.
Size WinForm::OuterSize() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return {ToDesign(r.right - r.left), ToDesign(r.bottom - r.top)};
}

Point WinForm::ClientToScreen(Point point) const {
    POINT p{ToScreen(point.x), ToScreen(point.y)};
    ::ClientToScreen(hwnd_, &p);
    return {ToDesign(p.x), ToDesign(p.y)};
}

void WinForm::SetRegion(const std::vector<Rect>& rectangles) {
    region_ = rectangles;
    HRGN region = RegionFromRects(rectangles);
    // The window owns the region once it is set.
    if (region != nullptr && !SetWindowRgn(hwnd_, region, TRUE)) {
        DeleteObject(region);
    }
}

void WinForm::ClearRegion() {
    region_.clear();
    SetWindowRgn(hwnd_, nullptr, TRUE);
}

void WinForm::SetTopMost(bool topMost) {
    topMost_ = topMost;
    SetWindowPos(hwnd_, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void WinForm::Show() {
    // The controls first, while the form is still hidden.
    context_.waiting.Open();
    ShowWindow(hwnd_, SW_SHOW);
    // Asked while hidden, the place among the windows may not have been taken yet.
    SetWindowPos(hwnd_, topMost_ ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Shown means the program's active window, as a freshly shown form is.
    SetForegroundWindow(hwnd_);
}

void WinForm::Hide() {
    ShowWindow(hwnd_, SW_HIDE);
}

bool WinForm::Visible() const {
    return IsWindowVisible(hwnd_) != FALSE;
}

void WinForm::Repaint() {
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

ChildWindow* WinForm::Container(Control* container) {
    return dynamic_cast<ChildWindow*>(container);
}

void WinForm::Later(UINT message) {
    PostMessageW(hwnd_, message, 0, 0);
}

void WinForm::DisplayChanged(int percent, const RECT* suggested) {
    // The design's place and size, read at the old scale.
    const Point place = Place();
    const Size size = OuterSize();
    const bool rescaled = percent != DisplayScale();
    if (rescaled) {
        SetDisplayScale(percent);
        for (const auto& control : controls_) {
            control->Rescale();
        }
        for (const auto& control : controls_) {
            control->RedrawAtScale();
        }
    }
    // Where Windows suggests, else where it was; the same scale keeps its very pixels.
    if (suggested != nullptr || rescaled) {
        const int left = suggested != nullptr ? suggested->left : ToScreen(place.x);
        const int top = suggested != nullptr ? suggested->top : ToScreen(place.y);
        SetWindowPos(hwnd_, nullptr, left, top, ToScreen(size.width), ToScreen(size.height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Later(kDisplayChanged);
}

LRESULT CALLBACK WinForm::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form =
            static_cast<WinForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (form != nullptr) {
            form->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        }
    }
    auto* form = reinterpret_cast<WinForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return form != nullptr ? form->Handle(message, wParam, lParam)
                           : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT WinForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (PassToChild(message, wParam, lParam, result)) {
        return result;
    }
    switch (message) {
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) == hwnd_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(PointerCursor(pointer_));
                return TRUE;
            }
            break;
        case WM_GETOBJECT:
            if (AnswerGetObject(hwnd_, *this, wParam, lParam, result)) {
                return result;
            }
            break;
        case WM_TIMER:
            for (const auto& timer : timers_) {
                if (timer->Id() == wParam) {
                    timer->Wake();
                    return 0;
                }
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                // The focus control takes the keyboard again.
                if (context_.focus != nullptr && IsWindow(context_.focus)) {
                    ::SetFocus(context_.focus);
                }
                if (!activated_) {
                    activated_ = true;
                    Later(kActivated);
                }
                return 0;
            }
            break;
        case WM_SHOWWINDOW:
            if (wParam != FALSE && !shownOnce_) {
                shownOnce_ = true;
                Later(kShown);
            }
            break;
        case kShown:
            // On the screen once what waits to be drawn is drawn.
            RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            if (!iconName_.empty()) {
                SetIcon(std::exchange(iconName_, std::string()));
            }
            // The tooltips only now: they wait for the pointer to rest anyway, and the common
            // controls they need take long to load.
            if (context_.toolTips == nullptr) {
                context_.toolTips = CreateToolTips();
                for (const auto& control : controls_) {
                    control->RegisterToolTip();
                }
            }
            if (shown_) {
                ClickHandler handler = shown_;
                handler();
            }
            return 0;
        case kActivated:
            if (activate_) {
                ClickHandler handler = activate_;
                handler();
            }
            return 0;
        case WM_CLOSE:
            // Closing hides the window; the program decides what else it means.
            if (close_) {
                ClickHandler handler = close_;
                handler();
            }
            Hide();
            return 0;
        case WM_DPICHANGED:
            // Moved to a screen of another scale (or its scale changed): drawn again at it.
            DisplayChanged(ScaleStepForDpi(LOWORD(wParam)), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_DISPLAYCHANGE:
            // Another size of screen, and with it maybe another scale: docked again.
            DisplayChanged(ScaleStepForDpi(WindowDpi(hwnd_)), nullptr);
            break;
        case kDisplayChanged:
            if (displayChange_) {
                ClickHandler handler = displayChange_;
                handler();
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace platform::win32
