// The About box and the Execute dialog, opened from the main window's menu.
#include "button.h"
#include "dialog_units.h"
#include "help_window.h"
#include "layout_fit.h"
#include "main_help.h"
#include "program_fixture.h"

namespace {

// One expected control: its window id, the text it must show, and its rectangle in dialog units,
// which expectControls converts to pixels before comparing.
struct ControlCase {
    unsigned long id;
    const char* text;
    IRectangle dialogUnits;
};

// Each control stands at its rectangle with its text.
void expectControls(IFrameWindow& frame, const std::vector<ControlCase>& controls) {
    // ASSERT_NE inside this helper returns only from expectControls, so a missing control stops
    // the remaining controls from being checked while the calling lambda goes on with its own
    // checks.
    for (const ControlCase& control : controls) {
        auto* window = findWindowAs<ITextControl>(&frame, control.id);
        ASSERT_NE(window, nullptr) << control.id;
        EXPECT_EQ(window->text(), control.text) << control.id;
        // The control's id is streamed into every failure message so that a mismatch names the
        // control it concerns.
        EXPECT_TRUE(window->rect() == convertDialogRect(control.dialogUnits)) << control.id;
    }
}

}  // namespace

TEST_F(ProgramTest, AboutBoxShowsNameDescriptionAndVersion) {
    // The steps registered with inspectFrame run against the modal frames that open during the
    // following sendCommand calls, in order. finished() is checked afterwards to show every step
    // ran.
    ModalScript script;
    script.inspectFrame([](IFrameWindow& frame) {
        EXPECT_EQ(frame.titleText(), "About Corvander/2");
        ASSERT_NE(frame.client(), nullptr);
        EXPECT_EQ(frame.client()->id(), 1015u);
        // Only the client's size is compared with the converted 154 x 95 dialog units; its
        // position inside the frame is not checked.
        EXPECT_EQ(frame.client()->size(), convertDialogRect(IRectangle(0, 0, 154, 95)).size());
        expectControls(frame, {{101, "Corvander/2", IRectangle(46, 80, 109, 88)},
                               {104, "Configuration Utility", IRectangle(34, 67, 120, 75)},
                               {103, "Version 0.95", IRectangle(38, 54, 116, 62)},
                               {2, "OK", IRectangle(57, 6, 97, 20)}});
        // The screenshot is taken before OK is clicked, while the frame is still shown.
        expectFitAndSaveScreenshot(frame.widget(), "about_box.png");
        findWindowAs<IPushButton>(&frame, 2)->click();
        // Clicking OK ends the dialog with the button's own id, 2, as its result.
        EXPECT_EQ(frame.result(), 2u);
    });
    // sendCommand returns only after the modal frame has been dismissed, so the inspection step
    // has already run when finished() is checked.
    EXPECT_TRUE(sendCommand(5010));
    EXPECT_TRUE(script.finished());
    // After OK, no visible frame with the id checked in the step is left behind.
    EXPECT_TRUE(visibleFrames(1015).empty());
}

TEST_F(ProgramTest, ExecuteDialogListsTheJobTypesAndStartsNothing) {
    ModalScript script;
    script.inspectFrame([](IFrameWindow& frame) {
        EXPECT_EQ(frame.titleText(), "Execute");
        ASSERT_NE(frame.client(), nullptr);
        EXPECT_EQ(frame.client()->id(), 1000u);
        EXPECT_EQ(frame.client()->size(), convertDialogRect(IRectangle(0, 0, 144, 81)).size());
        expectControls(frame, {{101, "Move", IRectangle(15, 65, 50, 75)},
                               {102, "Forward", IRectangle(15, 50, 62, 60)},
                               {103, "Reject", IRectangle(15, 35, 55, 45)},
                               {104, "Kill", IRectangle(15, 20, 43, 30)},
                               {105, "~Copy", IRectangle(15, 5, 48, 15)},
                               {106, "Do it!", IRectangle(85, 61, 125, 75)},
                               {107, "Test", IRectangle(85, 43, 125, 57)},
                               {2, "Cancel", IRectangle(85, 25, 125, 39)},
                               {108, "Help", IRectangle(85, 7, 125, 21)}});
        // All five job-type check boxes, 101 to 105, start unchecked on every opening.
        for (unsigned long box = 101; box <= 105; ++box)
            EXPECT_FALSE(findWindowAs<ICheckBox>(&frame, box)->isSelected()) << box;
        // "Do it!" and "Test" start disabled, while Cancel and Help are usable.
        EXPECT_FALSE(findWindow(&frame, 106)->isEnabled());
        EXPECT_FALSE(findWindow(&frame, 107)->isEnabled());
        EXPECT_TRUE(findWindow(&frame, 2)->isEnabled());
        EXPECT_TRUE(findWindow(&frame, 108)->isEnabled());
        EXPECT_TRUE(findWindowAs<IPushButton>(&frame, 108)->isHelpButton());

        // Checking two boxes must leave no trace: the second opening below finds every box
        // unchecked again.
        findWindowAs<ICheckBox>(&frame, 101)->click();
        findWindowAs<ICheckBox>(&frame, 104)->click();
        EXPECT_TRUE(findWindowAs<ICheckBox>(&frame, 101)->isSelected());
        // The command events of the disabled buttons 106 and 107 are raised directly, past their
        // disabled state. A true result means the dialog consumed them, and the checks after the
        // second sendCommand show that they started nothing.
        for (unsigned long id : {106ul, 107ul}) {
            ICommandEvent press(IEvent::command, findWindow(&frame, id), id);
            EXPECT_TRUE(findWindow(&frame, id)->raiseEvent(press)) << id;
        }
        expectFitAndSaveScreenshot(frame.widget(), "execute_dialog.png");
        findWindowAs<IPushButton>(&frame, 2)->click();
        EXPECT_EQ(frame.result(), 2u);
    });
    // This second step runs at the second sendCommand(5005): the reopened dialog shows no box
    // checked, so nothing chosen in the first opening is kept.
    script.inspectFrame([](IFrameWindow& frame) {
        for (unsigned long box = 101; box <= 105; ++box)
            EXPECT_FALSE(findWindowAs<ICheckBox>(&frame, box)->isSelected()) << box;
        // dismiss(2) ends this opening with the same result that Cancel gives.
        frame.dismiss(2);
    });
    sendCommand(5005);
    sendCommand(5005);
    EXPECT_TRUE(script.finished());
    // Neither the configuration flag nor the move job list (first still equals end) was touched by
    // the pressed buttons.
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(MoveJobList.first, MoveJobList.end);
}

TEST_F(ProgramTest, EscDismissesAboutAndExecuteWithTheResultOfClosingThem) {
    ModalScript script;
    // The same step is registered twice, once for each of the two commands sent below, and they
    // run in that order.
    for (int dialog = 0; dialog < 2; ++dialog)
        script.inspectFrame([](IFrameWindow& frame) {
            pressDialogKey(&frame, DialogKey::escape);
            EXPECT_FALSE(frame.isVisible()) << frame.id();
            // Escape closes the frame with dismissedByClose, not with Cancel's id 2.
            EXPECT_EQ(frame.result(), IFrameWindow::dismissedByClose) << frame.id();
        });
    sendCommand(5010);
    sendCommand(5005);
    EXPECT_TRUE(script.finished());
    // seen() holding two entries confirms that both frames opened and the step ran for each.
    EXPECT_EQ(script.seen().size(), 2u);
}

TEST_F(ProgramTest, EnterRightAfterTheAboutBoxOpensPressesOK) {
    ModalScript script;
    script.inspectFrame([](IFrameWindow& frame) {
        // OK holds the focus right after the box opens, which is why the Enter below reaches it.
        EXPECT_TRUE(findWindow(&frame, 2)->hasFocus());
        pressDialogKey(&frame, DialogKey::enter);
        EXPECT_FALSE(frame.isVisible());
        EXPECT_EQ(frame.result(), 2u);
        // If Enter did not close the frame, it is dismissed here so that sendCommand returns and
        // the test fails instead of hanging.
        if (frame.isVisible()) frame.dismiss(IFrameWindow::dismissedByClose);
    });
    sendCommand(5010);
    EXPECT_TRUE(script.finished());
}

TEST_F(ProgramTest, EnterInExecutePressesTheFocusedButtonNotAnother) {
    ModalScript script;
    script.inspectFrame([](IFrameWindow& frame) {
        // With the focus on check box 101, Enter must not end the dialog.
        findWindow(&frame, 101)->setFocus();
        pressDialogKey(&frame, DialogKey::enter);
        EXPECT_TRUE(frame.isVisible());
        findWindow(&frame, 2)->setFocus();
        // Only with Cancel focused does Enter end the dialog, with Cancel's id 2.
        pressDialogKey(&frame, DialogKey::enter);
        EXPECT_FALSE(frame.isVisible());
        EXPECT_EQ(frame.result(), 2u);
    });
    sendCommand(5005);
    EXPECT_TRUE(script.finished());
}

TEST_F(ProgramTest, HelpWindowStaysUsableWhileExecuteIsOpen) {
    ModalScript script;
    script.inspectFrame([](IFrameWindow& frame) {
        findWindow(&frame, 102)->setFocus();
        // F1 with the focus on check box 102 opens the main help window at panel 220.
        pressKey(&frame, VK_F1);
        ASSERT_TRUE(isShown(*MainHelpWindow));
        EXPECT_EQ(MainHelpWindow->currentPanel(), 220u);
        clickKeysHelp(*MainHelpWindow);
        // The keys help switches the same help window to panel 100 while Execute is still open.
        EXPECT_EQ(MainHelpWindow->currentPanel(), 100u);
        pressHelpKey(*MainHelpWindow, DialogKey::escape);
        // Escape in the help window hides only the help; the Execute frame stays shown.
        EXPECT_FALSE(isShown(*MainHelpWindow));
        EXPECT_TRUE(frame.isVisible());
        // The final Escape closes Execute so that sendCommand(5005) can return.
        pressDialogKey(&frame, DialogKey::escape);
    });
    sendCommand(5005);
    EXPECT_TRUE(script.finished());
}
