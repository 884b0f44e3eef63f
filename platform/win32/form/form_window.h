// The form on Win32: one WS_POPUP tool window (never in the task bar), shaped by a window
// region, holding the controls.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/win32/form/accessible.h"
#include "platform/win32/form/child_window.h"
#include "platform/win32/form/timer.h"

#include <windows.h>

namespace platform::win32 {

class WinForm final : public Form, public AccessibleSide {
  public:
    WinForm();
    ~WinForm() override;
    WinForm(const WinForm&) = delete;
    WinForm& operator=(const WinForm&) = delete;

    PictureBox& AddPictureBox(Control* container) override;
    ListBox& AddListBox(Control* container) override;
    Label& AddLabel(Control* container) override;
    Timer& AddTimer() override;

    void SetCaption(const std::string& caption) override;
    void SetAccessibleName(const std::string& name) override { told_.name = name; }
    const Accessible& Told() const override { return told_; }
    void SetIcon(const std::string& pictureName) override;
    void SetPointer(Pointer pointer) override {
        pointer_ = pointer;
        ShowPointerIfOver(hwnd_, pointer);
    }

    void Move(int left, int top) override;
    void Resize(int width, int height) override;
    Point Place() const override;
    Size OuterSize() const override;
    Size InnerSize() const override { return OuterSize(); }
    Point ClientToScreen(Point point) const override;

    void SetRegion(const std::vector<Rect>& rectangles) override;
    void ClearRegion() override;
    std::vector<Rect> Region() const override { return region_; }

    void SetTopMost(bool topMost) override;
    bool TopMost() const override { return topMost_; }

    void Show() override;
    void Hide() override;
    bool Visible() const override;
    void Repaint() override;
    void OnActivate(ClickHandler handler) override { activate_ = std::move(handler); }
    void OnFirstShown(ClickHandler handler) override { shown_ = std::move(handler); }
    void OnClose(ClickHandler handler) override { close_ = std::move(handler); }
    void OnDisplayChange(ClickHandler handler) override { displayChange_ = std::move(handler); }
    std::uint64_t NativeId() const override { return reinterpret_cast<std::uintptr_t>(hwnd_); }

    // The form window's messages.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    static ChildWindow* Container(Control* container);
    template <class T>
    T& Keep(std::unique_ptr<T> control);
    // Raises the handler once the event loop runs again, as a queued call.
    void Later(UINT message);
    // The window's screen changed: drawn at the scale given, placed at the rectangle Windows
    // suggests (none: where it is), the program told to draw, cut and dock it again.
    void DisplayChanged(int percent, const RECT* suggested);

    HWND hwnd_ = nullptr;
    FormContext context_;
    std::vector<std::unique_ptr<ChildWindow>> controls_;
    std::vector<std::unique_ptr<WinTimer>> timers_;
    std::vector<Rect> region_;
    HICON bigIcon_ = nullptr, smallIcon_ = nullptr;
    std::string iconName_;  // set before the form first showed
    Pointer pointer_ = Pointer::Default;
    bool topMost_ = false;
    bool shownOnce_ = false;
    bool activated_ = false;
    ClickHandler activate_, shown_, close_, displayChange_;
    Accessible told_;  // the window's name for a screen reader
};

}  // namespace platform::win32
