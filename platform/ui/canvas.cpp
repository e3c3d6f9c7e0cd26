/*
 * Builds a plain widget with no layout as the canvas. When Return or Enter reaches it, the canvas
 * clicks the first push button among its direct children that is default, enabled and visible.
 */
#include "canvas.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

ICanvas::ICanvas(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IWindow(id, parent, owner, new QWidget(parentWidgetFor(parent)), style) {
    moveSizeTo(rectangle);
}

ICanvas& ICanvas::setColor(ColorArea, const IColor& color) {
    setBackgroundColor(color);
    return *this;
}

bool ICanvas::widgetEvent(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // Only direct children are searched, so a default button on a nested child window is not
    // pressed from here.
    for (QPushButton* button : widget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isDefault() && button->isEnabled() && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}
