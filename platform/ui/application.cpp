/*
 * Keeps the one application object: setArgs creates the Qt application once, from copied
 * arguments. run executes the loop and rethrows the exception that leaveMessageLoop recorded.
 */
#include "application.h"

#include <QApplication>

#include "font.h"

IApplication& IApplication::current() {
    static IApplication application;
    return application;
}

IApplication& IApplication::setArgs(int argc, char** argv) {
    if (!QApplication::instance()) {
        argc_ = argc;
        // The arguments are copied and ended with a null pointer, because QApplication keeps
        // referring to argc and argv while it lives.
        argv_.assign(argv, argv + argc);
        argv_.push_back(nullptr);
        qtApplication_ = new QApplication(argc_, argv_.data());
    }
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window draws in the font the dialog units are computed from.
    QApplication::setFont(IFont().qFont());
    return *this;
}

void IApplication::run() {
    // A stale exception is cleared first, so only one recorded during this loop is rethrown.
    pending_ = nullptr;
    QApplication::exec();
    std::exception_ptr left = pending_;
    pending_ = nullptr;
    if (left) std::rethrow_exception(left);
}

void IApplication::leaveMessageLoop(std::exception_ptr exception) {
    pending_ = exception;
    QCoreApplication::exit(0);
}

void IApplication::rethrowPending() const {
    if (pending_) std::rethrow_exception(pending_);
}

void IApplication::beep(unsigned long, unsigned long) {
    ++beeps_;
    QApplication::beep();
}
