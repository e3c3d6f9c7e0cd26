/*
 * Builds IStaticText on a plain-text QLabel whose alignment comes from the DT_* bits of its style.
 * Text passes through the control's text encoding in both directions.
 */
#include "static_text.h"

#include <QLabel>

namespace {

// Centre beats right and vertical centre beats bottom when both bits are set; with neither, the
// text sits at left and top, because DT_LEFT and DT_TOP are zero.
Qt::Alignment alignmentOf(IStyle style) {
    Qt::Alignment horizontal = (style & DT_CENTER)  ? Qt::AlignHCenter
                               : (style & DT_RIGHT) ? Qt::AlignRight
                                                    : Qt::AlignLeft;
    Qt::Alignment vertical = (style & DT_VCENTER)  ? Qt::AlignVCenter
                             : (style & DT_BOTTOM) ? Qt::AlignBottom
                                                   : Qt::AlignTop;
    return horizontal | vertical;
}

}  // namespace

IStaticText::IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : ITextControl(id, parent, owner, new QLabel(parentWidgetFor(parent)), style | WS_VISIBLE) {
    static_cast<QLabel*>(widget())->setAlignment(alignmentOf(style));
    static_cast<QLabel*>(widget())->setTextFormat(Qt::PlainText);
    moveSizeTo(rectangle);
}

IString IStaticText::text() const { return textOf(static_cast<QLabel*>(widget())->text(), textEncoding()); }

IStaticText& IStaticText::setText(const IString& text) {
    static_cast<QLabel*>(widget())->setText(qtText(text, textEncoding()));
    return *this;
}
