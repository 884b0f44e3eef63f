/*
 * Talks to the X server directly through XCB, for what Qt leaves undone. Each request is followed
 * at once by a wait for its reply, and every reply the library allocates is released with free.
 */
#include "platform/qt/qt_x11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform::qt {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // The request is sent and its reply awaited in one step, so each call costs one round trip to
    // the server.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::string PropertyBytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                          xcb_atom_t type) {
    std::string bytes;
    // The length argument counts 32-bit units, so 1 << 14 of them is the 64 KiB limit; a longer
    // value comes back cut there.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1 << 14), nullptr);
    if (reply != nullptr) {
        bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return bytes;
}

void SkipTaskbar(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_connection_t* c = x11->connection();
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip[2] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Without all three atoms there is nothing meaningful to write or send.
    if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE) {
        return;
    }
    // The state list already on the window is read back and only the missing skip atoms are
    // appended, so replace mode keeps the earlier states.
    if (!window->isVisible()) {
        // Qt keeps the states it does not manage itself when it maps the window.
        std::vector<xcb_atom_t> atoms;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
        if (reply != nullptr) {
            if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
                const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                // The value length is in bytes, so dividing by 4 counts the 32-bit atoms.
                atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
            }
            std::free(reply);
        }
        for (xcb_atom_t a : skip) {
            bool present = false;
            for (xcb_atom_t b : atoms) {
                present = present || a == b;
            }
            if (!present) {
                atoms.push_back(a);
            }
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    } else {
        // A mapped window's state belongs to the window manager, so the change is sent as a
        // _NET_WM_STATE client message to the first screen's root.
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (screen == nullptr) {
            return;
        }
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = 1;  // add
        event.data.data32[1] = skip[0];
        event.data.data32[2] = skip[1];
        event.data.data32[3] = 1;  // from a normal application
        // The substructure masks make the window manager on the root the receiver of the message.
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    // Sends the buffered requests now rather than at Qt's next flush.
    xcb_flush(c);
}

}  // namespace platform::qt
