/*
 * Gives mutual exclusion between processes through a lock file. The name becomes a file in a
 * per-user directory. open creates or opens that file and checks that it is a regular file owned
 * by this user alone. flock on its descriptor then takes the lock, so open must come before
 * tryAcquire or acquire. release unlocks and closes, the destructor calls it, and the error of a
 * failed open is kept for problem.
 */
#include "named_lock.h"

#include "stop_signals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NOFOLLOW makes a symbolic link fail with ELOOP, which problem reports; O_NONBLOCK keeps
// opening a FIFO under that name from blocking.
constexpr int OPEN_FLAGS = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Errors of a lock file that is there but may not serve.
constexpr int NOT_REGULAR = EINVAL;
// Existing errno values serve as codes, so problem names these cases in the same switch as real
// errors.
constexpr int NOT_PRIVATE = EPERM;

// A directory of the running user's in which no one else may create files.
bool isPrivateDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// "tulm-<uid>" in the system's temporary directory.
std::string fallbackDirectory() {
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    // When the temporary directory cannot be found, /tmp is used; the uid in the name keeps users
    // apart, e.g. "/tmp/tulm-1000".
    return ((error ? std::filesystem::path("/tmp") : temp) / ("tulm-" + std::to_string(geteuid()))).string();
}

std::string lockDirectory() {
    const char* directory = std::getenv("TULM_LOCK_DIR");
    // A value set in the environment wins and is not checked for privacy.
    if (directory && *directory) return directory;
    // Root uses the system lock directories and other users their runtime directory, each only if
    // owned by them and not writable by group or others.
    if (geteuid() == 0) {
        for (const char* candidate : {"/run/lock", "/run"})
            if (isPrivateDirectory(candidate)) return candidate;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        if (*runtime && isPrivateDirectory(runtime)) return runtime;
    }
    return fallbackDirectory();
}

// Makes the fallback directory when it is missing; false when it is not
// the running user's alone (errno set).
bool makePrivateDirectory(const std::string& path) {
    // EEXIST is accepted because the directory may already exist or be made concurrently; lstat
    // makes a symbolic link in its place fail the check.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return false;
    if (S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0) return true;
    errno = NOT_PRIVATE;
    return false;
}

// 0 when the open lock file may serve, else the error.
int lockFileError(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return errno;
    if (!S_ISREG(status.st_mode)) return NOT_REGULAR;
    if (status.st_uid != geteuid() || (status.st_mode & 077) != 0) return NOT_PRIVATE;
    return 0;
}

}  // namespace

NamedLock::NamedLock(const std::string& name) : path_(filePath(name)) {}

NamedLock::~NamedLock() { release(); }

std::string NamedLock::filePath(const std::string& name) {
    std::string file;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            // Each slash or backslash becomes an underscore except at the start: "\MAIL\NET" gives
            // "MAIL_NET.lock".
            if (!file.empty()) file += '_';
        } else {
            file += c;
        }
    }
    return (std::filesystem::path(lockDirectory()) / (file + ".lock")).string();
}

NamedLock::OpenResult NamedLock::failed(OpenResult result, int error) {
    error_ = error;
    return result;
}

NamedLock::OpenResult NamedLock::open() {
    const std::string directory = std::filesystem::path(path_).parent_path().string();
    // Only the fallback directory is created here; the others must already exist.
    if (directory == fallbackDirectory() && !makePrivateDirectory(directory))
        return failed(OpenResult::CreateFailed, errno);
    for (;;) {
        descriptor_ = ::open(path_.c_str(), OPEN_FLAGS);
        if (descriptor_ < 0 && errno != ENOENT) return failed(OpenResult::OpenFailed, errno);
        if (descriptor_ < 0) {
            descriptor_ = ::open(path_.c_str(), OPEN_FLAGS | O_CREAT | O_EXCL, 0600);
            // Another process created the file between the two opens, so the loop opens it again.
            if (descriptor_ < 0 && errno == EEXIST) continue;
            if (descriptor_ < 0) return failed(OpenResult::CreateFailed, errno);
        }
        int error = lockFileError(descriptor_);
        if (error == 0) return OpenResult::Opened;
        // release closes the file that may not serve without removing it.
        release();
        return failed(OpenResult::OpenFailed, error);
    }
}

std::string NamedLock::problem() const {
    switch (error_) {
    case ELOOP: return "Lock file " + path_ + " is a symbolic link";
    case NOT_REGULAR: return "Lock file " + path_ + " is not a regular file";
    case NOT_PRIVATE: return "Lock file " + path_ + " or its directory is not this user's alone";
    default: return "Lock file " + path_ + ": " + std::strerror(error_);
    }
}

bool NamedLock::tryAcquire() {
    int result;
    do {
        result = ::flock(descriptor_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    // Returns false both when another process holds the lock and when flock fails for another
    // reason.
    return result == 0;
}

bool NamedLock::acquire() {
    StoppableWait wait;
    while (stopSignal() == 0)
        if (::flock(descriptor_, LOCK_EX) == 0 || errno != EINTR) return true;
    return false;
}

void NamedLock::release() {
    if (descriptor_ < 0) return;
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
    // -1 marks the closed state, so a second release, as from the destructor, does nothing.
    descriptor_ = -1;
}
