/*
 * Defines the window's shared globals, and ResetWindowState, which restores the same start values.
 */
#include "window/window_state.h"

#include "window/main_form.h"

MainForm* Main = nullptr;

std::int16_t CurrentShape = 1;
std::int16_t ToggleSound = 0;
bool SkipPointerMove = false;
std::int16_t BlinkCounter = 0;

void ResetWindowState() {
    CurrentShape = 1;
    ToggleSound = 0;
    SkipPointerMove = false;
    BlinkCounter = 0;
}
