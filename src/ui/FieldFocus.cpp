#include "ui/FieldFocus.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>

namespace ui {

namespace {

QLineEdit* editOf(QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(control);
}

// Watches the boxes of one window. Tab, Backtab and a mnemonic are served by Qt itself.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason) {
            SelectWholeText(qobject_cast<QWidget*>(watched));
        }
        return false;
    }
};

} // namespace

void SelectWholeText(QWidget* control) {
    QLineEdit* box = editOf(control);
    if (!box) return;
    if (box->inputMask().isEmpty()) {
        box->selectAll();
    } else {
        box->deselect();
        box->setCursorPosition(0);
    }
}

void FocusField(QWidget* control) {
    if (!control) return;
    control->setFocus(Qt::OtherFocusReason);
    SelectWholeText(control);
}

void SelectTextOnFocus(QWidget* window) {
    auto* filter = new SelectOnFocus(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // A combo box's own edit gets the combo's focus events passed on; the combo is watched.
        if (qobject_cast<QComboBox*>(child->parentWidget()) && qobject_cast<QLineEdit*>(child))
            continue;
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child))
            child->installEventFilter(filter);
    }
}

} // namespace ui
