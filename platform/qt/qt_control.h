// What every control shares on Qt, over any widget class: place and size, visibility,
// tooltip, pointer, colours, font and focus.
#pragma once
#include <QColor>
#include <QPalette>
#include <QWidget>
#include <string>
#include <utility>

#include "platform/form.h"
#include "platform/qt/qt_accessible.h"
#include "platform/qt/qt_pictures.h"

namespace platform::qt {

// Colour keeps red in the low byte, green in the next and blue in the third; the top byte is
// ignored. For example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
inline QColor ToQColor(Colour c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}
inline Colour FromQColor(const QColor& c) {
    return Rgb(c.red(), c.green(), c.blue());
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
    // This reports the control's own flag, so a shown control inside a hidden container still
    // answers true.
    bool Visible() const override { return !this->isHidden(); }
    void SetEnabled(bool enabled) override { this->setEnabled(enabled); }
    bool Enabled() const override { return this->isEnabled(); }

    void SetToolTip(const std::string& text) override {
        this->setToolTip(QString::fromStdString(text));
    }
    std::string ToolTip() const override { return this->toolTip().toStdString(); }
    void SetPointer(Pointer pointer) override {
        // GetPointer answers from this copy, not from the widget's cursor.
        pointer_ = pointer;
        this->setCursor(qt::PointerCursor(pointer));
    }
    Pointer GetPointer() const override { return pointer_; }

    void SetBackColour(Colour colour) override {
        // Each colour setter rebuilds the whole palette from both stored colours, so setting one
        // keeps the other.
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
        // Focus is refused for a control that is disabled or hidden, whether by itself or by an
        // ancestor inside its window; nothing changes then.
        if (!this->isVisibleTo(this->window()) || this->isHidden() || !this->isEnabled()) {
            return false;
        }
        this->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // This compares with the window's focus widget, so it holds even while the window itself is
    // inactive.
    bool HasFocus() const override { return this->window()->focusWidget() == this; }

    Point ClientToScreen(Point point) const override {
        const QPoint p = this->mapToGlobal(QPoint(point.x, point.y));
        return {p.x(), p.y()};
    }

    // Name and description are the widget's own, which Qt's bridge hands on; kind, state and
    // action are answered by the control's own interface (qt_accessible.cpp) where it has one.
    void SetAccessible(const Accessible& accessible) override {
        // The previous facts are kept so that only the checked and available changes get
        // announced.
        const Accessible before = std::exchange(accessible_, accessible);
        this->setAccessibleName(QString::fromStdString(accessible_.name));
        this->setAccessibleDescription(QString::fromStdString(accessible_.description));
        AnnounceStateChange(this, before, accessible_);
    }
    Accessible GetAccessible() const override { return accessible_; }

  protected:
    // Window and Base both take the back colour, and WindowText and Text the fore colour, so plain
    // widgets and item views alike follow them; a subclass may override this to colour more.
    virtual void ApplyColours() {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ToQColor(back_));
        palette.setColor(QPalette::Base, ToQColor(back_));
        palette.setColor(QPalette::WindowText, ToQColor(fore_));
        palette.setColor(QPalette::Text, ToQColor(fore_));
        this->setPalette(palette);
        this->update();
    }

    // The starting colours are read when the control is made: from the application palette, or
    // fixed white and black when no QApplication exists yet.
    Colour back_ = SystemWindowColour();
    Colour fore_ = SystemWindowTextColour();
    Pointer pointer_ = Pointer::Default;
    Accessible accessible_;
};

}  // namespace platform::qt
