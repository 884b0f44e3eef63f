#include "platform/qt/qt_display.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform::qt {

std::optional<std::string> WindowPlatform(std::string& problem) {
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    if (asked != nullptr && std::string(asked) == "offscreen") {
        return "offscreen";
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        problem =
            "no X display: DISPLAY is not set (on a Wayland desktop the menu runs through "
            "XWayland)";
        return std::nullopt;
    }
    // Asked before Qt tries, which would abort the whole program with advice to reinstall.
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool usable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!usable) {
        problem = std::string("cannot open the X display \"") + display +
                  "\": no X server answers there, or it refused the connection";
        return std::nullopt;
    }
    return "xcb";
}

}  // namespace platform::qt
