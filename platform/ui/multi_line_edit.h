// IMultiLineEdit: a text of several lines (QPlainTextEdit) that takes no
// character its text encoding cannot hold. text() separates
// lines with CR LF; setText takes CR LF, CR or LF. Typing raises `edit`; the
// program's changes raise nothing.
#pragma once

#include "text_control.h"

class IMultiLineEdit : public ITextControl {
public:
    static constexpr IStyle defaultStyle() { return WS_VISIBLE | MLS_BORDER; }
    IMultiLineEdit(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
                   IStyle style = defaultStyle());
    IString text() const override;
    IMultiLineEdit& setText(const IString& text) override;
    IMultiLineEdit& removeAll();

private:
    bool programChange_ = false;
};
