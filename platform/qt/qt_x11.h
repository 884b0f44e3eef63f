// What Qt does not do for the window on X11.
#pragma once
#include <QRegion>
#include <QWidget>

namespace platform::qt {

// Keeps the window out of the task bar and the pager (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER). Before the window is mapped the state is written as a property,
// afterwards asked of the window manager. Does nothing on other platforms.
void SkipTaskbar(QWidget* window);

// Sets the outline of a native X window to the region, in the screen's own pixels, as the
// X server takes it: Qt would scale a region given in its units by the window's scale factor
// and round every rectangle apart, which at a fractional factor leaves gaps and overlaps. An
// empty region removes the outline. False when the window is not on X or not created.
bool SetScreenOutline(QWidget* window, const QRegion& region);

}  // namespace platform::qt
