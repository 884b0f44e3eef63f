// The window side of every control: its HWND, the window class of the program's own controls
// and how a container passes its children's colour and notification messages on to them.
#pragma once
#include "platform/form.h"

#include <windows.h>

namespace platform::win32 {

// What a form's controls share: the form's window, its tooltips and which control has the
// focus (kept here: Windows reports no focus while another program is active).
struct FormContext {
    HWND form = nullptr;
    HWND toolTips = nullptr;
    HWND focus = nullptr;
};

class ChildWindow {
  public:
    virtual ~ChildWindow();
    HWND Hwnd() const { return hwnd_; }

    // A message of the control's own window; true when handled, with its result.
    virtual bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
    // A standard control's colours (WM_CTLCOLOR...): sets the DC's and gives the back brush.
    virtual HBRUSH Colours(HDC) { return nullptr; }
    // A standard control's notification (WM_COMMAND).
    virtual void Notify(int) {}

    // Makes the control's window: one of the program's own class, or a standard control whose
    // messages reach Handle first. It shows with its parent until hidden itself.
    void CreateOwn(HWND parent);
    void CreateStandard(const wchar_t* className, DWORD style, HWND parent);

  private:
    friend LRESULT CALLBACK OwnControlProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK StandardControlProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void Attach(HWND hwnd);
    void Detach();

  protected:
    HWND hwnd_ = nullptr;
};

// Passes the colour and notification messages a container gets from its standard-control
// children on to them; true when the message was one of those.
bool PassToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Registers the window classes of the form and of the program's own controls; false when
// Windows refuses them.
bool RegisterFormClasses(WNDPROC formProc);
inline constexpr const wchar_t* kFormClass = L"VelorinMenuForm";

// Shows the pointer at once when the mouse is over the window: Windows asks for it only when
// the mouse moves, and a launch's hourglass must show while the mouse rests on the button.
void ShowPointerIfOver(HWND window, Pointer pointer);

// Mouse messages as the form's handlers take them, in the design's pixels.
int ShiftState(WPARAM wParam);
int ButtonState(WPARAM wParam);
Point DesignPoint(LPARAM lParam);

}  // namespace platform::win32
