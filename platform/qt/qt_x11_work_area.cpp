/*
 * Works out the primary screen's work area on X11 from the struts of the mapped docks, and watches
 * for anything that could change it. The window tree is searched three levels deep from the root,
 * each level's requests sent before any reply is read. The struts are given to StrutWorkArea in
 * server pixels and the result is converted back to Qt's units. WorkAreaWatch funnels screen
 * changes, root property and child changes, and dock strut rewrites into one single-shot timer,
 * recomputes, and calls back only on a different area.
 */
#include "platform/qt/qt_x11_work_area.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/qt_x11.h"
#include "platform/qt/x11_struts.h"

namespace platform::qt {
namespace {

// Null unless Qt runs on the xcb platform and exposes its connection; the code here treats null as
// not being on X.
xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The root window of the first screen the setup lists.
xcb_window_t Root(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen != nullptr ? screen->root : xcb_window_t{XCB_WINDOW_NONE};
}

struct StrutAtoms {
    xcb_atom_t partial = XCB_ATOM_NONE, whole = XCB_ATOM_NONE;
};

StrutAtoms StrutAtomsOf(xcb_connection_t* c) {
    // Interned only on the first call and kept in a static, so later calls cost no round trip.
    static const StrutAtoms atoms{Atom(c, "_NET_WM_STRUT_PARTIAL"), Atom(c, "_NET_WM_STRUT")};
    return atoms;
}

// Waits for a query-tree reply requested earlier; a failed query gives no children.
std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_query_tree_cookie_t cookie) {
    std::vector<xcb_window_t> children;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, cookie, nullptr);
    if (tree != nullptr) {
        const xcb_window_t* list = xcb_query_tree_children(tree);
        children.assign(list, list + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return children;
}

// The struts on these windows, asked for all at once; the windows that have one are added to
// `docks`.
void ReadStruts(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, int width,
                int height, std::vector<Strut>& struts, std::vector<xcb_window_t>& docks) {
    const StrutAtoms atoms = StrutAtomsOf(c);
    // All requests go out before any reply is collected, so the whole list costs about one round
    // trip rather than two per window.
    std::vector<xcb_get_property_cookie_t> partial, whole;
    for (xcb_window_t w : windows) {
        // Up to 12 cardinals are read for _NET_WM_STRUT_PARTIAL and 4 for _NET_WM_STRUT, for every
        // window.
        partial.push_back(xcb_get_property(c, 0, w, atoms.partial, XCB_ATOM_CARDINAL, 0, 12));
        whole.push_back(xcb_get_property(c, 0, w, atoms.whole, XCB_ATOM_CARDINAL, 0, 4));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        std::vector<Strut> found;
        // Both replies are taken so none is left pending, but the partial strut wins: the plain
        // one is parsed only when the partial gave nothing.
        for (xcb_get_property_cookie_t cookie : {partial[i], whole[i]}) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
            // Only 32-bit values are read; the byte length divided by 4 gives the number of
            // cardinals.
            if (reply != nullptr && found.empty() && reply->format == 32) {
                found = StrutFromValues(
                    static_cast<const std::uint32_t*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4, width,
                    height);
            }
            std::free(reply);
        }
        // Only the first strut returned is kept, one per dock, and the window is recorded so that
        // its later strut changes can be watched.
        if (!found.empty()) {
            struts.push_back(found.front());
            docks.push_back(windows[i]);
        }
    }
}

// The children of each window, asked for all at once.
std::vector<xcb_window_t> ChildrenOfAll(xcb_connection_t* c,
                                        const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_query_tree_cookie_t> trees;
    for (xcb_window_t w : windows) {
        trees.push_back(xcb_query_tree(c, w));
    }
    std::vector<xcb_window_t> all;
    // Replies are collected in request order, so children keep their parents' order.
    for (xcb_query_tree_cookie_t cookie : trees) {
        const std::vector<xcb_window_t> inner = Children(c, cookie);
        all.insert(all.end(), inner.begin(), inner.end());
    }
    return all;
}

// The struts of the mapped windows on the desktop: on the root's mapped children and two
// levels inside them, where reparenting window managers keep the docks they frame (icewm
// keeps its own task bar two frames deep).
std::vector<Strut> DesktopStruts(xcb_connection_t* c, xcb_window_t root, int width, int height,
                                 std::vector<xcb_window_t>& docks) {
    // Only the root's direct children are filtered by map state; the windows inside them are
    // searched whatever their own state.
    const std::vector<xcb_window_t> top = Children(c, xcb_query_tree(c, root));
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    for (xcb_window_t w : top) {
        attributes.push_back(xcb_get_window_attributes(c, w));
    }
    std::vector<xcb_window_t> mapped;
    for (std::size_t i = 0; i < top.size(); ++i) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, attributes[i], nullptr);
        // A window whose attributes cannot be read counts as unmapped.
        if (a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE) {
            mapped.push_back(top[i]);
        }
        std::free(a);
    }
    std::vector<xcb_window_t> windows = mapped;
    const std::vector<xcb_window_t> inner = ChildrenOfAll(c, mapped);
    const std::vector<xcb_window_t> innermost = ChildrenOfAll(c, inner);
    windows.insert(windows.end(), inner.begin(), inner.end());
    windows.insert(windows.end(), innermost.begin(), innermost.end());
    std::vector<Strut> struts;
    ReadStruts(c, windows, width, height, struts, docks);
    return struts;
}

// Nothing when not on X, with no primary screen, or when the root's size cannot be read; docks
// receives each window whose strut was used.
std::optional<Rect> StrutWorkAreaAndDocks(std::vector<xcb_window_t>& docks) {
    xcb_connection_t* c = Connection();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (c == nullptr || screen == nullptr) {
        return std::nullopt;
    }
    const xcb_window_t root = Root(c);
    xcb_get_geometry_reply_t* desktop =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr);
    if (desktop == nullptr) {
        return std::nullopt;
    }
    const int width = desktop->width, height = desktop->height;
    std::free(desktop);
    // Qt keeps a screen's origin in the server's pixels and divides only its size by the
    // scale; the struts are in the server's pixels.
    const QRect logical = screen->geometry();
    // A ratio of zero or less is taken as 1, so the divisions below stay defined.
    const double scale = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    // The monitor in server pixels, its size scaled and rounded: at ratio 1.5 a screen at 0,0
    // reported as 1280 by 720 spans 0,0 to 1920,1080.
    const Rect monitor{logical.left(), logical.top(),
                       logical.left() + static_cast<int>(logical.width() * scale + 0.5),
                       logical.top() + static_cast<int>(logical.height() * scale + 0.5)};
    const Rect area =
        StrutWorkArea(monitor, width, height, DesktopStruts(c, root, width, height, docks));
    // Distances from the monitor's origin are divided by the ratio and rounded: with origin 0 and
    // ratio 1.5, an edge at 1890 becomes 1260.
    auto toQt = [&](int native, int origin) {
        return origin + static_cast<int>((native - origin) / scale + 0.5);
    };
    return Rect{toQt(area.left, monitor.left), toQt(area.top, monitor.top),
                toQt(area.right, monitor.left), toQt(area.bottom, monitor.top)};
}

// Adds events to those this client already takes from a window (Qt's own, on the root).
void SelectMore(xcb_connection_t* c, xcb_window_t window, std::uint32_t mask) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (a == nullptr) {
        return;
    }
    // The new bits are ORed into the current mask, so Qt's own selection stays; nothing is sent
    // when every bit is already there.
    const std::uint32_t wanted = a->your_event_mask | mask;
    if (wanted != a->your_event_mask) {
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &wanted);
    }
    std::free(a);
}

// Calls `changed` when the recomputed work area differs from the last one; parented to the given
// owner as a QObject.
class WorkAreaWatch final : public QObject, public QAbstractNativeEventFilter {
  public:
    WorkAreaWatch(QObject* owner, std::function<void()> changed)
        : QObject(owner), changed_(std::move(changed)) {
        settle_.setSingleShot(true);
        // Panels rewrite their strut and remap in bursts; one look once they are done.
        settle_.setInterval(150);
        connect(&settle_, &QTimer::timeout, this, [this]() { Check(); });
        // Each screen, present now or added later, restarts the timer when its geometry or
        // available geometry changes.
        auto watchScreen = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, [this]() { settle_.start(); });
            connect(screen, &QScreen::availableGeometryChanged, this,
                    [this]() { settle_.start(); });
        };
        for (QScreen* screen : QGuiApplication::screens()) {
            watchScreen(screen);
        }
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* s) {
            watchScreen(s);
            settle_.start();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this]() { settle_.start(); });
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
                [this]() { settle_.start(); });
        // Off X only the screen signals are watched, and the area comes from WorkArea().
        c_ = Connection();
        if (c_ != nullptr) {
            root_ = Root(c_);
            strut_ = StrutAtomsOf(c_);
            rootAtoms_ = {Atom(c_, "_NET_WORKAREA"), Atom(c_, "_NET_CLIENT_LIST"),
                          Atom(c_, "_NET_CLIENT_LIST_STACKING")};
            // Property changes on the root report the work area and client lists; substructure
            // notify reports the root's children being mapped, unmapped, destroyed or reparented.
            SelectMore(c_, root_,
                       XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
            qGuiApp->installNativeEventFilter(this);
        }
        // Taking the first area also selects property changes on the docks found.
        last_ = Current();
    }
    ~WorkAreaWatch() override {
        // qGuiApp is null once the application object is gone, and then no filter is removed.
        if (c_ != nullptr && qGuiApp != nullptr) {
            qGuiApp->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || message == nullptr) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client; masking it off handles those like the
        // server's own.
        switch (event->response_type & ~0x80) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // A strut atom counts on any window, since docks report on themselves; the root's
                // atoms count only on the root.
                bool relevant = e->atom == strut_.partial || e->atom == strut_.whole;
                for (xcb_atom_t a : rootAtoms_) {
                    relevant = relevant || (e->window == root_ && e->atom == a);
                }
                if (relevant) {
                    settle_.start();
                }
                break;
            }
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_DESTROY_NOTIFY:
            case XCB_REPARENT_NOTIFY:
                // The root's children: a dock appearing or going (a frame, under a
                // reparenting window manager).
                if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->event == root_) {
                    settle_.start();
                }
                break;
            default:
                break;
        }
        // Returning false passes every event on to Qt.
        return false;
    }

  private:
    // Subscribing again to a dock already watched sends nothing, since SelectMore finds the bit
    // set.
    Rect Current() {
        std::vector<xcb_window_t> docks;
        const std::optional<Rect> area = StrutWorkAreaAndDocks(docks);
        // A dock's strut rewritten (a panel moved or resized) is told on the dock itself.
        for (xcb_window_t dock : docks) {
            SelectMore(c_, dock, XCB_EVENT_MASK_PROPERTY_CHANGE);
        }
        // The dock selections are buffered until flushed here.
        if (c_ != nullptr) {
            xcb_flush(c_);
        }
        // Off X, or when the struts cannot be read, the area falls back to WorkArea().
        return area.value_or(WorkArea());
    }
    void Check() {
        const Rect now = Current();
        // Only a changed rectangle calls back, so a burst that ends where it began goes
        // unreported.
        if (now == last_) {
            return;
        }
        last_ = now;
        if (changed_) {
            changed_();
        }
    }

    std::function<void()> changed_;
    QTimer settle_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    StrutAtoms strut_;
    // The root properties that matter: the work area and both client lists.
    std::vector<xcb_atom_t> rootAtoms_;
    // The area last reported, or the one taken at construction.
    Rect last_;
};

}  // namespace

// Same computation as the watch, with the dock list discarded.
std::optional<Rect> X11StrutWorkArea() {
    std::vector<xcb_window_t> docks;
    return StrutWorkAreaAndDocks(docks);
}

void WatchWorkArea(QObject* owner, std::function<void()> changed) {
    // The watch is parented to owner, which deletes it with its other children.
    new WorkAreaWatch(owner, std::move(changed));
}

// Reads the window manager's check window from the root and compares its UTF-8 name; false off X
// or when the check property is shorter than a window id.
bool WindowManagerPlacesWindows() {
    xcb_connection_t* c = Connection();
    if (c == nullptr) {
        return false;
    }
    const std::string check =
        PropertyBytes(c, Root(c), Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() < 4) {
        return false;
    }
    xcb_window_t manager = XCB_WINDOW_NONE;
    // The first four bytes are the window id, in the byte order xcb delivers property data.
    std::memcpy(&manager, check.data(), 4);
    const std::string name =
        PropertyBytes(c, manager, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"));
    // Only these two exact names give true; any other name, or one that cannot be read, gives
    // false.
    return name == "wlroots wm" || name == "Weston WM";
}

}  // namespace platform::qt
