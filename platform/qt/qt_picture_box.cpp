// The picture box on Qt: a widget showing a 32-bit surface that keeps whatever is drawn on it.
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <optional>
#include <string>

#include "platform/qt/qt_accessible.h"
#include "platform/qt/qt_control.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_pictures.h"
#include "platform/qt/qt_scale.h"
#include "platform/qt/qt_see_through.h"

namespace platform::qt {
namespace {

// The surface's pixels as an image of its own pixels (no scale of its own): blocks are copied
// and read pixel for pixel, the pictures being drawn for the screen's scale already.
QImage OwnPixels(const QImage& image) {
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                  image.format());
}

// A new surface of a design size, in the screen's pixels.
QImage NewSurface(const QSize& size) {
    QImage surface(qt::ScreenPixels(size.width()), qt::ScreenPixels(size.height()),
                   QImage::Format_RGB32);
    surface.setDevicePixelRatio(qt::DisplayScale() / 100.0);
    return surface;
}

// The design size of a picture drawn for the screen's scale.
QSize DesignSize(const QImage& image) {
    return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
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

// The frame of a focus mark: the dark outermost pixel, the light two inside it.
void PaintFocusMark(QPainter& painter, const QRect& all, const FocusMark& mark) {
    if (!mark.shown || all.width() < 6 || all.height() < 6) {
        return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::NoPen);
    const auto frame = [&](int inset, int depth, Colour colour) {
        const QRect r = all.adjusted(inset, inset, -inset, -inset);
        const QColor c = ToQColor(colour);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), depth), c);
        painter.fillRect(QRect(r.left(), r.bottom() - depth + 1, r.width(), depth), c);
        painter.fillRect(QRect(r.left(), r.top(), depth, r.height()), c);
        painter.fillRect(QRect(r.right() - depth + 1, r.top(), depth, r.height()), c);
    };
    frame(0, 1, mark.dark);
    frame(1, 2, mark.light);
}

class QtPictureBox final : public ControlOn<PictureBox, QWidget>, public AccessibleSide {
  public:
    explicit QtPictureBox(QWidget* parent) : ControlOn(parent) {
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void SetAutoSize(bool autoSize) override {
        autoSize_ = autoSize;
        if (autoSize_ && !surface_.isNull()) {
            resize(DesignSize(surface_));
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
        surface_ = NewSurface(size());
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
        using qt::ScreenPixels;
        QImage to(surface_.bits(), surface_.width(), surface_.height(), surface_.bytesPerLine(),
                  surface_.format());
        QPainter painter(&to);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(ScreenPixels(x), ScreenPixels(y)), OwnPixels(from),
                          QRect(ScreenPixels(sourceX), ScreenPixels(sourceY),
                                ScreenPixels(sourceX + width) - ScreenPixels(sourceX),
                                ScreenPixels(sourceY + height) - ScreenPixels(sourceY)));
        painter.end();
        update();
    }
    Size PixelSize() const override {
        return {qt::ScreenPixels(width()), qt::ScreenPixels(height())};
    }
    std::vector<std::uint32_t> ReadPixels() const override {
        const Size size = PixelSize();
        const int w = size.width, h = size.height;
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
    void OnKeyDown(KeyHandler handler) override { keyDown_ = std::move(handler); }
    void SetFocusMark(const FocusMark& mark) override {
        if (mark != mark_) {
            mark_ = mark;
            update();
        }
    }
    FocusMark GetFocusMark() const override { return mark_; }

    const Accessible& Told() const override { return accessible_; }
    // The control's click, or for one without (the emblem) a left press at its centre.
    void Press() override {
        if (click_) {
            click_();
        } else if (mouseDown_) {
            mouseDown_(LeftButton, 0, width() / 2, height() / 2);
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(back_));
        const QImage& surface = Surface();
        if (!surface.isNull()) {
            painter.drawImage(QPoint(0, 0), surface);
        }
        PaintFocusMark(painter, rect(), mark_);
        qt::KeepToOutline(this, painter);
    }
    // Tab goes to the program like every other key, not to Qt's focus chain.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress && keyDown_ &&
            qt::RaiseKeyDown(*static_cast<QKeyEvent*>(event), keyDown_)) {
            return true;
        }
        return QWidget::event(event);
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
            resize(DesignSize(surface_));
        }
        update();
    }
    // Drawing needs a surface the size of the control; what was drawn before stays.
    void EnsureSurface() {
        Surface();
        // Whatever is drawn now is no longer the loaded picture alone.
        pictureName_.clear();
        if (!surface_.isNull() && DesignSize(surface_) == size()) {
            return;
        }
        QImage grown = NewSurface(size());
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
    KeyHandler keyDown_;
    FocusMark mark_;
};

}  // namespace

PictureBox& NewPictureBox(QWidget* container) {
    return *new QtPictureBox(container);
}

}  // namespace platform::qt
