/*
 * Binds the program's control objects (ChildWindow) to Win32 windows through a window property,
 * either for windows of the program's own control class or by subclassing standard-class windows,
 * and gives ChildWindow::Handle the first turn at their messages before the default or standard
 * procedure. Attach stores the property, and Detach removes it together with the accessible side,
 * on WM_NCDESTROY or in the destructor, so no later message reaches the object. A parent form
 * passes its children's colour and command notifications on through PassToChild. The rest
 * registers the form and control classes and turns mouse and key message parameters into the
 * program's shift, button and position values.
 */
#include "platform/win32/form/child_window.h"

#include "platform/win32/form/accessible.h"
#include "platform/win32/form/metrics.h"
#include "platform/win32/form/pictures.h"

namespace platform::win32 {
namespace {

// Class and property share one text; Windows keeps class names and property names apart, so they
// do not clash.
constexpr const wchar_t* kControlClass = L"VelorinMenuControl";
constexpr const wchar_t* kOwnerProperty = L"VelorinMenuControl";

ChildWindow* OwnerOf(HWND hwnd) {
    return static_cast<ChildWindow*>(GetPropW(hwnd, kOwnerProperty));
}

}  // namespace

LRESULT CALLBACK OwnControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries CreateOwn's `this` as the create parameter; attaching here lets Handle
    // see this message and all later ones.
    if (message == WM_NCCREATE) {
        auto* owner =
            static_cast<ChildWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        owner->Attach(hwnd);
    }
    ChildWindow* owner = OwnerOf(hwnd);
    LRESULT result = 0;
    if (owner != nullptr && owner->Handle(message, wParam, lParam, result)) {
        return result;
    }
    // Detached after Handle's turn, so the owner still sees its window's last message.
    if (message == WM_NCDESTROY && owner != nullptr) {
        owner->Detach();
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK StandardControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ChildWindow* owner = OwnerOf(hwnd);
    if (owner == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Kept in a local so the standard procedure can still be called after Detach below.
    const WNDPROC standard = owner->standardProc_;
    LRESULT result = 0;
    if (owner->Handle(message, wParam, lParam, result)) {
        return result;
    }
    if (message == WM_NCDESTROY) {
        // Puts the standard procedure back before the property goes, so any later message skips
        // this procedure.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(standard));
        owner->Detach();
    }
    return CallWindowProcW(standard, hwnd, message, wParam, lParam);
}

ChildWindow::~ChildWindow() {
    // The form destroys its windows before their controls; a control going alone first cuts
    // its window loose, whose messages would reach a half-destroyed object.
    if (hwnd_ != nullptr) {
        // Copied because Detach clears hwnd_ before DestroyWindow; with the property gone, the
        // destroy messages reach only the default or standard procedure.
        HWND hwnd = hwnd_;
        if (standardProc_ != nullptr) {
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(standardProc_));
        }
        Detach();
        DestroyWindow(hwnd);
    }
}

// The window is attached from within CreateWindowExW, at WM_NCCREATE; when creation fails hwnd_ is
// left as it was.
void ChildWindow::CreateOwn(HWND parent, DWORD style, const RECT& bounds) {
    CreateWindowExW(0, kControlClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | style,
                    bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                    parent, nullptr, GetModuleHandleW(nullptr), this);
}

// Runs once; swapping the list out leaves controls_ empty, and a control not showing itself is
// dropped here and realised when it is shown.
void WaitingControls::Open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    // The hidden ones get theirs when shown, now that the container has opened.
    std::vector<ChildWindow*> controls;
    controls.swap(controls_);
    for (ChildWindow* control : controls) {
        if (control->ShowsItself()) {
            control->Realize();
        }
    }
}

void ChildWindow::CreateStandard(const wchar_t* className, DWORD style, HWND parent,
                                 const RECT& bounds) {
    HWND hwnd = CreateWindowExW(0, className, L"", WS_CHILD | WS_CLIPSIBLINGS | style, bounds.left,
                                bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                                parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd != nullptr) {
        // Subclassed by user32 alone: the common controls load only once the form has shown.
        Attach(hwnd);
        // SetWindowLongPtrW returns the previous procedure, kept for StandardControlProc to call
        // and for putting back later; the property is set first so it exists for the first
        // subclassed message.
        standardProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StandardControlProc)));
    }
}

void ChildWindow::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    SetPropW(hwnd, kOwnerProperty, this);
}

void ChildWindow::Detach() {
    RemovePropW(hwnd_, kOwnerProperty);
    ForgetAccessibleSide(hwnd_);
    hwnd_ = nullptr;
}

// Called by a parent for its children: the colour messages carry the child in lParam and the DC in
// wParam, and a null brush leaves the colours to Windows. WM_COMMAND from a control (nonzero
// lParam) passes its notification code; commands with lParam 0 are not taken.
bool PassToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            ChildWindow* child = OwnerOf(reinterpret_cast<HWND>(lParam));
            HBRUSH brush =
                child != nullptr ? child->Colours(reinterpret_cast<HDC>(wParam)) : nullptr;
            if (brush == nullptr) {
                return false;
            }
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        case WM_COMMAND: {
            ChildWindow* child = lParam != 0 ? OwnerOf(reinterpret_cast<HWND>(lParam)) : nullptr;
            if (child == nullptr) {
                return false;
            }
            child->Notify(HIWORD(wParam));
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

bool RegisterFormClasses(WNDPROC formProc) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = formProc;
    form.hInstance = GetModuleHandleW(nullptr);
    form.lpszClassName = kFormClass;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The form's own background where no control covers it, as dialogs have it.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    // The control class keeps the form's instance and cursor but paints no background of its own.
    WNDCLASSEXW control = form;
    control.lpfnWndProc = OwnControlProc;
    control.lpszClassName = kControlClass;
    control.hbrBackground = nullptr;
    // A double-click's second press comes as a double-click, not as another press.
    control.style = CS_DBLCLKS;
    // Registered once a process: a second application object finds them there.
    const bool formDone =
        RegisterClassExW(&form) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    const bool controlDone =
        RegisterClassExW(&control) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return formDone && controlDone;
}

void ShowPointerIfOver(HWND window, Pointer pointer) {
    POINT p{};
    if (window != nullptr && GetCursorPos(&p) && WindowFromPoint(p) == window) {
        SetCursor(PointerCursor(pointer));
    }
}

// Bit 1 is Shift, 2 Control, 4 Alt; Alt is not among the mouse message's flags, so it comes from
// the keyboard state. Ctrl with Alt held gives 6.
int ShiftState(WPARAM wParam) {
    return ((wParam & MK_SHIFT) != 0 ? 1 : 0) | ((wParam & MK_CONTROL) != 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

int KeyShiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

// Only Tab, Return, Escape, Space and the range KeyLeft to KeyDown reach the handler, and only
// when one is set; false lets the key go on to the default handling.
bool RaiseKeyDown(WPARAM key, const KeyHandler& handler) {
    const int number = static_cast<int>(key);
    const bool known = number == KeyTab || number == KeyReturn || number == KeyEscape ||
                       number == KeySpace || (number >= KeyLeft && number <= KeyDown);
    if (!known || !handler) {
        return false;
    }
    // A copy: the handler may replace the control's handlers.
    KeyHandler raise = handler;
    raise(number, KeyShiftState());
    return true;
}

int ButtonState(WPARAM wParam) {
    return ((wParam & MK_LBUTTON) != 0 ? LeftButton : 0) |
           ((wParam & MK_RBUTTON) != 0 ? RightButton : 0) |
           ((wParam & MK_MBUTTON) != 0 ? MiddleButton : 0);
}

Point DesignPoint(LPARAM lParam) {
    // Signed: a captured pointer left or above the window has negative coordinates.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    // Both axes go through ToDesign to become the program's design units.
    return {ToDesign(x), ToDesign(y)};
}

}  // namespace platform::win32
