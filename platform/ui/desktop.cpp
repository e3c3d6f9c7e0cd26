/*
 * Returns the primary screen's pixel size, or an empty ISize when there is no screen.
 */
#include "desktop.h"

#include <QGuiApplication>
#include <QScreen>

ISize desktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return ISize();
    const QSize size = screen->size();
    return ISize(size.width(), size.height());
}
