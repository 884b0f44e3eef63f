// The list box on Win32: a standard LISTBOX filled in the order it is given (never LBS_SORT,
// whose order follows the user's locale).
#pragma once
#include <string>
#include <vector>

#include "platform/win32/form/control.h"

namespace platform::win32 {

class WinListBox final : public ControlOn<ListBox> {
  public:
    WinListBox(FormContext& context, ChildWindow* container);

    void Clear() override;
    void Add(const std::string& text) override;
    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Item(int index) const override;
    int SelectedIndex() const override;
    void Select(int index) override;
    void SetOrder(TextOrder order) override { order_ = order; }
    void OnClick(ClickHandler handler) override { click_ = std::move(handler); }
    void OnKeyDown(KeyHandler handler) override { keyDown_ = std::move(handler); }

    HBRUSH Colours(HDC dc) override;
    void Notify(int code) override;

  protected:
    // Tab, Return and Escape go to the program; the list keeps the arrows and Space.
    bool HandleOwn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // A standard LISTBOX, filled with the entries and the selection it had while waiting.
    void MakeWindow(HWND parent, DWORD style, const RECT& bounds) override;

  private:
    // Raises Click when the selection moved to an entry.
    void SelectionMoved();

    std::vector<std::string> items_;  // the entries as shown, for the order and Item()
    int current_ = -1;                // the selected entry Click was last raised for
    int selected_ = -1;               // the selected entry while there is no window
    TextOrder order_ = nullptr;       // null: in the order added
    ClickHandler click_;
    KeyHandler keyDown_;
};

}  // namespace platform::win32
