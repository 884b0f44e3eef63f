// A label that long operations (downloads, digests) write their progress into: the form's
// label is one. The window attaches its label; while nothing is attached no progress is shown.
#pragma once
#include <string>

namespace platform {

class ProgressLabel {
  public:
    virtual ~ProgressLabel() = default;
    virtual void SetText(const std::string& text) = 0;
    // Repaints the label at once, even while the window's events wait.
    virtual void Repaint() = 0;
};

}  // namespace platform
