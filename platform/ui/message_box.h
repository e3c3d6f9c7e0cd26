// IMessageBox: a message box owned by a window (QMessageBox, application
// modal). Without a title of its own it shows the title of the owner's frame.
// Esc, or closing the box, answers Cancel where the box has that button and
// on a Yes/No box too, whose Esc thus leaves the question unanswered.
// Its text is shown in the file system's encoding: the program's messages name
// files, and are ASCII besides.
#pragma once

#include "istring.h"
#include "styles.h"

class IWindow;

class IMessageBox {
public:
    enum Response { enter, ok, cancel, yes, no, unknown };
    // Style flags of a message box.
    enum Style : unsigned {
        okButton = 0x1,
        okCancelButton = 0x2,
        yesNoButton = 0x4,
        yesNoCancelButton = 0x8,
        informationIcon = 0x10,
        warningIcon = 0x20,
        errorIcon = 0x40,
        queryIcon = 0x80,
        applicationModal = 0x100,
        moveable = 0x200,
        noHelp = 0x400,
    };

    explicit IMessageBox(IWindow* owner);
    IMessageBox& setTitle(const IString& title);
    // Shows the box and waits for the answer.
    Response show(const IString& text, unsigned style);

private:
    IWindow* owner_;
    IString title_;
    bool hasTitle_ = false;
};
