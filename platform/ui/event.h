// Events that windows pass to their handlers. The first parameter carries the
// id of the control or command in its low 16 bits (number1()), as in
// Presentation Manager. window() is the window whose handlers are being called
// (it moves to the owner while the event goes up); controlWindow() is the
// window that raised it.
#pragma once

class IWindow;

class IEventParameter1 {
public:
    IEventParameter1(unsigned long value = 0) : value_(value) {}
    unsigned short number1() const { return static_cast<unsigned short>(value_ & 0xFFFF); }
    unsigned short number2() const { return static_cast<unsigned short>((value_ >> 16) & 0xFFFF); }
    unsigned long asUnsignedLong() const { return value_; }

private:
    unsigned long value_;
};

class IEvent {
public:
    enum Kind { command, systemCommand, select, enter, edit, pageSelect, keysHelp };

    IEvent(Kind kind, IWindow* controlWindow, unsigned long parameter1)
        : kind_(kind), window_(controlWindow), controlWindow_(controlWindow), parameter1_(parameter1) {}
    virtual ~IEvent() = default;

    Kind kind() const { return kind_; }
    IWindow* window() const { return window_; }
    IWindow* controlWindow() const { return controlWindow_; }
    IEventParameter1 parameter1() const { return parameter1_; }
    unsigned long result() const { return result_; }
    IEvent& setResult(unsigned long result) {
        result_ = result;
        return *this;
    }
    void setWindow(IWindow* window) { window_ = window; }

private:
    Kind kind_;
    IWindow* window_;
    IWindow* controlWindow_;
    IEventParameter1 parameter1_;
    unsigned long result_ = 0;
};

// A menu item, accelerator key or push button (command), or a system-menu command.
class ICommandEvent : public IEvent {
public:
    ICommandEvent(Kind kind, IWindow* source, unsigned long commandId) : IEvent(kind, source, commandId) {}
    unsigned long commandId() const { return parameter1().number1(); }
};

// A notification of a control: selection, enter or change of its text.
class IControlEvent : public IEvent {
public:
    IControlEvent(Kind kind, IWindow* control, unsigned long controlId) : IEvent(kind, control, controlId) {}
    unsigned long controlId() const { return parameter1().number1(); }
};
