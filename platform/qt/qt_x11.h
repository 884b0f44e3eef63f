// What Qt does not do for the window on X11.
#pragma once
#include <xcb/xcb.h>

#include <QRegion>
#include <QWidget>
#include <string>

namespace platform::qt {

// The atom of a name on an X connection, made when the server does not know it yet;
// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t Atom(xcb_connection_t* c, const char* name);

// A window's property of a type, its bytes, at most 64 KiB of them; empty when it is not
// there.
std::string PropertyBytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                          xcb_atom_t type);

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
