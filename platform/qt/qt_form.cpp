// The form vocabulary on Qt 6 Widgets.
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "lang/list_order.h"
#include "platform/environment.h"
#include "platform/form.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_pictures.h"
#include "platform/qt/qt_region.h"
#include "platform/qt/qt_x11.h"

namespace platform {
namespace {

QColor ToQColor(Colour c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}
Colour FromQColor(const QColor& c) {
    return Rgb(c.red(), c.green(), c.blue());
}

int ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return LeftButton;
        case Qt::RightButton:
            return RightButton;
        case Qt::MiddleButton:
            return MiddleButton;
        default:
            return 0;
    }
}

int ButtonsOf(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? LeftButton : 0) |
           (buttons & Qt::RightButton ? RightButton : 0) |
           (buttons & Qt::MiddleButton ? MiddleButton : 0);
}

int ShiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// What every control shares, over any widget class.
template <class Interface, class Widget>
class ControlOn : public Widget, public Interface {
  public:
    // A control shows the arrow until told otherwise, not its container's pointer.
    explicit ControlOn(QWidget* parent) : Widget(parent) { this->setCursor(Qt::ArrowCursor); }

    void SetBounds(int left, int top, int width, int height) override {
        this->setGeometry(left, top, width, height);
    }
    int Left() const override { return this->x(); }
    int Top() const override { return this->y(); }
    int Width() const override { return this->width(); }
    int Height() const override { return this->height(); }

    void SetVisible(bool visible) override { this->setVisible(visible); }
    bool Visible() const override { return !this->isHidden(); }
    void SetEnabled(bool enabled) override { this->setEnabled(enabled); }
    bool Enabled() const override { return this->isEnabled(); }

    void SetToolTip(const std::string& text) override {
        this->setToolTip(QString::fromStdString(text));
    }
    std::string ToolTip() const override { return this->toolTip().toStdString(); }
    void SetPointer(Pointer pointer) override {
        pointer_ = pointer;
        this->setCursor(qt::PointerCursor(pointer));
    }
    Pointer GetPointer() const override { return pointer_; }

    void SetBackColour(Colour colour) override {
        back_ = colour;
        ApplyColours();
    }
    Colour BackColour() const override { return back_; }
    void SetForeColour(Colour colour) override {
        fore_ = colour;
        ApplyColours();
    }
    Colour ForeColour() const override { return fore_; }
    void SetFont(const FontSpec& font) override { this->setFont(qt::MappedFont(font)); }

    bool SetFocus() override {
        if (!this->isVisibleTo(this->window()) || this->isHidden() || !this->isEnabled()) {
            return false;
        }
        this->setFocus(Qt::OtherFocusReason);
        return true;
    }
    bool HasFocus() const override { return this->window()->focusWidget() == this; }

    Point ClientToScreen(Point point) const override {
        const QPoint p = this->mapToGlobal(QPoint(point.x, point.y));
        return {p.x(), p.y()};
    }

  protected:
    virtual void ApplyColours() {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ToQColor(back_));
        palette.setColor(QPalette::Base, ToQColor(back_));
        palette.setColor(QPalette::WindowText, ToQColor(fore_));
        palette.setColor(QPalette::Text, ToQColor(fore_));
        this->setPalette(palette);
        this->update();
    }

    Colour back_ = SystemWindowColour();
    Colour fore_ = SystemWindowTextColour();
    Pointer pointer_ = Pointer::Default;
};

class QtPictureBox final : public ControlOn<PictureBox, QWidget> {
  public:
    explicit QtPictureBox(QWidget* parent) : ControlOn(parent) {
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void SetAutoSize(bool autoSize) override {
        autoSize_ = autoSize;
        if (autoSize_ && !surface_.isNull()) {
            resize(surface_.size());
        } else if (autoSize_ && !pictureName_.empty()) {
            resize(pictureSize_);
        }
    }
    bool LoadPicture(const std::string& name) override {
        // A hidden holder of a picture (the skins, the face strips) decodes it only when it is
        // first used: of the five skins, start-up needs one.
        if (isHidden()) {
            const QSize size = qt::ProgramPictureSize(name);
            if (!size.isValid()) {
                return false;
            }
            NamePicture(name, size);
            return true;
        }
        const QImage image = qt::ProgramPicture(name);
        if (image.isNull()) {
            return false;
        }
        TakePicture(image);
        return true;
    }
    void SetPictureFrom(const PictureBox& source) override {
        const auto& from = static_cast<const QtPictureBox&>(source);
        // A hidden taker (the closed window's panel) of a picture not decoded yet decodes it
        // when it is first shown or drawn on, like a holder.
        if (isHidden() && from.surface_.isNull() && !from.pictureName_.empty()) {
            NamePicture(from.pictureName_, from.pictureSize_);
            return;
        }
        TakePicture(from.Surface());
        // The taker shares the decoded picture while it shows it; once it shows another, the
        // holder's copy would be kept for nothing, so the holder decodes it again when asked.
        from.ForgetDecodedPicture();
    }
    void ClearPicture() override {
        pictureName_.clear();
        caption_.reset();
        surface_ = QImage(size(), QImage::Format_RGB32);
        surface_.fill(ToQColor(back_));
        update();
    }
    void MakeDrawingThePicture() override {
        // The surface is the picture already; only a control without any drawing gets one.
        EnsureSurface();
    }

    void CopyBlock(const PictureBox& source, int sourceX, int sourceY, int width, int height, int x,
                   int y) override {
        const QImage& from = static_cast<const QtPictureBox&>(source).Surface();
        EnsureSurface();
        if (from.isNull()) {
            return;
        }
        QPainter painter(&surface_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(x, y), from, QRect(sourceX, sourceY, width, height));
        painter.end();
        update();
    }
    std::vector<std::uint32_t> ReadPixels() const override {
        const int w = width(), h = height();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
        const QImage& surface = Surface();
        if (surface.isNull()) {
            return pixels;
        }
        const int cw = std::min(w, surface.width()), ch = std::min(h, surface.height());
        for (int y = 0; y < ch; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(surface.constScanLine(y));
            for (int x = 0; x < cw; ++x) {
                pixels[static_cast<std::size_t>(y) * w + x] = row[x] & 0x00FFFFFFu;
            }
        }
        return pixels;
    }

    Size MeasureText(const std::string& text) const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
    }
    void DrawText(int x, int y, const std::string& text) override {
        EnsureSurface();
        QPainter painter(&surface_);
        painter.setFont(font());
        painter.setPen(ToQColor(fore_));
        painter.drawText(QPoint(x, y + QFontMetrics(font()).ascent()),
                         QString::fromStdString(text));
        painter.end();
        update();
    }
    void PrintCentred(const std::string& text) override {
        ClearPicture();
        caption_ = QString::fromStdString(text);
        update();
    }
    void SetFillColour(Colour colour) override { fill_ = colour; }
    void FillCircle(int centreX, int centreY, int radius) override {
        EnsureSurface();
        QPainter painter(&surface_);
        painter.setPen(ToQColor(fore_));
        painter.setBrush(ToQColor(fill_));
        painter.drawEllipse(QPoint(centreX, centreY), radius, radius);
        painter.end();
        update();
    }

    void OnMouseDown(MouseHandler handler) override { mouseDown_ = std::move(handler); }
    void OnMouseMove(MouseHandler handler) override { mouseMove_ = std::move(handler); }
    void OnClick(ClickHandler handler) override { click_ = std::move(handler); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(back_));
        const QImage& surface = Surface();
        if (!surface.isNull()) {
            painter.drawImage(QPoint(0, 0), surface);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const int button = ButtonOf(event->button());
        if (button == LeftButton) {
            leftPressed_ = true;
        }
        if (mouseDown_ && button != 0) {
            const QPoint p = event->position().toPoint();
            mouseDown_(button, ShiftOf(event->modifiers()), p.x(), p.y());
        }
    }
    // The second press of a double-click is a double-click, not another MouseDown, and its
    // release is no Click: no handler of the program takes a double-click, so it does
    // nothing. Qt would otherwise deliver it as a second press.
    void mouseDoubleClickEvent(QMouseEvent*) override { leftPressed_ = false; }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && leftPressed_) {
            leftPressed_ = false;
            if (click_ && rect().contains(event->position().toPoint())) {
                click_();
            }
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (mouseMove_) {
            const QPoint p = event->position().toPoint();
            mouseMove_(ButtonsOf(event->buttons()), ShiftOf(event->modifiers()), p.x(), p.y());
        }
    }
    void hideEvent(QHideEvent*) override { leftPressed_ = false; }

  private:
    // The surface, decoding the picture or printing the caption first when that still waits.
    const QImage& Surface() const {
        if (surface_.isNull() && !pictureName_.empty()) {
            const QImage image = qt::ProgramPicture(pictureName_);
            if (!image.isNull()) {
                surface_ = image.convertToFormat(QImage::Format_RGB32);
            }
        }
        if (caption_) {
            const QString text = *caption_;
            caption_.reset();
            const QFontMetrics metrics(font());
            const int x = (width() - metrics.horizontalAdvance(text)) / 2;
            const int y = (height() - metrics.height()) / 2;
            QPainter painter(&surface_);
            painter.setFont(font());
            painter.setPen(ToQColor(fore_));
            painter.drawText(QPoint(x, y + metrics.ascent()), text);
        }
        return surface_;
    }
    // Only a picture that can be decoded again, nothing drawn since, may be let go.
    void ForgetDecodedPicture() const {
        if (!pictureName_.empty()) {
            surface_ = QImage();
        }
    }
    // The picture to decode when the surface is first needed.
    void NamePicture(const std::string& name, const QSize& size) {
        caption_.reset();
        surface_ = QImage();
        pictureName_ = name;
        pictureSize_ = size;
        if (autoSize_) {
            resize(size);
        }
        update();
    }
    void TakePicture(const QImage& image) {
        pictureName_.clear();
        caption_.reset();
        if (image.isNull()) {
            // No picture to take: keep the size, show the back colour.
            surface_ = QImage();
            update();
            return;
        }
        surface_ = image.convertToFormat(QImage::Format_RGB32);
        if (autoSize_) {
            resize(surface_.size());
        }
        update();
    }
    // Drawing needs a surface the size of the control; what was drawn before stays.
    void EnsureSurface() {
        Surface();
        // Whatever is drawn now is no longer the loaded picture alone.
        pictureName_.clear();
        if (surface_.size() == size()) {
            return;
        }
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(ToQColor(back_));
        if (!surface_.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(QPoint(0, 0), surface_);
        }
        surface_ = grown;
    }

    mutable QImage surface_;
    std::string pictureName_;  // the loaded picture while the surface holds it unchanged
    mutable std::optional<QString> caption_;  // printed centred on the surface when first needed
    QSize pictureSize_;
    bool autoSize_ = false;
    bool leftPressed_ = false;
    Colour fill_ = Rgb(0, 0, 0);
    MouseHandler mouseDown_, mouseMove_;
    ClickHandler click_;
};

class QtListBox final : public ControlOn<ListBox, QListWidget> {
  public:
    explicit QtListBox(QWidget* parent) : ControlOn(parent) {
        setAutoFillBackground(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // The desktop's font, sized in pixels like the captions: its rows fit the list's
        // designed height at any DPI.
        const QFont desktop = QApplication::font();
        if (desktop.pointSizeF() > 0) {
            setFont(qt::MappedFont({desktop.family().toStdString(), desktop.pointSizeF()}));
        }
        QObject::connect(this, &QListWidget::currentRowChanged, [this](int row) {
            if (row >= 0 && click_) {
                click_();
            }
        });
        ApplyColours();
    }

    void Clear() override { clear(); }
    void Add(const std::string& text) override {
        const QString item = QString::fromStdString(text);
        int at = count();
        if (sorted_) {
            // After every entry that does not sort after it, so equal entries keep their order.
            int low = 0, high = count();
            while (low < high) {
                const int mid = (low + high) / 2;
                if (CompareListTexts(this->item(mid)->text().toStdString(), text) <= 0) {
                    low = mid + 1;
                } else {
                    high = mid;
                }
            }
            at = low;
        }
        insertItem(at, item);
    }
    int Count() const override { return count(); }
    std::string Item(int index) const override {
        const QListWidgetItem* entry = index >= 0 ? item(index) : nullptr;
        return entry != nullptr ? entry->text().toStdString() : std::string();
    }
    int SelectedIndex() const override { return currentRow(); }
    void Select(int index) override {
        if (index < 0 || index >= count()) {
            setCurrentRow(-1);
            clearSelection();
        } else {
            setCurrentRow(index);
        }
    }
    void SetSorted(bool sorted) override { sorted_ = sorted; }
    void OnClick(ClickHandler handler) override { click_ = std::move(handler); }

  private:
    bool sorted_ = false;
    ClickHandler click_;
};

class QtLabel final : public ControlOn<Label, QLabel> {
  public:
    explicit QtLabel(QWidget* parent) : ControlOn(parent) {
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setWordWrap(true);
        setAutoFillBackground(true);
        ApplyColours();
    }
    void SetText(const std::string& text) override { setText(QString::fromStdString(text)); }
    void Repaint() override { repaint(); }
    std::string Text() const override { return text().toStdString(); }
};

class QtTimer final : public Timer {
  public:
    QtTimer() {
        // The default coarse timer is off by up to 3 ms on a 10 ms interval.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this]() { Wake(); });
    }
    void SetInterval(int milliseconds) override {
        interval_ = milliseconds;
        if (timer_.isActive()) {
            timer_.setInterval(interval_ * ticks_);
        }
    }
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override {
        enabled_ = enabled;
        if (enabled) {
            lastTick_ = Clock::now();
            Schedule(TicksAhead());
        } else {
            timer_.stop();
        }
    }
    bool Enabled() const override { return enabled_; }
    void OnTimer(ClickHandler handler) override { handler_ = std::move(handler); }
    void SetTicksUntilNeeded(std::function<int()> ticksUntilNeeded) override {
        ticksUntilNeeded_ = std::move(ticksUntilNeeded);
    }
    void Rearm() override {
        if (!enabled_ || interval_ <= 0) {
            return;
        }
        const auto interval = std::chrono::milliseconds(interval_);
        const auto elapsed = Clock::now() - lastTick_;
        const auto due = static_cast<long long>(elapsed / interval);
        lastTick_ += interval * due;
        for (long long i = 0; i < due && enabled_; ++i) {
            Raise();
        }
        if (!enabled_) {
            return;
        }
        // One tick at the next due time, then the timer asks again.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(lastTick_ + interval - Clock::now());
        ticks_ = 1;
        restarted_ = true;
        timer_.start(static_cast<int>(std::max<long long>(left.count(), 0)));
    }

  private:
    using Clock = std::chrono::steady_clock;

    // 0 when no tick is needed until Rearm().
    int TicksAhead() const {
        if (!ticksUntilNeeded_) {
            return 1;
        }
        // Bounded so that the wait in milliseconds cannot overflow.
        const int ahead = ticksUntilNeeded_();
        return ahead <= 0 ? 0 : std::min(ahead, 10000);
    }
    void Schedule(int ahead) {
        ticks_ = ahead;
        restarted_ = false;
        if (ahead == 0) {
            timer_.stop();
        } else {
            timer_.start(interval_ * ticks_);
        }
    }
    void Raise() {
        if (handler_) {
            handler_();
        }
    }
    void Wake() {
        // A handler that stops the timer also stops the ticks still due in this wake-up.
        for (int i = 0; i < ticks_ && enabled_; ++i) {
            Raise();
        }
        lastTick_ = Clock::now();
        if (!enabled_) {
            return;
        }
        // Setting the interval restarts the timer, so only when the wait changes: a steady
        // wait keeps Qt's own schedule, which does not drift.
        const int ahead = TicksAhead();
        if (ahead != ticks_ || restarted_) {
            Schedule(ahead);
        }
    }

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
    int ticks_ = 1;                 // intervals covered by the current wait
    bool restarted_ = false;        // the current wait is a remainder left by Rearm()
    Clock::time_point lastTick_{};  // when the last tick was raised (or the timer enabled)
    ClickHandler handler_;
    std::function<int()> ticksUntilNeeded_;
};

QWidget* WidgetOf(Control* control) {
    return control ? dynamic_cast<QWidget*>(control) : nullptr;
}

class QtForm final : public QWidget, public Form {
  public:
    QtForm() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
        setAttribute(Qt::WA_QuitOnClose, false);
        setFocusPolicy(Qt::NoFocus);
    }

    PictureBox& AddPictureBox(Control* container) override {
        return *new QtPictureBox(Container(container));
    }
    ListBox& AddListBox(Control* container) override {
        return *new QtListBox(Container(container));
    }
    Label& AddLabel(Control* container) override { return *new QtLabel(Container(container)); }
    Timer& AddTimer() override {
        timers_.push_back(std::make_unique<QtTimer>());
        return *timers_.back();
    }

    void SetCaption(const std::string& caption) override {
        setWindowTitle(QString::fromStdString(caption));
    }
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
    void Resize(int width, int height) override { resize(width, height); }
    Point Place() const override { return {x(), y()}; }
    // The window has no frame of its own, and its outline is set on the window itself, not on
    // whatever frame the window manager puts around it. Qt's frame geometry is read from that
    // frame, which while the manager is still adopting the window can be a 1 by 1 placeholder:
    // the outline then landed hundreds of pixels off, and the open panel took no click.
    Size OuterSize() const override { return {width(), height()}; }
    Size InnerSize() const override { return {width(), height()}; }
    Point ClientToScreen(Point point) const override {
        const QPoint p = mapToGlobal(QPoint(point.x, point.y));
        return {p.x(), p.y()};
    }

    void SetRegion(const std::vector<Rect>& rectangles) override {
        region_ = rectangles;
        setMask(qt::RegionFromRects(rectangles));
    }
    void ClearRegion() override {
        region_.clear();
        clearMask();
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
            winId();  // create the native window, so its states can be set before mapping
            windowHandle()->installEventFilter(this);
            qt::SkipTaskbar(this);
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

    std::vector<std::unique_ptr<QtTimer>> timers_;
    std::vector<Rect> region_;
    QPoint wanted_;
    bool prepared_ = false;
    bool moved_ = false;
    bool topMost_ = false;
    bool exposed_ = false;
    bool activated_ = false;
    ClickHandler activate_, shown_, close_;
};

// Qt ends a start it cannot make (a platform plugin that does not load) with a fatal message,
// advice to reinstall and an abort with a core dump: say it in one line and end with status 1.
QtMessageHandler messagesBeforeStart = nullptr;
void FailedStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "VelorinMenu: the window system cannot be started: %s\n",
                     qPrintable(message.section(QLatin1Char('\n'), 0, 0)));
        std::_Exit(1);
    }
    if (messagesBeforeStart != nullptr) {
        messagesBeforeStart(type, context, message);
    }
}

class QtFormApplication final : public FormApplication {
  public:
    QtFormApplication(int& argc, char** argv, const std::string& platformName) {
        // Read by Qt only while it starts; the programs the menu starts inherit the user's own.
        EnvironmentChanges start;
        start.Set("QT_QPA_PLATFORM", platformName);
        // The outline is made of the pictures' exact pixels: the window is scaled by a whole
        // factor only, floor(dpi / 96) from the screen's logical DPI (Xft.dpi), so that every
        // pixel becomes a square of whole pixels, pictures, outline, places and pointer alike.
        // The modules go on speaking the unscaled pixels and twips; 96 dpi is not scaled.
        for (const char* name :
             {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
              "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_DPI_ADJUSTMENT_POLICY", "QT_USE_PHYSICAL_DPI",
              "QT_FONT_DPI"}) {
            start.Unset(name);
        }
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::Floor);
        qt::RegisterFontSubstitutes();
        messagesBeforeStart = qInstallMessageHandler(FailedStart);
        app_ = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(messagesBeforeStart);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    std::unique_ptr<Form> CreateForm() override { return std::make_unique<QtForm>(); }
    int Run() override { return QApplication::exec(); }
    void Quit() override { QApplication::quit(); }
    void ProcessEvents() override { QApplication::processEvents(); }

  private:
    std::unique_ptr<QApplication> app_;
};

}  // namespace

Colour SystemWindowColour() {
    return qApp != nullptr ? FromQColor(QApplication::palette().color(QPalette::Base))
                           : Rgb(255, 255, 255);
}
Colour SystemWindowTextColour() {
    return qApp != nullptr ? FromQColor(QApplication::palette().color(QPalette::Text))
                           : Rgb(0, 0, 0);
}

std::unique_ptr<FormApplication> CreateFormApplication(int& argc, char** argv) {
    std::string problem;
    const std::optional<std::string> platformName = qt::WindowPlatform(problem);
    if (!platformName) {
        std::fprintf(stderr, "VelorinMenu: %s\n", problem.c_str());
        return nullptr;
    }
    return std::make_unique<QtFormApplication>(argc, argv, *platformName);
}

Rect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    const QRect area = screen->availableGeometry();
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

double TwipsPerPixelX() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double TwipsPerPixelY() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

bool SetCursorPos(int x, int y) {
    if (qApp == nullptr) {
        return false;
    }
    QCursor::setPos(x, y);
    return true;
}

Point CursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

}  // namespace platform
