// Opening, closing and placing the window, and the timer's blinking of the update button.
#pragma once
#include <cstdint>

#include "misc/docking_place.h"
#include "platform/form.h"

// Where a shape of the given size in pixels is docked at a place on a work area given in
// pixels (the primary screen's, which need not start at the desktop's origin): the window's
// top-left corner in twips (may have a fraction), every place measured from the work area's
// own edges, which are rounded to whole twips first, a half to the even neighbour.
struct TwipPoint {
    double x = 0;
    double y = 0;
};
TwipPoint DockPlaceInTwips(DockingPlace place, const platform::Rect& workArea, int widthPixels,
                           int heightPixels, double twipsPerPixelX, double twipsPerPixelY);

// The same corner in pixels, each coordinate rounded a half to the even neighbour. The place
// is worked out in twips even so: the margin is 150 twips and the edges are whole twips, which
// at other than 15 twips a pixel are not whole pixels, and the window must land on the same
// pixel it always has.
platform::Point DockPlace(DockingPlace place, const platform::Rect& workArea, int widthPixels,
                          int heightPixels, double twipsPerPixelX, double twipsPerPixelY);

// MouseDown of picShape: a left press toggles; another button on the open panel shows the
// next skin; another button on the closed shape does nothing. Only the button is used.
void ShapeMouseDown(int index, int button, int shift, int x, int y);

// What a left press on the shape does: open the closed emblem or close the open panel. The
// closed emblem takes the focus once shown.
void ToggleShape();

// Moves the window to its docking place and, unless SkipPointerMove (which it clears), puts
// the pointer on the emblem and gives the shape the focus.
void DockWindow();

// The window's screen changed its scale or size: the outline cut again from the shape as it is
// now shown, and the window docked again, the pointer left where the user has it.
void RedockAfterDisplayChange();

// One tick of the 10 ms timer Tim.
void TimerTick();

// How many ticks from now the next one comes at which the update button may change colour
// (BlinkCounter reaching a multiple of 250); the ticks before it only count, so the timer
// need not wake for them. 0 while no update is listed: no tick changes anything then.
int TicksToBlinkMoment();

// Sets UpdateAvailable after start-up, when the update list arrives: the sleeping timer first
// counts the ticks it slept through, so the button blinks on the rhythm it would have had.
void SetUpdateAvailable(bool available);
