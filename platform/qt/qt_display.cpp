#include "platform/qt/qt_display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

int ResourceDpi() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return 0;
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    int dpi = 0;
    const xcb_screen_t* screen = xcb_connection_has_error(connection) == 0
                                     ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data
                                     : nullptr;
    if (screen != nullptr) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER,
                             XCB_ATOM_STRING, 0, 1 << 16),
            nullptr);
        if (reply != nullptr) {
            const std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                                   static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
            // One resource a line: "Xft.dpi:\t120", the value possibly fractional.
            std::size_t at = 0;
            while (at < text.size()) {
                std::size_t end = text.find('\n', at);
                end = end == std::string::npos ? text.size() : end;
                const std::string line = text.substr(at, end - at);
                at = end + 1;
                if (line.rfind("Xft.dpi:", 0) == 0) {
                    const double value = std::atof(line.c_str() + std::strlen("Xft.dpi:"));
                    dpi = value > 0 && value < 10000 ? static_cast<int>(value + 0.5) : 0;
                }
            }
        }
    }
    xcb_disconnect(connection);
    return dpi;
}

}  // namespace platform::qt
