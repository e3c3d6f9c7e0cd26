#include "squish_lock.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr double DEFAULT_WAIT_SECONDS = 60.0;
// The alarm repeats at this interval after the bound, in case it fired just
// before the wait began.
constexpr long REPEAT_MICROSECONDS = 100000;

double configuredWait() {
    const char* text = std::getenv("TULM_LOCK_WAIT_SECONDS");
    if (!text) return DEFAULT_WAIT_SECONDS;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    return end != text && *end == '\0' && seconds >= 0 && seconds <= 86400 ? seconds : DEFAULT_WAIT_SECONDS;
}

double& waitSeconds() {
    static double seconds = configuredWait();
    return seconds;
}

volatile sig_atomic_t waitExpired = 0;

void onAlarm(int) { waitExpired = 1; }

timeval asTimeval(double seconds) {
    timeval value;
    value.tv_sec = static_cast<time_t>(seconds);
    value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(value.tv_sec)) * 1e6);
    if (value.tv_sec == 0 && value.tv_usec == 0) value.tv_usec = 1;
    return value;
}

// Arms SIGALRM for the bound of one wait and puts the previous handler and
// timer back when it goes.
class WaitAlarm {
public:
    explicit WaitAlarm(double seconds) {
        waitExpired = 0;
        struct sigaction action {};
        action.sa_handler = onAlarm;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &previousAction_);
        itimerval timer{};
        timer.it_value = asTimeval(seconds);
        timer.it_interval.tv_usec = REPEAT_MICROSECONDS;
        setitimer(ITIMER_REAL, &timer, &previousTimer_);
    }
    ~WaitAlarm() {
        setitimer(ITIMER_REAL, &previousTimer_, nullptr);
        sigaction(SIGALRM, &previousAction_, nullptr);
    }
    WaitAlarm(const WaitAlarm&) = delete;
    WaitAlarm& operator=(const WaitAlarm&) = delete;

private:
    struct sigaction previousAction_ {};
    itimerval previousTimer_{};
};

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
    WaitAlarm alarm(squishLockWaitSeconds());
    while (!waitExpired) {
        if (request(fd, F_WRLCK, true)) return true;
        if (errno != EINTR) return false;
    }
    return false;
}

void SquishLock::release(int fd) { request(fd, F_UNLCK, false); }
