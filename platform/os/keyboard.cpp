/*
 * Waits for a key by switching the terminal out of line mode and polling standard input in short
 * slices until input or a stop signal arrives, then restores the saved mode.
 */
#include "keyboard.h"

#include "stop_signals.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

void waitForKey() {
    if (!::isatty(STDIN_FILENO)) return;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    // Without ICANON a single key makes input readable, not only a full line; with ECHO off the
    // key is not shown.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // Short polls, so that a signal caught just before one is seen.
    constexpr int POLL_MILLISECONDS = 100;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (stopSignal() == 0) {
        int ready = ::poll(&input, 1, POLL_MILLISECONDS);
        // Any poll error other than an interrupt ends the wait instead of looping.
        if (ready > 0 || (ready < 0 && errno != EINTR)) break;
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
