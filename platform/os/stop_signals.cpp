/*
 * Keeps the first stop signal caught in a flag that the handler sets only once. While a
 * StoppableWait lives, a SIGALRM interval timer breaks off blocking calls. Its destructor puts
 * back the earlier handler and timer.
 */
#include "stop_signals.h"

#include <algorithm>
#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;

void onStopSignal(int signal) {
    if (caught == 0) caught = signal;
}

// Only there to break off the call that waits.
void onCheckAlarm(int) {}

timeval asTimeval(double seconds) {
    timeval value;
    value.tv_sec = static_cast<time_t>(seconds);
    value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(value.tv_sec)) * 1e6);
    // A zero it_value would disarm the timer, so a zero time becomes one microsecond; 0.1 gives 0
    // s and 100000 µs.
    if (value.tv_sec == 0 && value.tv_usec == 0) value.tv_usec = 1;
    return value;
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int stopSignal() { return caught; }

StoppableWait::StoppableWait(double firstSeconds) {
    struct sigaction action {};
    action.sa_handler = onCheckAlarm;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the waiting call must return.
    action.sa_flags = 0;
    sigaction(SIGALRM, &action, &previousAction_);
    itimerval timer{};
    // A negative firstSeconds becomes 0, so the first alarm comes after 1 µs; anything above 0.1
    // becomes 0.1.
    timer.it_value = asTimeval(std::clamp(firstSeconds, 0.0, STOP_CHECK_SECONDS));
    timer.it_interval = asTimeval(STOP_CHECK_SECONDS);
    setitimer(ITIMER_REAL, &timer, &previousTimer_);
}

StoppableWait::~StoppableWait() {
    setitimer(ITIMER_REAL, &previousTimer_, nullptr);
    sigaction(SIGALRM, &previousAction_, nullptr);
}
