/*
 * A fixed-size about box: a canvas laid out in dialog units with three static texts and an OK
 * button. Pressing OK dismisses the frame window that owns the canvas, with the button's id as the
 * result.
 */
#include "about_box.h"

#include "dialog_units.h"
#include "frame_window.h"
#include "resource_text.h"

namespace {

// Control ids. OK_BUTTON is also the result value passed to dismiss.
enum : unsigned long { PRODUCT_NAME = 101, DESCRIPTION = 104, VERSION = 103, OK_BUTTON = 2 };

constexpr IStyle TEXT_STYLE = IStaticText::defaultStyle() | DT_LEFT | DT_TOP;
constexpr IStyle BUTTON_STYLE = IPushButton::defaultStyle() | WS_TABSTOP;

}  // namespace

AboutBox::AboutBox(IWindow* parent, IWindow* owner)
    : ICanvas(WINDOW_ID, parent, owner, IRectangle(), 0),
      productName(PRODUCT_NAME, this, this, dialogRect(IRectangle(46, 80, 109, 88)), TEXT_STYLE),
      description(DESCRIPTION, this, this, dialogRect(IRectangle(34, 67, 120, 75)), TEXT_STYLE),
      version(VERSION, this, this, dialogRect(IRectangle(38, 54, 116, 62)), TEXT_STYLE),
      okButton(OK_BUTTON, this, this, dialogRect(IRectangle(57, 6, 97, 20)), BUTTON_STYLE) {
    ICommandHandler::handleEventsFor(this);
    // The canvas is sized to 154 by 95 dialog units, converted the same way as each child's
    // rectangle.
    sizeTo(dialogRect(IRectangle(0, 0, 154, 95)).size());
    setTexts();
}

AboutBox::~AboutBox() = default;

IRectangle AboutBox::dialogRect(const IRectangle& dialogUnits) { return convertDialogRect(dialogUnits); }

void AboutBox::setTexts() {
    productName.setText(resourceText(10057));
    description.setText(resourceText(10058));
    // The version text is fixed here. The other three texts come from resources.
    version.setText("Version 0.95");
    okButton.setText(resourceText(10062));
}

bool AboutBox::command(ICommandEvent& event) {
    // Commands with other ids return false, so they are left to other handlers.
    if (event.commandId() != OK_BUTTON) return false;
    // The owner given to the constructor must be an IFrameWindow, since this cast is unchecked.
    static_cast<IFrameWindow*>(owner())->dismiss(OK_BUTTON);
    return true;
}
