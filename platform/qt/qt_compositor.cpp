/*
 * Answers two questions about X compositing through Qt's native X11 interface: whether a
 * compositor draws the screen, and asking it to cast no shadow. Both return early off the xcb
 * platform or without a native connection. CompositorRuns asks through the Xlib display, and
 * AskForNoShadow through the xcb connection.
 */
#include "platform/qt/qt_compositor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_x11.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xlib.h>

namespace platform::qt {

bool CompositorRuns() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return false;
    }
    // XWayland names its outputs XWAYLAND<n>; newer ones also have an extension of that name.
    const QScreen* screen = QGuiApplication::primaryScreen();
    int opcode = 0, event = 0, error = 0;
    if ((screen != nullptr && screen->name().startsWith(QLatin1String("XWAYLAND"))) ||
        XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) {
        return true;
    }
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const ::Atom atom = XInternAtom(display, selection.c_str(), False);
    // An atom of 0, or a selection with no owner, means no compositing manager claims this screen.
    return atom != 0 && XGetSelectionOwner(display, atom) != 0;
}

void AskForNoShadow(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr) {
        return;
    }
    const xcb_atom_t atom = Atom(c, "_COMPTON_SHADOW");
    if (atom == XCB_ATOM_NONE) {
        return;
    }
    const std::uint32_t none = 0;
    xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    // Up to the root: the window, then the frames around it.
    for (int depth = 0; depth < 8 && id != XCB_WINDOW_NONE; ++depth) {
        // The walk stops after eight windows, on a failed reply, or on reaching the root, which is
        // never marked.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
        if (tree == nullptr) {
            break;
        }
        const xcb_window_t root = tree->root, parent = tree->parent;
        std::free(tree);
        if (id == root) {
            break;
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL, 32, 1, &none);
        id = parent;
    }
    // The flush makes the property changes reach the server now rather than with Qt's next
    // request.
    xcb_flush(c);
}

}  // namespace platform::qt
