/*
 * Takes, waits for and releases the base lock through fcntl on byte 0. The wait bound is read once
 * from the environment and can be changed at run time. request() tries an open-file lock first; on
 * EINVAL it switches this SquishLock to classic process locks for good. waitFor() tries once
 * without blocking. It then loops on blocking requests, retrying after EINTR, until the bound
 * passes or a stop signal is seen.
 */
#include "squish_lock.h"

#include "coarse_clock.h"
#include "stop_signals.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr double DEFAULT_WAIT_SECONDS = 60.0;

double configuredWait() {
    const char* text = std::getenv("TULM_LOCK_WAIT_SECONDS");
    if (!text) return DEFAULT_WAIT_SECONDS;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    // Text that is not wholly a number, or that lies outside 0 to 86400 seconds, falls back to the
    // 60-second default.
    return end != text && *end == '\0' && seconds >= 0 && seconds <= 86400 ? seconds : DEFAULT_WAIT_SECONDS;
}

double& waitSeconds() {
    static double seconds = configuredWait();
    return seconds;
}

}  // namespace

double squishLockWaitSeconds() { return waitSeconds(); }

void setSquishLockWaitSeconds(double seconds) { waitSeconds() = seconds; }

bool SquishLock::request(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (openFileLocks_) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EINVAL) return false;
        openFileLocks_ = false;
    }
    return fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) == 0;
}

bool SquishLock::tryTake(int fd) { return request(fd, F_WRLCK, false); }

bool SquishLock::waitFor(int fd) {
    if (tryTake(fd)) return true;
    if (errno != EACCES && errno != EAGAIN) return false;
    const double end = coarseSeconds() + squishLockWaitSeconds();
    StoppableWait wait(squishLockWaitSeconds());
    while (stopSignal() == 0 && coarseSeconds() < end) {
        if (request(fd, F_WRLCK, true)) return true;
        if (errno != EINTR) return false;
    }
    return false;
}

void SquishLock::release(int fd) { request(fd, F_UNLCK, false); }
