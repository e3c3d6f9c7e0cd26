/*
 * Builds a dialog of five job-type check boxes and four push buttons, placed in dialog units and
 * labelled from resource strings. Do it and Test are disabled in setTexts, and their commands,
 * like Help, are swallowed; only Cancel acts, dismissing the owning frame with its own id. Check
 * box clicks are reported handled and change nothing else.
 */
#include "execute_dialog.h"

#include "dialog_units.h"
#include "frame_window.h"
#include "resource_text.h"

namespace {

enum : unsigned long {
    MOVE_BOX = 101,
    FORWARD_BOX = 102,
    REJECT_BOX = 103,
    KILL_BOX = 104,
    COPY_BOX = 105,
    DO_IT_BUTTON = 106,
    TEST_BUTTON = 107,
    // Id 2 is the customary cancel id, and dismiss hands it back as the dialog's result.
    CANCEL_BUTTON = 2,
    HELP_BUTTON = 108,
};

constexpr IStyle BOX_STYLE = ICheckBox::defaultStyle() | WS_TABSTOP;
constexpr IStyle BUTTON_STYLE = IPushButton::defaultStyle() | WS_TABSTOP;

}  // namespace

ExecuteDialog::ExecuteDialog(IWindow* parent, IWindow* owner)
    : ICanvas(WINDOW_ID, parent, owner, IRectangle(), 0),
      moveBox(MOVE_BOX, this, this, dialogRect(IRectangle(15, 65, 50, 75)), BOX_STYLE),
      forwardBox(FORWARD_BOX, this, this, dialogRect(IRectangle(15, 50, 62, 60)), BOX_STYLE),
      rejectBox(REJECT_BOX, this, this, dialogRect(IRectangle(15, 35, 55, 45)), BOX_STYLE),
      killBox(KILL_BOX, this, this, dialogRect(IRectangle(15, 20, 43, 30)), BOX_STYLE),
      copyBox(COPY_BOX, this, this, dialogRect(IRectangle(15, 5, 48, 15)), BOX_STYLE),
      doItButton(DO_IT_BUTTON, this, this, dialogRect(IRectangle(85, 61, 125, 75)), BUTTON_STYLE),
      testButton(TEST_BUTTON, this, this, dialogRect(IRectangle(85, 43, 125, 57)), BUTTON_STYLE),
      cancelButton(CANCEL_BUTTON, this, this, dialogRect(IRectangle(85, 25, 125, 39)), BUTTON_STYLE),
      helpButton(HELP_BUTTON, this, this, dialogRect(IRectangle(85, 7, 125, 21)), BUTTON_STYLE | BS_HELP) {
    ICommandHandler::handleEventsFor(this);
    ISelectHandler::handleEventsFor(this);
    // The dialog's size, 144 by 81 dialog units, is converted to pixels like every control's
    // rectangle.
    sizeTo(dialogRect(IRectangle(0, 0, 144, 81)).size());
    setTexts();
}

ExecuteDialog::~ExecuteDialog() = default;

IRectangle ExecuteDialog::dialogRect(const IRectangle& dialogUnits) { return convertDialogRect(dialogUnits); }

void ExecuteDialog::setTexts() {
    moveBox.setText(resourceText(10000));
    forwardBox.setText(resourceText(10001));
    rejectBox.setText(resourceText(10002));
    killBox.setText(resourceText(10003));
    copyBox.setText(resourceText(10004));
    doItButton.setText(resourceText(10005));
    testButton.setText(resourceText(10006));
    cancelButton.setText(resourceText(10007));
    helpButton.setText(resourceText(10008));
    // The two buttons are disabled after their texts are set, so they show their labels but cannot
    // be pressed.
    testButton.disable();
    doItButton.disable();
}

bool ExecuteDialog::command(ICommandEvent& event) {
    switch (event.commandId()) {
    // owner() is taken to be the frame window that shows the dialog; dismiss closes it with
    // CANCEL_BUTTON as the result.
    case CANCEL_BUTTON: static_cast<IFrameWindow*>(owner())->dismiss(CANCEL_BUTTON); return true;
    case DO_IT_BUTTON:
    case TEST_BUTTON:
    case HELP_BUTTON: return true;
    default: return false;
    }
}

bool ExecuteDialog::selected(IControlEvent& event) {
    const unsigned long id = event.controlId();
    // Relies on the five box ids being consecutive, 101 to 105; a box outside that range would go
    // unhandled.
    return id >= MOVE_BOX && id <= COPY_BOX;
}
