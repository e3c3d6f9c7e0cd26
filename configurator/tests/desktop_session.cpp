/*
 * Runs a private X desktop for tests. start makes up to START_TRIES tries. Each try spawns Xvfb,
 * reads its display number through a pipe and points DISPLAY at it. It then spawns the window
 * manager with its output in a per-try log and polls xprop until the root window names a
 * supporting window manager. A failed try ends both processes, and only a window manager that
 * ended by itself leads to another try; the reasons of all tries are joined in error_. stop, also
 * called by the destructor, ends the window manager before the server, and run gives a shell
 * command the session's DISPLAY.
 */
#include "desktop_session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool onPath(const std::string& program) {
    // `command -v` exits with 0 only when the shell finds the program.
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts `argv` with its output on /dev/null, or its standard output on
// `outputFd` and its error output on `errorFd`; of the other files only
// `keepFd` stays open. The process id, or 0.
pid_t spawn(const std::vector<const char*>& argv, int keepFd = -1, int outputFd = -1, int errorFd = -1) {
    const pid_t pid = fork();
    // The parent gets the child's pid, or 0 when fork fails, so callers test it with `!pid`.
    if (pid != 0) return pid < 0 ? 0 : pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(outputFd >= 0 ? outputFd : null, STDOUT_FILENO);
    dup2(errorFd >= 0 ? errorFd : null, STDERR_FILENO);
    // Closing every other descriptor keeps the child from holding pipe ends that its parent waits
    // on to reach end of file. `keepFd` survives because Xvfb writes its display number there.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> args;
    for (const char* arg : argv) args.push_back(const_cast<char*>(arg));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when exec fails. 127 is the shell's code for a command that cannot be run, and
    // _exit skips the parent's exit handlers in the child.
    _exit(127);
}

void end(pid_t& pid) {
    if (pid <= 0) return;
    // SIGTERM, then the child is reaped, with the wait retried when a signal interrupts it.
    // Setting `pid` to 0 makes a second call do nothing.
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
}

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline that has passed gives 0, so poll then returns at once instead of waiting.
    return static_cast<int>(std::max<long long>(0, left));
}

// The standard output of `argv`, started without a shell, read until it ends
// or `deadline` passes (then the program is ended).
std::string outputOf(const std::vector<const char*>& argv, Clock::time_point deadline) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::string();
    pid_t pid = spawn(argv, -1, pipeFds[1]);
    // The parent's write end must be closed, or read would never see end of file after the child
    // ends.
    close(pipeFds[1]);
    std::string output;
    pollfd ready{pipeFds[0], POLLIN, 0};
    char buffer[4096];
    ssize_t got = 0;
    // Stops on timeout, poll error, read error or end of file. end() then stops a child that is
    // still running and reaps it.
    while (poll(&ready, 1, millisecondsUntil(deadline)) == 1 && (got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    end(pid);
    return output;
}

// Reads the display number that Xvfb writes once it accepts connections.
std::string readDisplayNumber(int fd) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 30000) == 1 && read(fd, &c, 1) == 1 && c != '\n') number += c;
    return number;
}

// How a process ended, from its wait status.
std::string endOf(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The last part of a program's output, for a message.
std::string lastOutput(const std::string& output) {
    constexpr std::size_t KEPT = 2000;
    // Output of 2500 characters becomes "..." plus its last 2000.
    const std::string kept = output.size() > KEPT ? "..." + output.substr(output.size() - KEPT) : output;
    return kept.empty() ? "(no output)" : kept;
}

}  // namespace

bool DesktopSession::available() {
    for (const char* program : {"Xvfb", "openbox", "xprop", "xwininfo", "xdotool"})
        if (!onPath(program)) return false;
    return true;
}

DesktopSession::DesktopSession(std::vector<std::string> windowManager)
    : windowManagerCommand_(std::move(windowManager)) {}

DesktopSession::~DesktopSession() { stop(); }

bool DesktopSession::start() {
    std::string errors;
    for (int attempt = 1; attempt <= START_TRIES; ++attempt) {
        bool windowManagerEnded = false;
        if (startOnce(attempt, windowManagerEnded)) return true;
        errors += (attempt > 1 ? "\n" : "") + ("try " + std::to_string(attempt) + ": ") + error_;
        // A window manager still running at the deadline is not retried with a fresh server.
        if (!windowManagerEnded) break;
    }
    error_ = errors;
    return false;
}

bool DesktopSession::startOnce(int attempt, bool& windowManagerEnded) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error_ = "no pipe for Xvfb";
        return false;
    }
    const std::string fd = std::to_string(pipeFds[1]);
    server_ = spawn({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, pipeFds[1]);
    // Closed here so that readDisplayNumber sees end of file, rather than a 30 s timeout, if Xvfb
    // dies.
    close(pipeFds[1]);
    const std::string number = readDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (!server_ || number.empty()) {
        error_ = "Xvfb did not start";
        stop();
        return false;
    }
    display_ = ":" + number;
    // Set before the window manager is spawned, so it and everything the tests start later inherit
    // the display.
    setenv("DISPLAY", display_.c_str(), 1);

    const std::string log = logs_.file("window-manager-" + std::to_string(attempt) + ".log");
    // O_CLOEXEC keeps the log out of later children. If the open fails, logFd is -1 and spawn
    // sends the output to /dev/null.
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<const char*> command;
    for (const std::string& word : windowManagerCommand_) command.push_back(word.c_str());
    const Clock::time_point started = Clock::now();
    windowManager_ = spawn(command, -1, logFd, logFd);
    if (logFd >= 0) close(logFd);
    // Stays -1 unless waitForWindowManager reaps the window manager, which is how
    // `windowManagerEnded` tells an exit from a timeout.
    int status = -1;
    if (!windowManager_ || !waitForWindowManager(status)) {
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        windowManagerEnded = status != -1;
        error_ = windowManagerCommand_.front() + " did not take the display " + display_ + " (" +
                 (windowManagerEnded ? "ended with " + endOf(status) : std::string("still running")) + " after " +
                 std::to_string(took) + " ms); its output: " + lastOutput(readFileBytes(log));
        stop();
        return false;
    }
    return true;
}

// The window manager has taken the display once it announces itself on the
// root window. A generous bound: a busy machine may take long to start it.
// `status` is the wait status of a window manager that ended meanwhile.
bool DesktopSession::waitForWindowManager(int& status) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        // Each xprop run is bounded by the same deadline, so the whole wait cannot pass 60 s by
        // much.
        if (outputOf({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, deadline).find("window id") != std::string::npos)
            return true;
        if (waitpid(windowManager_, &status, WNOHANG) == windowManager_) {
            // The process is already reaped, so stop() must not signal or wait on this pid again.
            windowManager_ = 0;
            return false;
        }
        poll(nullptr, 0, 20);
    }
    return false;
}

void DesktopSession::stop() {
    end(windowManager_);
    end(server_);
}

std::string DesktopSession::run(const std::string& command) const {
    std::string output;
    // Runs through the shell with the error output dropped. A failed popen gives empty output.
    FILE* pipe = popen(("DISPLAY=" + display_ + " " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer;
    std::size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
    pclose(pipe);
    return output;
}
