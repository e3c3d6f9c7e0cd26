#include "named_lock.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int OPEN_FLAGS = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

std::string lockDirectory() {
    const char* directory = std::getenv("TULM_LOCK_DIR");
    if (directory && *directory) return directory;
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : temp.string();
}

}  // namespace

NamedLock::NamedLock(const std::string& name) : path_(filePath(name)) {}

NamedLock::~NamedLock() { release(); }

std::string NamedLock::filePath(const std::string& name) {
    std::string file;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!file.empty()) file += '_';
        } else {
            file += c;
        }
    }
    return (std::filesystem::path(lockDirectory()) / (file + ".lock")).string();
}

NamedLock::OpenResult NamedLock::open() {
    for (;;) {
        descriptor_ = ::open(path_.c_str(), OPEN_FLAGS);
        if (descriptor_ >= 0) return OpenResult::Opened;
        if (errno != ENOENT) {
            error_ = errno;
            return OpenResult::OpenFailed;
        }
        descriptor_ = ::open(path_.c_str(), OPEN_FLAGS | O_CREAT | O_EXCL, 0644);
        if (descriptor_ >= 0) return OpenResult::Opened;
        if (errno != EEXIST) {
            error_ = errno;
            return OpenResult::CreateFailed;
        }
    }
}

bool NamedLock::tryAcquire() {
    int result;
    do {
        result = ::flock(descriptor_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void NamedLock::acquire() {
    while (::flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

void NamedLock::release() {
    if (descriptor_ < 0) return;
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
    descriptor_ = -1;
}
