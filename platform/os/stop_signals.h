// SIGINT, SIGTERM and SIGHUP caught instead of ending the process, so that a
// program can end at its next safe point with its files in order.
#pragma once

#include <csignal>
#include <sys/time.h>

// From now on the three signals are caught and remembered.
void catchStopSignals();

// The first stop signal caught, or 0.
int stopSignal();

// A blocking wait (for a lock) that a stop signal ends: while the object
// lives, SIGALRM breaks off any blocking system call with EINTR every
// STOP_CHECK_SECONDS (the first time after at most `firstSeconds`), so that
// the waiting loop looks at stopSignal() and at its own clock in time. The
// previous SIGALRM handler and timer come back when it goes.
class StoppableWait {
public:
    static constexpr double STOP_CHECK_SECONDS = 0.1;

    explicit StoppableWait(double firstSeconds = STOP_CHECK_SECONDS);
    ~StoppableWait();
    StoppableWait(const StoppableWait&) = delete;
    StoppableWait& operator=(const StoppableWait&) = delete;

private:
    struct sigaction previousAction_ {};
    itimerval previousTimer_{};
};
