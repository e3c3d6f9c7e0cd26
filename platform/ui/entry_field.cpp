/*
 * Builds a QLineEdit whose user edits raise `edit`, and whose geometry puts the frame outside the
 * program's rectangle.
 */
#include "entry_field.h"

#include <QLineEdit>

#include "event.h"
#include "line_entry.h"

namespace {
// Pixels that the frame reaches past each side of the given rectangle.
constexpr int frameMargin = 3;
}

IEntryField::IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : ITextControl(id, parent, owner, new QLineEdit(parentWidgetFor(parent)), style | WS_VISIBLE) {
    auto* line = static_cast<QLineEdit*>(widget());
    makeLineEntry(line, line);
    QObject::connect(line, &QLineEdit::textEdited, signalContext(), [this] {
        IControlEvent event(IEvent::edit, this, this->id());
        raiseEvent(event);
    });
    moveSizeTo(rectangle);
}

IString IEntryField::text() const { return textOf(static_cast<QLineEdit*>(widget())->text(), textEncoding()); }

IEntryField& IEntryField::setText(const IString& text) {
    static_cast<QLineEdit*>(widget())->setText(qtText(text, textEncoding()));
    return *this;
}

QRect IEntryField::widgetGeometry(const IRectangle& r, int parentHeight) const {
    // Converts to top-down y, then grows each side by 3 pixels: a rectangle 100 wide and 20 high
    // becomes a widget 106 by 26 before the minimum height applies.
    const QRect inside(r.minX(), parentHeight - r.maxY(), r.width(), r.height());
    return withMinimumHeight(inside.adjusted(-frameMargin, -frameMargin, frameMargin, frameMargin));
}

int IEntryField::minimumHeight() const { return widget()->sizeHint().height(); }
