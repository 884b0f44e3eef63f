// Where the window can be shown: an X display (X11 itself, or XWayland on a Wayland desktop),
// or the offscreen platform that the form tests ask for.
#pragma once
#include <optional>
#include <string>

namespace platform::qt {

// Qt's platform for the window: "xcb" whenever DISPLAY names an X server that answers, even
// in a session that exports QT_QPA_PLATFORM=wayland (a Wayland window can neither place
// itself, move the pointer nor leave the task bar); "offscreen" when that is asked for. None
// when no display can be used: `problem` then says what is missing, in one line.
std::optional<std::string> WindowPlatform(std::string& problem);

// The screen's dots per inch as the session sets them for X programs, XWayland's included:
// the Xft.dpi resource, which desktops set to their scale, else the Xft/DPI of the session's
// XSETTINGS; 0 when neither is set or readable.
int SessionDpi();

}  // namespace platform::qt
