// The list box on Qt: a list widget filled in the order it is given.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <string>

#include "platform/qt/qt_control.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_pictures.h"

namespace platform::qt {
namespace {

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
        if (order_ != nullptr) {
            // After every entry that does not sort after it, so equal entries keep their order.
            int low = 0, high = count();
            while (low < high) {
                const int mid = (low + high) / 2;
                if (order_(this->item(mid)->text().toStdString(), text) <= 0) {
                    low = mid + 1;
                } else {
                    high = mid;
                }
            }
            at = low;
        }
        insertItem(at, item);
        // A screen reader says the entry without the spaces that set it off on the screen.
        this->item(at)->setData(Qt::AccessibleTextRole, item.trimmed());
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
    void SetOrder(TextOrder order) override { order_ = order; }
    void OnClick(ClickHandler handler) override { click_ = std::move(handler); }
    void OnKeyDown(KeyHandler handler) override { keyDown_ = std::move(handler); }

  protected:
    // Tab, Return and Escape go to the program; the list keeps the arrows and Space.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress && keyDown_) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (key.key() != Qt::Key_Space && !qt::IsArrowKey(key) &&
                qt::RaiseKeyDown(key, keyDown_)) {
                return true;
            }
        }
        return QListWidget::event(event);
    }

  private:
    TextOrder order_ = nullptr;  // null: in the order added
    ClickHandler click_;
    KeyHandler keyDown_;
};

}  // namespace

ListBox& NewListBox(QWidget* container) {
    return *new QtListBox(container);
}

}  // namespace platform::qt
