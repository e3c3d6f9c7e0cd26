// A lock that one process at a time holds, known to every process by name.
// It is a lock file held with flock: the end of the process frees it, also
// when the process does not release it. The file lives where only the
// running user can create files: TULM_LOCK_DIR when set; else for root
// /run/lock, or /run where /run/lock is open to all; for other users
// $XDG_RUNTIME_DIR; else a directory "tulm-<uid>" of the user's alone in the
// system's temporary directory. Only a regular file of the running user's,
// which no one else may open, serves as the lock: anything else in its place
// is an error, never a wait.
#pragma once

#include <string>

class NamedLock {
public:
    enum class OpenResult { Opened, OpenFailed, CreateFailed };

    // `name` is an OS/2-style semaphore name such as "\SEM32\TULMEX".
    explicit NamedLock(const std::string& name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Opens the lock, creating it (and the private directory it lives in)
    // when it does not exist. On failure errorNumber() tells why (an errno
    // value) and problem() says it in words.
    OpenResult open();
    int errorNumber() const { return error_; }
    std::string problem() const;

    // Takes the lock without waiting; false when another process holds it.
    bool tryAcquire();
    // Takes the lock, waiting as long as another process holds it; false
    // when a stop signal (stop_signals.h) ended the wait first.
    bool acquire();
    // Gives the lock up and closes it.
    void release();

    // Where the lock of `name` lives.
    static std::string filePath(const std::string& name);

private:
    OpenResult failed(OpenResult result, int error);

    std::string path_;
    int descriptor_ = -1;
    int error_ = 0;
};
