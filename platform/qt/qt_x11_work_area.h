// The primary screen's work area on X worked out from the docks' struts, and the watch that
// tells when it changes: Qt reads only _NET_WORKAREA, which some window managers (i3) do not
// publish and which on a desktop of several screens spans all of them.
#pragma once
#include <functional>
#include <optional>

#include <QObject>

#include "platform/form.h"

namespace platform::qt {

// The primary screen's geometry less what the mapped windows' _NET_WM_STRUT_PARTIAL (or
// _NET_WM_STRUT) reserve across it, in Qt's pixels; none when the window is not on X.
std::optional<Rect> X11StrutWorkArea();

// Calls `changed` (on the event loop, a burst of changes once) whenever the work area may have
// moved: a dock mapped, unmapped or its strut rewritten, _NET_WORKAREA changed, a screen
// added, removed, resized or made primary. Lives as long as `owner`.
void WatchWorkArea(QObject* owner, std::function<void()> changed);

// The X window manager belongs to a Wayland compositor that places X windows itself, where
// it likes, whatever place they ask for (wlroots' compositors: sway, Hyprland; weston). Only
// a window that bypasses it stands where it asks there.
bool WindowManagerPlacesWindows();

}  // namespace platform::qt
