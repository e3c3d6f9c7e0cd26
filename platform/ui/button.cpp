/*
 * Wraps Qt push buttons, check boxes and radio buttons as IButton controls. Clicks become command
 * or select events raised on the control. Text is converted between Qt's & mnemonics and the ~
 * form. Radio buttons share a QButtonGroup that is stored as a property on their parent widget.
 */
#include "button.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "event.h"
#include "help_window.h"

namespace {

void raiseSelected(IWindow* control) {
    IControlEvent event(IEvent::select, control, control->id());
    control->raiseEvent(event);
}

QButtonGroup* radioGroupFor(QWidget* parent, bool startGroup) {
    const char* const property = "tulmRadioGroup";
    auto* group = parent->property(property).value<QButtonGroup*>();
    // A WS_GROUP button, or a parent that has no group yet, starts a new group; later buttons join
    // the most recent one.
    if (!group || startGroup) {
        group = new QButtonGroup(parent);
        parent->setProperty(property, QVariant::fromValue(group));
    }
    return group;
}

}  // namespace

IButton::IButton(unsigned long id, IWindow* parent, IWindow* owner, QAbstractButton* button, IStyle style)
    : ITextControl(id, parent, owner, button, style) {}

QAbstractButton* IButton::button() const { return static_cast<QAbstractButton*>(widget()); }

int IButton::minimumHeight() const { return widget()->sizeHint().height(); }

IString IButton::text() const {
    QString text = button()->text();
    // A placeholder protects escaped ampersands: &Save && Exit becomes ~Save & Exit.
    text.replace("&&", QString(QChar(1)));
    text.replace('&', '~');
    text.replace(QChar(1), '&');
    return textOf(text, textEncoding());
}

IButton& IButton::setText(const IString& text) {
    button()->setText(mnemonicText(text, textEncoding()));
    return *this;
}

IButton& IButton::click() {
    button()->click();
    return *this;
}

IPushButton::IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IButton(id, parent, owner, new QPushButton(parentWidgetFor(parent)), style | WS_VISIBLE),
      help_((style & BS_HELP) != 0) {
    auto* push = static_cast<QPushButton*>(widget());
    // With autoDefault off, only a BS_DEFAULT button is the default, and focus does not move the
    // default to another button.
    push->setAutoDefault(false);
    push->setDefault((style & BS_DEFAULT) != 0);
    QObject::connect(push, &QPushButton::clicked, signalContext(), [this] { pressed(); });
    moveSizeTo(rectangle);
}

bool IPushButton::widgetEvent(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return and Enter click the focused push button instead of passing the key on.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    click();
    return true;
}

bool IPushButton::isDefault() const { return static_cast<QPushButton*>(widget())->isDefault(); }

void IPushButton::pressed() {
    if (help_) {
        // A BS_HELP button shows help for the focused window instead of raising a command, and
        // does nothing when there is no current help window.
        if (IHelpWindow* help = IHelpWindow::current()) help->showHelpForFocus();
        return;
    }
    ICommandEvent event(IEvent::command, this, id());
    raiseEvent(event);
}

ICheckBox::ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IButton(id, parent, owner, new QCheckBox(parentWidgetFor(parent)), style | WS_VISIBLE) {
    QObject::connect(button(), &QAbstractButton::clicked, signalContext(), [this] { raiseSelected(this); });
    moveSizeTo(rectangle);
}

bool ICheckBox::isSelected() const { return button()->isChecked(); }

ICheckBox& ICheckBox::select(bool checked) {
    button()->setChecked(checked);
    return *this;
}

IRadioButton::IRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IButton(id, parent, owner, new QRadioButton(parentWidgetFor(parent)), style | WS_VISIBLE) {
    // Only a button with a parent widget joins a group; within a group, checking one button
    // unchecks the others.
    if (QWidget* holder = button()->parentWidget()) radioGroupFor(holder, (style & WS_GROUP) != 0)->addButton(button());
    QObject::connect(button(), &QAbstractButton::clicked, signalContext(), [this] { raiseSelected(this); });
    moveSizeTo(rectangle);
}

bool IRadioButton::isSelected() const { return button()->isChecked(); }

IRadioButton& IRadioButton::select() {
    button()->setChecked(true);
    return *this;
}

IRadioButton& IRadioButton::deselect() {
    QButtonGroup* group = button()->group();
    // An exclusive group keeps its checked button from being unchecked, so exclusivity is lifted
    // around the change.
    if (group) group->setExclusive(false);
    button()->setChecked(false);
    if (group) group->setExclusive(true);
    return *this;
}
