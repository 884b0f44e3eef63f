/*
 * Gives Qt's accessibility bridge an interface of our own for each widget that also derives from
 * AccessibleSide. The factory, installed once, builds an AccessibleControl for such an object and
 * returns nothing for any other. Each answer of that interface reads the side's Told() anew, so no
 * copy of the told facts can go stale. AnnounceStateChange is the other half: when a control is
 * told new facts, it emits a state-change event for the checked and disabled bits that differ.
 */
#include "platform/qt/qt_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace platform::qt {
namespace {

QAccessible::Role RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Button:
            return QAccessible::Button;
        case AccessibleRole::CheckButton:
            return QAccessible::CheckBox;
        case AccessibleRole::Link:
            return QAccessible::Link;
        case AccessibleRole::Text:
            return QAccessible::StaticText;
        case AccessibleRole::List:
            return QAccessible::List;
        case AccessibleRole::Default:
            break;
    }
    // Default reads as a plain client area, the role the interface is constructed with.
    return QAccessible::Client;
}

class AccessibleControl final : public QAccessibleWidget {
  public:
    AccessibleControl(QWidget* widget, AccessibleSide& side)
        : QAccessibleWidget(widget, QAccessible::Client), side_(side) {}

    // Read on every question: the program may tell the control anew at any time.
    QAccessible::Role role() const override {
        return widget()->isWindow() ? QAccessible::Window : RoleOf(side_.Told().role);
    }
    // Only what the program told: Qt would otherwise describe a control by its tooltip, which
    // for most says the name again.
    QString text(QAccessible::Text kind) const override {
        const Accessible& told = side_.Told();
        if (told.role != AccessibleRole::Default && kind == QAccessible::Name) {
            return QString::fromStdString(told.name);
        }
        if (told.role != AccessibleRole::Default && kind == QAccessible::Description) {
            return QString::fromStdString(told.description);
        }
        // With the Default role every text, and with any role every kind other than name and
        // description, is Qt's own answer.
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const Accessible& told = side_.Told();
        if (told.role == AccessibleRole::CheckButton) {
            state.checkable = true;
            state.checked = told.checked;
        }
        // Being unavailable only ever adds disabled; an available control keeps whatever state Qt
        // reports.
        if (!told.available) {
            state.disabled = true;
        }
        return state;
    }

    QStringList actionNames() const override {
        const AccessibleRole role = side_.Told().role;
        if (role == AccessibleRole::Default) {
            return QAccessibleWidget::actionNames();
        }
        if (!Pressable(role)) {
            return {};  // a text or a list: nothing to press
        }
        // A check button offers toggle and the other pressable roles offer press; doAction accepts
        // either name.
        return {role == AccessibleRole::CheckButton ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        const AccessibleRole role = side_.Told().role;
        if (Pressable(role) && (name == pressAction() || name == toggleAction())) {
            side_.Press();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

  private:
    AccessibleSide& side_;
};

// Both casts must succeed, since the object must be a widget and an AccessibleSide at once; null
// lets Qt look elsewhere for an interface.
QAccessibleInterface* InterfaceFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    auto* side = dynamic_cast<AccessibleSide*>(object);
    if (widget == nullptr || side == nullptr) {
        return nullptr;
    }
    return new AccessibleControl(widget, *side);
}

}  // namespace

void InstallAccessibleControls() {
    // The static flag keeps repeated calls from installing the factory twice.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(InterfaceFor);
    }
}

void AnnounceStateChange(QObject* control, const Accessible& before, const Accessible& now) {
    // When no assistive client listens, nothing is built or sent.
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessible::State changed;
    changed.checked = before.checked != now.checked;
    changed.disabled = before.available != now.available;
    if (changed.checked || changed.disabled) {
        QAccessibleStateChangeEvent event(control, changed);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace platform::qt
