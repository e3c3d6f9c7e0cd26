// Runs the tulmex program (TULMEX_PATH, or another build of it) as a child
// process in a directory, with its lock in that directory, and collects its
// output and exit code.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool outputCut = false;  // ended for writing more than the output limit
};

struct RunOptions {
    std::string program = TULMEX_PATH;  // the build of tulmex that runs, or a copy a user can reach
    std::string input = "/dev/null";    // opened as standard input; "" = closed
    std::string lockDirectory;          // "" = the run's directory
    rlim_t addressSpaceLimit = 0;       // 0 = none
    std::vector<std::pair<std::string, std::string>> environment;  // set in the child
    std::size_t outputLimit = 0;    // standard output bytes before the child is ended; 0 = none
    unsigned hangLimitSeconds = 0;  // a run still going after this is ended by SIGALRM; 0 = none
    uid_t user = 0;                 // when not 0: the run's user and group
    gid_t group = 0;
    std::vector<int> droppedCapabilities;  // taken out of the bounding set: a root run lacks them
};

class TulmexProcess {
public:
    TulmexProcess(const std::string& directory, const std::vector<std::string>& arguments,
                  const RunOptions& options = {}) {
        const std::string& input = options.input;
        outputLimit_ = options.outputLimit;
        int outPipe[2];
        int errPipe[2];
        if (pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
        std::vector<std::string> argv{options.program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(directory.c_str()) != 0) _exit(201);
            if (options.hangLimitSeconds != 0) alarm(options.hangLimitSeconds);
            if (options.addressSpaceLimit != 0) {
                rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
                setrlimit(RLIMIT_AS, &limit);
            }
            const std::string& lockDirectory = options.lockDirectory.empty() ? directory : options.lockDirectory;
            setenv("TULM_LOCK_DIR", lockDirectory.c_str(), 1);
            for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
            if (input.empty()) {
                close(STDIN_FILENO);
            } else {
                setsid();
                int in = open(input.c_str(), O_RDWR);
                if (in < 0) _exit(202);
                dup2(in, STDIN_FILENO);
            }
            if (options.user != 0 &&
                (setgroups(0, nullptr) != 0 || setgid(options.group) != 0 || setuid(options.user) != 0))
                _exit(204);
            for (int capability : options.droppedCapabilities)
                if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(205);
            dup2(outPipe[1], STDOUT_FILENO);
            dup2(errPipe[1], STDERR_FILENO);
            std::vector<char*> pointers;
            for (std::string& argument : argv) pointers.push_back(argument.data());
            pointers.push_back(nullptr);
            execv(options.program.c_str(), pointers.data());
            _exit(203);
        }
        close(outPipe[1]);
        close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
    }
    ~TulmexProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // Reads standard output until it holds `text`; false at its end.
    bool readUntil(const std::string& text) {
        while (out.find(text) == std::string::npos)
            if (!readSome(out_, out)) return false;
        return true;
    }

    // The read end of the pipe of standard output.
    int outputDescriptor() const { return out_; }

    pid_t pid() const { return pid_; }

    void signal(int number) {
        if (pid_ > 0) kill(pid_, number);
    }

    bool running() {
        int status = 0;
        return pid_ > 0 && (waitpid(pid_, &status, WNOHANG) == 0 || (finish(status), false));
    }

    RunResult wait() {
        while (readSome(out_, out)) {
            if (outputLimit_ != 0 && out.size() > outputLimit_ && pid_ > 0) {
                kill(pid_, SIGKILL);
                outputCut_ = true;
            }
        }
        std::string err;
        while (readSome(err_, err)) {
        }
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) finish(status);
        return RunResult{exitCode_, out, err, outputCut_};
    }

    std::string out;

private:
    static bool readSome(int fd, std::string& into) {
        char buffer[4096];
        ssize_t count;
        do {
            count = read(fd, buffer, sizeof buffer);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
    void finish(int status) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int exitCode_ = -1;
    std::size_t outputLimit_ = 0;
    bool outputCut_ = false;
};

inline RunResult runTulmex(const std::string& directory, const std::vector<std::string>& arguments,
                           const RunOptions& options = {}) {
    return TulmexProcess(directory, arguments, options).wait();
}
