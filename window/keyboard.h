// The keyboard on the window: the order in which Tab and the arrow keys move the focus through
// the open panel, and the mark that shows which control has the focus once a key was used.
#pragma once
#include <vector>

#include "platform/form.h"

// The places' indexes in reading order: top to bottom, then left to right (equal places keep
// the order they came in).
std::vector<int> ReadingOrder(const std::vector<platform::Rect>& places);

// Where a key moves the focus along an order of `count` controls from the position `at`
// (-1: none of them has it): Tab, Right and Down forward, Shift+Tab, Left and Up back, around
// from either end. -1 for any other key, or when there is nothing to move to.
int MoveAlong(int count, int at, int key, int shift);

// The open panel's controls that take the focus, in reading order: the buttons, banners,
// configuration buttons and the language list that are shown and enabled, and the update
// button while an update waits. Empty while the window does not exist.
std::vector<platform::Control*> PanelFocusOrder();

// The mark in the panel's own colours: its gold highlight inside a line of its olive shadow,
// which shows on every face and caption of every skin.
platform::FocusMark PanelFocusMark();

// Marks the picture box (null: none) as the focus of the keyboard; every other mark goes.
void MarkFocus(const platform::PictureBox* control);
// No control shows the mark (the pointer took the focus, or the panel opens or closes).
void ClearFocusMark();
