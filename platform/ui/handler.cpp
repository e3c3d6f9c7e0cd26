/*
 * Attaches handlers to windows and passes each event to the handler operation that matches its
 * kind. A handler keeps a list of the windows it was given, so its destructor can detach it from
 * each one. Each dispatch returns false for the kinds it does not handle, which lets the window
 * try its next handler.
 */
#include "handler.h"

#include <algorithm>

#include "notebook.h"
#include "window.h"

IHandler::~IHandler() {
    // Loops over a copy of windows_, so the loop is not disturbed if removeHandler changes that
    // list.
    for (IWindow* window : std::vector<IWindow*>(windows_)) window->removeHandler(this);
}

IHandler& IHandler::handleEventsFor(IWindow* window) {
    window->addHandler(this);
    windows_.push_back(window);
    return *this;
}

IHandler& IHandler::stopHandlingEventsFor(IWindow* window) {
    window->removeHandler(this);
    return *this;
}

bool ICommandHandler::dispatchHandlerEvent(IEvent& event) {
    // Both command kinds carry an ICommandEvent; they differ only in which operation receives
    // them.
    if (event.kind() == IEvent::command) return command(static_cast<ICommandEvent&>(event));
    if (event.kind() == IEvent::systemCommand) return systemCommand(static_cast<ICommandEvent&>(event));
    return false;
}

bool ISelectHandler::dispatchHandlerEvent(IEvent& event) {
    if (event.kind() == IEvent::select) return selected(static_cast<IControlEvent&>(event));
    if (event.kind() == IEvent::enter) return enter(static_cast<IControlEvent&>(event));
    return false;
}

bool IEditHandler::dispatchHandlerEvent(IEvent& event) {
    // Only an edit event whose handler returns true counts as consumed.
    return event.kind() == IEvent::edit && edit(static_cast<IControlEvent&>(event));
}

bool IPageHandler::dispatchHandlerEvent(IEvent& event) {
    return event.kind() == IEvent::pageSelect && pageSelected(static_cast<IPageSelectEvent&>(event));
}

bool IHelpHandler::dispatchHandlerEvent(IEvent& event) {
    return event.kind() == IEvent::keysHelp && queryKeysHelp(event);
}
