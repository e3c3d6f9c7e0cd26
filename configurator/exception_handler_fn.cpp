/*
 * Shows the last text of an exception that escaped event handling in a modal box titled with the
 * exception's name, and returns whether the sysop chose OK.
 */
#include "exception_handler_fn.h"

#include "event.h"
#include "exception.h"
#include "message_box.h"

bool ExceptionHandlerFn::handleException(IException& exception, IEvent& event) {
    IString text = "Encountered an exception:\n\n";
    // With no texts at all, a fixed notice stands in for the message.
    if (exception.textCount() == 0)
        text += "No error text available";
    else
        text += exception.text(exception.textCount() - 1);

    IMessageBox box(event.window());
    box.setTitle(exception.name());
    const IMessageBox::Response answer = box.show(text, IMessageBox::okCancelButton | IMessageBox::informationIcon |
                                                            IMessageBox::applicationModal | IMessageBox::moveable);
    // Any answer other than OK yields false.
    return answer == IMessageBox::ok;
}
