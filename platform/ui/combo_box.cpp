/*
 * Wraps a QComboBox as a text control. User choices and select() raise `selected` through
 * raiseSelected(), and every other change made by the program runs under a QSignalBlocker, so it
 * raises nothing. With an entry field, typing raises `edit` and drops the current line.
 */
#include "combo_box.h"

#include <QComboBox>
#include <QLineEdit>

#include "event.h"
#include "exception.h"
#include "line_entry.h"

namespace {
QComboBox* box(QWidget* widget) { return static_cast<QComboBox*>(widget); }
}  // namespace

IComboBox::IComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : ITextControl(id, parent, owner, new QComboBox(parentWidgetFor(parent)), style | WS_VISIBLE) {
    QComboBox* combo = box(widget());
    combo->setEditable((style & CBS_DROPDOWN) != 0);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // activated is emitted for every user choice, even of the line already current, so choosing it
    // again still raises `selected`.
    QObject::connect(combo, &QComboBox::activated, signalContext(), [this] { raiseSelected(); });
    if (QLineEdit* line = combo->lineEdit()) {
        // What is typed stays as typed: no completion to a line, and leaving the
        // entry field selects no line whose text it equals.
        combo->setCompleter(nullptr);
        QObject::disconnect(line, &QLineEdit::editingFinished, combo, nullptr);
        makeLineEntry(line, combo);
        QObject::connect(line, &QLineEdit::textEdited, signalContext(), [this, combo, line](const QString& typed) {
            if (combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) != typed) {
                const int cursor = line->cursorPosition();
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(-1);
                combo->setEditText(typed);
                line->setCursorPosition(cursor);
            }
            IControlEvent event(IEvent::edit, this, this->id());
            raiseEvent(event);
        });
    }
    moveSizeTo(rectangle);
}

void IComboBox::raiseSelected() {
    IControlEvent event(IEvent::select, this, id());
    raiseEvent(event);
}

long IComboBox::addAsLast(const IString& text) {
    const QSignalBlocker blocker(box(widget()));
    box(widget())->addItem(qtText(text, textEncoding()));
    // QComboBox makes the first line added to an empty box current; resetting the index to -1
    // keeps a new box without a selection.
    if (box(widget())->count() == 1) box(widget())->setCurrentIndex(-1);
    return box(widget())->count() - 1;
}

IComboBox& IComboBox::removeAll() {
    const QSignalBlocker blocker(box(widget()));
    box(widget())->clear();
    return *this;
}

long IComboBox::count() const { return box(widget())->count(); }

IString IComboBox::itemText(long index) const {
    return textOf(box(widget())->itemText(static_cast<int>(index)), textEncoding());
}

IComboBox& IComboBox::setItemText(long index, const IString& text) {
    box(widget())->setItemText(static_cast<int>(index), qtText(text, textEncoding()));
    return *this;
}

// The range is checked here because QComboBox would otherwise ignore a bad index. The blocker
// silences the widget's own signals, so `selected` is raised once, by raiseSelected().
IComboBox& IComboBox::select(long index) {
    if (index < 0 || index >= count())
        throw IAccessError("The combination box has no line " + IString::number(index) + ".");
    {
        const QSignalBlocker blocker(box(widget()));
        box(widget())->setCurrentIndex(static_cast<int>(index));
    }
    raiseSelected();
    return *this;
}

IComboBox& IComboBox::deselect() {
    const QSignalBlocker blocker(box(widget()));
    box(widget())->setCurrentIndex(-1);
    return *this;
}

long IComboBox::selection() const { return box(widget())->currentIndex(); }

long IComboBox::locateText(const IString& text, long startIndex) const {
    const QString wanted = qtText(text, textEncoding());
    for (long i = std::max(0L, startIndex); i < count(); ++i)
        if (box(widget())->itemText(static_cast<int>(i)) == wanted) return i;
    return notFound;
}

IString IComboBox::text() const { return textOf(box(widget())->currentText(), textEncoding()); }

IComboBox& IComboBox::setText(const IString& text) {
    const QSignalBlocker blocker(box(widget()));
    // A drop-down list with no selected line is left unchanged.
    if (box(widget())->isEditable())
        box(widget())->setEditText(qtText(text, textEncoding()));
    else if (selection() != notFound)
        box(widget())->setItemText(box(widget())->currentIndex(), qtText(text, textEncoding()));
    return *this;
}

// Flips bottom-up y to the parent's top-down y: minY 10 and maxY 110 in a 300-high parent give top
// 190. A rectangle at least as high as the closed box keeps its top and is cut to that height.
QRect IComboBox::widgetGeometry(const IRectangle& r, int parentHeight) const {
    const QRect whole(r.minX(), parentHeight - r.maxY(), r.width(), r.height());
    if (r.height() < minimumHeight()) return withMinimumHeight(whole);
    return QRect(whole.topLeft(), QSize(r.width(), minimumHeight()));
}

int IComboBox::minimumHeight() const { return box(widget())->sizeHint().height(); }
