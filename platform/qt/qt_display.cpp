/*
 * Probes the X server directly through xcb, apart from Qt. WindowPlatform picks Qt's platform by
 * opening and closing a test connection. SessionDpi opens its own connection to read the first
 * screen's resource database and, failing that, the XSETTINGS owner's property. Every connection
 * here is closed before returning, so none is shared with the one Qt opens later.
 */
#include "platform/qt/qt_display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qt/qt_x11.h"
#include "platform/qt/qt_xsettings.h"

namespace platform::qt {

std::optional<std::string> WindowPlatform(std::string& problem) {
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    // Only the exact value offscreen passes through; any other requested platform gives way to xcb
    // once a display answers.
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
    // xcb_connect returns a connection object even when it fails, so the error check decides, and
    // disconnect is called in both cases.
    const bool usable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!usable) {
        problem = std::string("cannot open the X display \"") + display +
                  "\": no X server answers there, or it refused the connection";
        return std::nullopt;
    }
    return "xcb";
}

namespace {

// The Xft.dpi resource: one resource a line, "Xft.dpi:\t120", the value possibly fractional.
int ResourceDpi(xcb_connection_t* connection, const xcb_screen_t& screen) {
    const std::string text =
        PropertyBytes(connection, screen.root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    int dpi = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        const std::string line = text.substr(at, end - at);
        // Stepping past the newline here lets the last line, with or without one, end the loop.
        at = end + 1;
        if (line.rfind("Xft.dpi:", 0) == 0) {
            const double value = std::atof(line.c_str() + std::strlen("Xft.dpi:"));
            // The last Xft.dpi line wins, rounded to nearest, so 143.6 gives 144; a value outside
            // 0 to 10000, or text atof cannot read, gives 0.
            dpi = value > 0 && value < 10000 ? static_cast<int>(value + 0.5) : 0;
        }
    }
    return dpi;
}

// The session's XSETTINGS (screen 0's): what a settings daemon publishes, XWayland's too.
int SettingsDpi(xcb_connection_t* connection) {
    const xcb_atom_t selection = Atom(connection, "_XSETTINGS_S0");
    const xcb_atom_t settings = Atom(connection, "_XSETTINGS_SETTINGS");
    if (selection == XCB_ATOM_NONE || settings == XCB_ATOM_NONE) {
        return 0;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    // A missing reply counts as no owner.
    const xcb_window_t window = owner != nullptr ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(owner);
    if (window == XCB_WINDOW_NONE) {
        return 0;
    }
    const std::string bytes = PropertyBytes(connection, window, settings, settings);
    return XSettingsDpi(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int SessionDpi() {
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
        dpi = ResourceDpi(connection, *screen);
        // XSETTINGS is asked only when the resource gives no usable dpi.
        if (dpi == 0) {
            dpi = SettingsDpi(connection);
        }
    }
    xcb_disconnect(connection);
    return dpi;
}

}  // namespace platform::qt
