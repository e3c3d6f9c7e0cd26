#include "stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;

void onStopSignal(int signal) {
    if (caught == 0) caught = signal;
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
