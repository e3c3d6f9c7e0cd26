// ExceptionHandlerFn: the exception box. Installed for all windows, it shows an
// exception that escaped from the handling of an event: OK lets the program go
// on, Cancel lets the exception leave the message loop.
#pragma once

#include "window.h"

class ExceptionHandlerFn : public IWindow::ExceptionFn {
public:
    bool handleException(IException& exception, IEvent& event) override;
};
