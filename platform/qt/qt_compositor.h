// Whether a compositor draws the X screen. A compositor may draw a shaped window's whole
// rectangle (XWayland's do, ignoring the shape) or a shadow of it; the window then makes the
// pixels outside its outline transparent itself (qt_see_through.h).
#pragma once

class QWidget;

namespace platform::qt {

// True on X when the screen's compositing manager selection (_NET_WM_CM_S<screen>) has an
// owner, and always on XWayland, whose compositor draws each window as its rectangle of
// pixels. False on other platforms and when the display cannot be asked.
bool CompositorRuns();

// Asks the compositor to cast no shadow from the window (_COMPTON_SHADOW = 0, which picom
// reads): its shadow is that of the window's whole rectangle, a dark box around the outline.
// The hint goes on the window and on any frame a window manager has put around it, where
// picom looks for it; ask again once the window is mapped.
void AskForNoShadow(QWidget* window);

}  // namespace platform::qt
