// ISpinButton: a numeric spin field (QSpinBox). A value typed or spun by the
// user raises `edit`; spinTo and setRange from the program raise nothing. A
// value outside the range that the program spins to is shown as it is, until
// the user's first step or keystroke: a step moves it to the nearest value of
// the range that lies that way. It is at least as high as the desktop's spin box.
#pragma once

#include "geometry.h"
#include "window.h"

class ISpinButton : public IWindow {
public:
    static constexpr IStyle defaultStyle() { return WS_VISIBLE | SPBS_NUMERICONLY | SPBS_MASTER; }
    ISpinButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
                IStyle style = defaultStyle());

    ISpinButton& setRange(const IRange& range);
    IRange range() const;
    // The value shown, also one outside the range.
    long value() const;
    ISpinButton& spinTo(long value);

protected:
    int minimumHeight() const override;

private:
    bool programChange_ = false;
};
