// The label on Win32: a window of the program's own class that draws its text centred and
// wrapped, in its colours.
#pragma once
#include <string>

#include "platform/win32/form/control.h"

namespace platform::win32 {

class WinLabel final : public ControlOn<Label> {
  public:
    WinLabel(FormContext& context, ChildWindow* container);

    void SetText(const std::string& text) override;
    void Repaint() override;
    std::string Text() const override { return text_; }

  protected:
    bool HandleOwn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    std::string text_;
};

}  // namespace platform::win32
