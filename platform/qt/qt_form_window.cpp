#include "platform/qt/qt_form_window.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/qt/qt_accessible.h"
#include "platform/qt/qt_compositor.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_pictures.h"
#include "platform/qt/qt_region.h"
#include "platform/qt/qt_scale.h"
#include "platform/qt/qt_see_through.h"
#include "platform/qt/qt_x11.h"
#include "platform/qt/qt_x11_work_area.h"

namespace platform::qt {
namespace {

QWidget* WidgetOf(Control* control) {
    return control ? dynamic_cast<QWidget*>(control) : nullptr;
}

class QtForm final : public QWidget, public Form, public AccessibleSide {
  public:
    QtForm() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
        // Where the window manager puts a window wherever it likes, only a window it does
        // not manage stands at its docking place.
        if (qt::WindowManagerPlacesWindows()) {
            setWindowFlag(Qt::X11BypassWindowManagerHint);
        }
        setAttribute(Qt::WA_QuitOnClose, false);
        setFocusPolicy(Qt::NoFocus);
        size_ = {width(), height()};
    }

    PictureBox& AddPictureBox(Control* container) override {
        return NewPictureBox(Container(container));
    }
    ListBox& AddListBox(Control* container) override { return NewListBox(Container(container)); }
    Label& AddLabel(Control* container) override { return NewLabel(Container(container)); }
    Timer& AddTimer() override {
        timers_.push_back(NewTimer());
        return *timers_.back();
    }

    void SetCaption(const std::string& caption) override {
        setWindowTitle(QString::fromStdString(caption));
    }
    void SetAccessibleName(const std::string& name) override {
        told_.name = name;
        setAccessibleName(QString::fromStdString(name));
    }
    // A window to a screen reader, named by the program.
    const Accessible& Told() const override { return told_; }
    void Press() override {}
    void SetIcon(const std::string& pictureName) override {
        // Set once the event loop runs: the window can appear without it, and decoding it
        // loads an image plugin.
        QMetaObject::invokeMethod(
            this,
            [this, pictureName]() {
                const QImage icon = qt::ProgramPicture(pictureName);
                if (!icon.isNull()) {
                    setWindowIcon(QIcon(QPixmap::fromImage(icon)));
                }
            },
            Qt::QueuedConnection);
    }
    void SetPointer(Pointer pointer) override { setCursor(qt::PointerCursor(pointer)); }

    void Move(int left, int top) override {
        wanted_ = QPoint(left, top);
        moved_ = true;
        move(wanted_);
    }
    void Resize(int width, int height) override {
        size_ = {width, height};
        FitToOutline(qt::RegionFromRects(region_));
    }
    Point Place() const override { return {x(), y()}; }
    // The window has no frame of its own, and its outline is set on the window itself, not on
    // whatever frame the window manager puts around it. Qt's frame geometry is read from that
    // frame, which while the manager is still adopting the window can be a 1 by 1 placeholder:
    // the outline then landed hundreds of pixels off, and the open panel took no click.
    // The size as the program set it; the native window may be cut to the outline (below).
    Size OuterSize() const override { return size_; }
    Size InnerSize() const override { return size_; }
    Point ClientToScreen(Point point) const override {
        const QPoint p = mapToGlobal(QPoint(point.x, point.y));
        return {p.x(), p.y()};
    }

    // At the design's scale Qt keeps the outline; scaled, the rectangles are the screen's own
    // pixels (cut from the pictures as shown) and go to the X server as they are.
    void SetRegion(const std::vector<Rect>& rectangles) override {
        region_ = rectangles;
        ApplyOutline(qt::RegionFromRects(rectangles));
    }
    void ClearRegion() override {
        region_.clear();
        ApplyOutline(QRegion());
    }
    std::vector<Rect> Region() const override { return region_; }

    void SetTopMost(bool topMost) override {
        topMost_ = topMost;
        const Qt::WindowFlags flags = windowFlags();
        const Qt::WindowFlags wanted =
            topMost ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint;
        if (flags == wanted) {
            return;
        }
        if (windowHandle() == nullptr) {
            setWindowFlags(wanted);  // not created yet: nothing to recreate
            return;
        }
        // setWindowFlags would destroy and recreate the native window.
        overrideWindowFlags(wanted);
        windowHandle()->setFlag(Qt::WindowStaysOnTopHint, topMost);
    }
    bool TopMost() const override { return topMost_; }

    void Show() override {
        if (!prepared_) {
            prepared_ = true;
            // Under a compositor the window gets an ARGB visual (only before it exists), and
            // the pixels outside the outline are transparent (qt_see_through.h): a compositor
            // may draw the shaped window's whole rectangle, or a shadow of it.
            const bool composited = qt::CompositorRuns();
            if (composited) {
                setAttribute(Qt::WA_TranslucentBackground);
            }
            winId();  // create the native window, so its states can be set before mapping
            if (composited) {
                qt::AskForNoShadow(this);
            }
            windowHandle()->installEventFilter(this);
            qt::SkipTaskbar(this);
            if (qt::DisplayScale() != 100 && !region_.empty()) {
                qt::SetScreenOutline(this, qt::RegionFromRects(region_));
            }
        }
        show();
        // Shown means the program's active window, as a freshly shown form is.
        raise();
        activateWindow();
    }
    void Hide() override { hide(); }
    bool Visible() const override { return isVisible(); }
    void Repaint() override { repaint(); }
    void OnActivate(ClickHandler handler) override { activate_ = std::move(handler); }
    void OnFirstShown(ClickHandler handler) override { shown_ = std::move(handler); }
    void OnClose(ClickHandler handler) override { close_ = std::move(handler); }
    void OnDisplayChange(ClickHandler handler) override {
        qt::WatchWorkArea(this, std::move(handler));
    }
    std::uint64_t NativeId() const override {
        return windowHandle() != nullptr && windowHandle()->handle() != nullptr ? winId() : 0;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == windowHandle() && event->type() == QEvent::Expose && !exposed_ &&
            windowHandle()->isExposed()) {
            exposed_ = true;
            // A reparenting window manager may have placed the window elsewhere while
            // mapping it; it belongs where it was docked.
            // Qt may take the place as unchanged, so step off it and back.
            if (moved_) {
                move(wanted_ + QPoint(1, 0));
                move(wanted_);
            }
            qt::SkipTaskbar(this);
            if (testAttribute(Qt::WA_TranslucentBackground)) {
                qt::AskForNoShadow(this);  // now on the frame around it too
                // xcompmgr decides on a shadow as the window maps, before it sees the window
                // is see-through, and only decides again when the size changes; once more a
                // moment later, for a compositor still behind with the map (a loaded machine).
                const auto nudge = [this]() {
                    const QSize size = this->size();
                    resize(size + QSize(1, 0));
                    resize(size);
                };
                nudge();
                QTimer::singleShot(300, this, nudge);
            }
            if (shown_) {
                QTimer::singleShot(0, this, [this]() { shown_(); });
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && !activated_) {
            activated_ = true;
            if (activate_) {
                QTimer::singleShot(0, this, [this]() { activate_(); });
            }
        }
        return QWidget::event(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (close_) {
            close_();
        }
        QWidget::closeEvent(event);
    }

  private:
    QWidget* Container(Control* container) {
        QWidget* widget = WidgetOf(container);
        return widget != nullptr ? widget : this;
    }

    // The outline (empty: none) as the see-through pixels, the window's size and its shape.
    void ApplyOutline(const QRegion& outline) {
        qt::SetSeeThroughOutline(this, outline);
        FitToOutline(outline);
        if (qt::DisplayScale() != 100) {
            qt::SetScreenOutline(this, outline);
        } else if (outline.isEmpty()) {
            clearMask();
        } else {
            setMask(outline);
        }
        update();
    }

    // The native window is only as large as the outline's extent from its corner: a window
    // manager keeps a window's whole rectangle on the screen (icewm, mutter), and would push
    // the closed emblem away from its edge by the size of the hidden panel. The outline is in
    // the screen's pixels, the size in Qt's.
    void FitToOutline(const QRegion& outline) {
        if (outline.isEmpty()) {
            resize(size_.width, size_.height);
            return;
        }
        const QRect extent = outline.boundingRect();
        const double scale = qt::DisplayScale() / 100.0;
        // Scaled, two more of Qt's pixels: Qt rounds the window's corner and size apart, and
        // one more was seen to cut the outline's last rows at 175 %.
        auto design = [scale](int pixels) {
            return static_cast<int>(std::ceil(pixels / scale - 1e-9)) + (scale != 1.0 ? 2 : 0);
        };
        resize(std::clamp(design(extent.x() + extent.width()), 1, std::max(size_.width, 1)),
               std::clamp(design(extent.y() + extent.height()), 1, std::max(size_.height, 1)));
    }

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<Rect> region_;
    Size size_{};
    QPoint wanted_;
    bool prepared_ = false;
    bool moved_ = false;
    bool topMost_ = false;
    bool exposed_ = false;
    bool activated_ = false;
    ClickHandler activate_, shown_, close_;
    Accessible told_;  // the window's name for a screen reader
};

// Qt ends a start it cannot make (a platform plugin that does not load) with a fatal message,

}  // namespace

std::unique_ptr<Form> NewForm() {
    return std::make_unique<QtForm>();
}

}  // namespace platform::qt
