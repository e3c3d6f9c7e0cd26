/*
 * Window-modal when the widget has a parent, otherwise application-modal.
 */
#include "modality.h"

#include <QWidget>

void setProgramModal(QWidget* window) {
    window->setWindowModality(window->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
}
