// IApplication: the one application object. It takes the process arguments
// (creating the Qt application), holds the user resource library and runs the
// message loop. The loop ends when a frame window without an owner is closed,
// or when an exception leaves it: run() then rethrows that exception.
#pragma once

#include <exception>
#include <vector>

#include "resource_library.h"

class QApplication;

class IApplication {
public:
    static IApplication& current();

    // Creates the Qt application from the process arguments; its font is
    // "System Proportional" (IFont()).
    IApplication& setArgs(int argc, char** argv);
    IResourceLibrary& userResourceLibrary() { return resources_; }

    // Runs the message loop until it ends; rethrows an exception that left it.
    void run();
    // Sounds the desktop's beep (the frequency in Hz and the duration in ms are
    // what the program asks for; the desktop decides the sound).
    void beep(unsigned long frequency, unsigned long duration);
    unsigned long beeps() const { return beeps_; }

    // The event that raised `exception` was not handled: every running loop ends
    // and the exception leaves the message loop.
    void leaveMessageLoop(std::exception_ptr exception);
    bool isLeavingMessageLoop() const { return pending_ != nullptr; }
    // Rethrows the exception that is leaving the message loop, if any.
    void rethrowPending() const;

private:
    IApplication() = default;
    int argc_ = 0;
    std::vector<char*> argv_;
    // Lives until the process ends: Qt must not be torn down by static destructors.
    QApplication* qtApplication_ = nullptr;
    IResourceLibrary resources_;
    std::exception_ptr pending_;
    unsigned long beeps_ = 0;
};
