// IStaticText: a label (QLabel); alignment from DT_* styles.
#pragma once

#include "text_control.h"

class IStaticText : public ITextControl {
public:
    // Only WS_VISIBLE is a set bit here; DT_LEFT and DT_TOP are zero and name the alignment the
    // label gets without other DT bits.
    static constexpr IStyle defaultStyle() { return WS_VISIBLE | DT_LEFT | DT_TOP; }
    IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
                IStyle style = defaultStyle());
    IString text() const override;
    IStaticText& setText(const IString& text) override;
};
