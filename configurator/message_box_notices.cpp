/*
 * Shows each configuration notice as an application-modal, movable message box with only an OK
 * button, owned by the window given at construction: an error icon for an invalid file or a failed
 * save, an information icon for a converted old file.
 */
#include "message_box_notices.h"

#include "message_box.h"

namespace {

void showNotice(IWindow* owner, const IString& text, unsigned icon) {
    IMessageBox(owner).show(text, IMessageBox::okButton | icon | IMessageBox::applicationModal | IMessageBox::moveable);
}

}  // namespace

void MessageBoxNotices::notValidFile(const IString& fileName) {
    showNotice(owner_, notValidFileText(fileName), IMessageBox::errorIcon);
}

void MessageBoxNotices::oldFileConverted(const IString& fileName) {
    showNotice(owner_, oldFileConvertedText(fileName), IMessageBox::informationIcon);
}

void MessageBoxNotices::saveFailed(const IString& fileName) {
    showNotice(owner_, saveFailedText(fileName), IMessageBox::errorIcon);
}
