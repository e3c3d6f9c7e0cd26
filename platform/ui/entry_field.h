// IEntryField: a one-line entry (QLineEdit). A change typed by the user raises
// `edit`; setText from the program raises nothing. Like Presentation Manager's
// entry field, its frame lies around the rectangle, not inside it; the field
// is at least as high as the desktop's line edit needs.
#pragma once

#include "text_control.h"

class IEntryField : public ITextControl {
public:
    static constexpr IStyle defaultStyle() { return WS_VISIBLE; }
    IEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
                IStyle style = defaultStyle());
    IString text() const override;
    IEntryField& setText(const IString& text) override;

protected:
    QRect widgetGeometry(const IRectangle& rectangle, int parentHeight) const override;
    int minimumHeight() const override;
};
