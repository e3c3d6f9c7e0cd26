#include "keyboard.h"

#include "stop_signals.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Runs waitForKey in a child whose standard input is `input` (opened by the
// child); then the child reads what is waiting and exits with that byte, or 0.
pid_t startWaitingChild(const char* input) {
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int fd = open(input, O_RDWR);
        if (fd < 0) _exit(200);
        dup2(fd, STDIN_FILENO);
        waitForKey();
        termios mode{};
        if (tcgetattr(STDIN_FILENO, &mode) == 0) {
            mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
            mode.c_cc[VMIN] = 0;
            mode.c_cc[VTIME] = 1;
            tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        }
        char key = 0;
        if (read(STDIN_FILENO, &key, 1) != 1) key = 0;
        _exit(static_cast<unsigned char>(key));
    }
    return child;
}

// Whether `done` holds within `limit`, looking every millisecond.
bool holdsWithin(std::chrono::seconds limit, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        poll(nullptr, 0, 1);
    }
    return true;
}

// The terminal of `master` is in the mode that waitForKey sets while it waits.
bool inKeyWaitMode(int master) {
    termios mode{};
    return tcgetattr(master, &mode) == 0 && !(mode.c_lflag & (ICANON | ECHO)) && mode.c_cc[VMIN] == 1;
}

// Whether the process sleeps (its state in /proc is 'S').
bool isSleeping(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

int exitCodeOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Keyboard, WithoutATerminalDoesNotWait) { EXPECT_EQ(exitCodeOf(startWaitingChild("/dev/null")), 0); }

TEST(Keyboard, WaitsForAKeyAndLeavesItUnread) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    pid_t child = startWaitingChild(ptsname(master));

    // The child sleeps inside waitForKey: asleep while the terminal is in its mode.
    EXPECT_TRUE(holdsWithin(std::chrono::seconds(30), [&] {
        return inKeyWaitMode(master) && isSleeping(child) && inKeyWaitMode(master);
    })) << "never waited for the key";
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "returned before a key was pressed";

    ASSERT_EQ(write(master, "x", 1), 1);
    EXPECT_EQ(exitCodeOf(child), 'x');
    close(master);
}

// A stop signal caught during the wait ends it, and the terminal has its
// echo and line mode back.
TEST(Keyboard, StopSignalEndsTheWaitWithTheModeRestored) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const char* name = ptsname(master);
    int slave = open(name, O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int fd = open(name, O_RDWR);
        if (fd < 0) _exit(200);
        dup2(fd, STDIN_FILENO);
        catchStopSignals();
        waitForKey();
        _exit(stopSignal());
    }
    // The child's wait has switched echo off.
    termios mode = before;
    holdsWithin(std::chrono::seconds(30), [&] { return tcgetattr(slave, &mode) == 0 && !(mode.c_lflag & ECHO); });
    ASSERT_FALSE(mode.c_lflag & ECHO) << "the wait never began";
    kill(child, SIGTERM);
    int status = 0;
    holdsWithin(std::chrono::seconds(30), [&] { return waitpid(child, &status, WNOHANG) != 0; });
    if (kill(child, 0) == 0 && waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the wait went on after the stop signal";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == SIGTERM);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON), before.c_lflag & (ECHO | ICANON));
    close(slave);
    close(master);
}
