/*
 * Shows a QMessageBox for a text and a set of style flags, and maps the button pressed back to a
 * Response. The helpers turn the flags into Qt buttons and an icon, each taking the first flag it
 * finds in a fixed order. show builds the box, chooses its title and escape button, runs it
 * modally and converts the answer.
 */
#include "message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "frame_window.h"
#include "modality.h"
#include "text_control.h"

namespace {

// Flags are tested in this order, so okCancelButton | yesNoButton gives Ok and Cancel, and
// okButton or no button flag gives Ok alone.
QMessageBox::StandardButtons buttonsOf(unsigned style) {
    if (style & IMessageBox::okCancelButton) return QMessageBox::Ok | QMessageBox::Cancel;
    if (style & IMessageBox::yesNoButton) return QMessageBox::Yes | QMessageBox::No;
    if (style & IMessageBox::yesNoCancelButton) return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(unsigned style) {
    if (style & IMessageBox::informationIcon) return QMessageBox::Information;
    if (style & IMessageBox::warningIcon) return QMessageBox::Warning;
    if (style & IMessageBox::errorIcon) return QMessageBox::Critical;
    if (style & IMessageBox::queryIcon) return QMessageBox::Question;
    return QMessageBox::NoIcon;
}

// Any value other than these four buttons becomes unknown.
IMessageBox::Response responseOf(int button) {
    switch (button) {
    case QMessageBox::Ok: return IMessageBox::ok;
    case QMessageBox::Cancel: return IMessageBox::cancel;
    case QMessageBox::Yes: return IMessageBox::yes;
    case QMessageBox::No: return IMessageBox::no;
    default: return IMessageBox::unknown;
    }
}

}  // namespace

IMessageBox::IMessageBox(IWindow* owner) : owner_(owner) {}

IMessageBox& IMessageBox::setTitle(const IString& title) {
    title_ = title;
    hasTitle_ = true;
    return *this;
}

IMessageBox::Response IMessageBox::show(const IString& text, unsigned style) {
    QWidget* ownerWidget = owner_ ? owner_->widget() : nullptr;
    QMessageBox box(iconOf(style), QString(), qtText(text, ITextEncoding::fileName), buttonsOf(style), ownerWidget);
    // A title set with setTitle wins even when empty; otherwise an owner whose frame window is an
    // IFrameWindow lends its title.
    IString title = title_;
    if (!hasTitle_ && owner_)
        if (auto* frame = dynamic_cast<IFrameWindow*>(owner_->frameWindow())) title = frame->titleText();
    box.setWindowTitle(qtText(title));
    box.setTextFormat(Qt::PlainText);
    setProgramModal(&box);
    box.setEscapeButton(QMessageBox::NoButton);
    if (style & okCancelButton) box.setEscapeButton(QMessageBox::Cancel);
    // A Yes/No box gets a hidden reject button as its escape button, so Esc or closing the box
    // clicks it and show answers cancel.
    QPushButton* unanswered = nullptr;
    if (style & yesNoButton) {
        unanswered = box.addButton(QString(), QMessageBox::RejectRole);
        unanswered->hide();
        box.setEscapeButton(unanswered);
    }
    const int answer = box.exec();
    return unanswered && box.clickedButton() == unanswered ? cancel : responseOf(answer);
}
