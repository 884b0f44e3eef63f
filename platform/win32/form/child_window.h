// The window side of every control: its HWND, the window class of the program's own controls
// and how a container passes its children's colour and notification messages on to them.
#pragma once
#include <vector>

#include "platform/form.h"

#include <windows.h>

namespace platform::win32 {

class ChildWindow;

// The controls of a container (the form, or a control): each gets its window when the
// container first shows, or when it is itself shown after that. The closed window's panel
// holds most controls, and the hidden picture holders and sorting list never show, so
// start-up makes few windows, and never a standard control's, which would load the common
// controls before the form shows.
class WaitingControls {
  public:
    bool Opened() const { return opened_; }
    void Add(ChildWindow& control) { controls_.push_back(&control); }
    // The container shows: the waiting controls that show themselves get their windows.
    void Open();

  private:
    std::vector<ChildWindow*> controls_;  // in the order they were added
    bool opened_ = false;
};

// What a form's controls share: the form's window, its tooltips and which control has the
// focus (kept here: Windows reports no focus while another program is active).
struct FormContext {
    HWND form = nullptr;
    HWND toolTips = nullptr;  // made when the form first shows
    HWND focus = nullptr;
    WaitingControls waiting;  // the form's own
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

    // Makes the control's window now if it has none yet (see WaitingControls).
    virtual void Realize() = 0;
    // Whether the control shows itself (its container may still be hidden).
    virtual bool ShowsItself() const = 0;
    // The controls put in this one.
    WaitingControls& Contained() { return contained_; }
    // Hands the control's tooltip to the form's tooltip window, now that there is one.
    virtual void RegisterToolTip() {}
    // The display scale changed: the window placed and the font made again at it, and what
    // the control shows made again at it (in two rounds over the form's controls, so that
    // every picture a drawing copies from is the new scale's first).
    virtual void Rescale() {}
    virtual void RedrawAtScale() {}

    // Makes the control's window, in the style (WS_VISIBLE and WS_DISABLED among it) and the
    // bounds given: one of the program's own class, or a standard control whose messages reach
    // Handle first.
    void CreateOwn(HWND parent, DWORD style, const RECT& bounds);
    void CreateStandard(const wchar_t* className, DWORD style, HWND parent, const RECT& bounds);

  private:
    friend LRESULT CALLBACK OwnControlProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK StandardControlProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND hwnd);
    void Detach();
    WNDPROC standardProc_ = nullptr;  // a standard control's own, which it passes messages on to

  protected:
    HWND hwnd_ = nullptr;

    WaitingControls contained_;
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
// The shift state (1 shift, 2 control, 4 alt) as a key message finds it.
int KeyShiftState();
// Raises the handler for a key message's key when it is one of the form's keys (platform/
// form.h numbers them as Windows does); false for any other key.
bool RaiseKeyDown(WPARAM key, const KeyHandler& handler);
int ButtonState(WPARAM wParam);
Point DesignPoint(LPARAM lParam);

}  // namespace platform::win32
