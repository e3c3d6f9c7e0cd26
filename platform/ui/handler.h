// Handlers: objects that receive the events of the windows they are attached
// to (handleEventsFor). A window passes an event to its handlers in the order
// they were attached, then to its owner's, up to the frame window, until one
// returns true. Windows and handlers detach from each other when either goes.
#pragma once

#include <vector>

#include "event.h"

class IPageSelectEvent;

class IHandler {
public:
    IHandler() = default;
    IHandler(const IHandler&) = delete;
    IHandler& operator=(const IHandler&) = delete;
    virtual ~IHandler();

    IHandler& handleEventsFor(IWindow* window);
    IHandler& stopHandlingEventsFor(IWindow* window);

    // Calls the operation of this handler that fits the event; true when consumed.
    virtual bool dispatchHandlerEvent(IEvent& event) = 0;

private:
    friend class IWindow;
    std::vector<IWindow*> windows_;
};

class ICommandHandler : public IHandler {
public:
    bool dispatchHandlerEvent(IEvent& event) override;

protected:
    // Menu items, accelerator keys and push buttons.
    virtual bool command(ICommandEvent&) { return false; }
    // System-menu commands such as SC_CLOSE.
    virtual bool systemCommand(ICommandEvent&) { return false; }
};

class ISelectHandler : public IHandler {
public:
    bool dispatchHandlerEvent(IEvent& event) override;

protected:
    // A line chosen (by the user or the program), a check box or radio button clicked.
    virtual bool selected(IControlEvent&) { return false; }
    // Enter or a double click on a line of a list.
    virtual bool enter(IControlEvent&) { return false; }
};

class IEditHandler : public IHandler {
public:
    bool dispatchHandlerEvent(IEvent& event) override;

protected:
    // The user changed the text of an entry field, combination box, spin button or multi-line edit.
    virtual bool edit(IControlEvent&) { return false; }
};

class IPageHandler : public IHandler {
public:
    bool dispatchHandlerEvent(IEvent& event) override;

protected:
    // A notebook page has become the top page.
    virtual bool pageSelected(IPageSelectEvent&) { return false; }
};

class IHelpHandler : public IHandler {
public:
    bool dispatchHandlerEvent(IEvent& event) override;

protected:
    // HM_QUERY_KEYS_HELP: set the event's result to the keys-help panel and return true.
    virtual bool queryKeysHelp(IEvent&) { return false; }
};
