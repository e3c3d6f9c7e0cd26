// ICanvas: a plain window on which the program places its controls by
// rectangle (a QWidget without layout). Pages and dialogs derive from it.
// Enter that no control takes presses the canvas's default button (BS_DEFAULT).
#pragma once

#include "window.h"

class ICanvas : public IWindow {
public:
    enum ColorArea { background };

    ICanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
            IStyle style = WS_VISIBLE);
    ICanvas& setColor(ColorArea area, const IColor& color);

protected:
    bool widgetEvent(QEvent* event) override;
};
