// The state of the window's opening, closing and blinking; lives for the whole run.
#pragma once
#include <cstdint>

// 0: the closed shape picShape(0) is shown; 1: the open panel picShape(1).
extern std::int16_t CurrentShape;
// The sound the next toggle plays, 0 for none; every toggle sets it to 3 when it ends.
extern std::int16_t ToggleSound;
// When true, the next DockWindow leaves the pointer and the focus alone and clears it.
extern bool SkipPointerMove;
// The timer's counter: 0, 10, ... 990, then 0 again.
extern std::int16_t BlinkCounter;

// Back to the values before start-up.
void ResetWindowState();
