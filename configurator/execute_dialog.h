// The Execute dialog: the five job types as check boxes, and the buttons
// "Do it!" and "Test", which are disabled: the dialog starts and changes
// nothing. Cancel closes it; Help asks for help. Shown modally by the main
// window's File, Do it.
#pragma once

#include "button.h"
#include "canvas.h"
#include "handler.h"

class ExecuteDialog : public ICanvas, public ICommandHandler, public ISelectHandler {
public:
    static constexpr unsigned long WINDOW_ID = 1000;

    ExecuteDialog(IWindow* parent, IWindow* owner);
    ~ExecuteDialog() override;

    virtual IRectangle dialogRect(const IRectangle& dialogUnits);

protected:
    bool command(ICommandEvent& event) override;
    bool selected(IControlEvent& event) override;

private:
    void setTexts();

    ICheckBox moveBox;
    ICheckBox forwardBox;
    ICheckBox rejectBox;
    ICheckBox killBox;
    ICheckBox copyBox;
    IPushButton doItButton;
    IPushButton testButton;
    IPushButton cancelButton;
    IPushButton helpButton;
};
