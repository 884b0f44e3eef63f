// The window Main: every control of its design, with its events wired to the handlers.
#pragma once
#include <memory>

#include "catalogue/program_buttons.h"
#include "platform/form.h"
#include "window/main_form.h"

// Owns the window; while it lives, Main points at its controls and the program buttons are
// attached for detection.
class MainWindow {
  public:
    explicit MainWindow(platform::FormApplication& application);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    platform::Form& Window() { return *form_; }
    MainForm& Controls() { return controls_; }

  private:
    std::unique_ptr<platform::Form> form_;
    MainForm controls_;
    std::unique_ptr<ProgramButtons> programButtons_;
};

// The design's font of the printed captions, "MS Sans Serif" at 9.75 points.
extern const platform::FontSpec CaptionFont;
