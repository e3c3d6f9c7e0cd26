// A lock that one process at a time holds, known to every process by name.
// It is a lock file in the system's temporary directory (or in the directory
// that TULM_LOCK_DIR names), held with flock: the end of the process frees it,
// also when the process does not release it.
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

    // Opens the lock, creating it when it does not exist. On failure
    // errorNumber() tells why (an errno value).
    OpenResult open();
    int errorNumber() const { return error_; }

    // Takes the lock without waiting; false when another process holds it.
    bool tryAcquire();
    // Takes the lock, waiting as long as another process holds it.
    void acquire();
    // Gives the lock up and closes it.
    void release();

    // Where the lock of `name` lives.
    static std::string filePath(const std::string& name);

private:
    std::string path_;
    int descriptor_ = -1;
    int error_ = 0;
};
