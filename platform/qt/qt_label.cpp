// The label on Qt: a text centred at the top and wrapped, in its colours.
#include <QLabel>
#include <string>

#include "platform/qt/qt_control.h"
#include "platform/qt/qt_controls.h"

namespace platform::qt {
namespace {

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

}  // namespace

Label& NewLabel(QWidget* container) {
    return *new QtLabel(container);
}

}  // namespace platform::qt
