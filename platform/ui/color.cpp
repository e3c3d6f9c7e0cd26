/*
 * Sets the three parts of a named colour; dialogBackground copies the application palette's window
 * colour at construction.
 */
#include "color.h"

#include <QApplication>
#include <QPalette>

IColor::IColor(Value value) {
    switch (value) {
    case white: red_ = green_ = blue_ = 255; break;
    case black: red_ = green_ = blue_ = 0; break;
    case dialogBackground: {
        const QColor window = QApplication::palette().color(QPalette::Window);
        red_ = window.red();
        green_ = window.green();
        blue_ = window.blue();
        break;
    }
    }
}
