// The window used with the keyboard alone: on the closed emblem Return or Space opens the
// panel; on the open panel Tab and the arrow keys move the focus through its controls in
// reading order, Return or Space press the focused control as its click does, and Escape
// closes the panel with the focus back on the emblem.
#pragma once

struct MainForm;
namespace platform {
class Control;
}

// A key (platform/form.h's numbers) pressed while the control has the focus.
void KeyDownOn(platform::Control& control, int key, int shift);

// Attaches KeyDownOn to the shapes and to every control of the panel.
void WireKeyboardHandlers(MainForm& form);
