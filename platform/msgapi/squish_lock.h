// The lock of a Squish base, as the other Squish tools take it: an exclusive
// fcntl record lock on byte 0 of the .sqd (an open-file lock where the system
// has them, so that no other descriptor of this process can drop it).
// Waiting is a blocking wait in the kernel's queue, bounded by
// squishLockWaitSeconds(): 60 s, or TULM_LOCK_WAIT_SECONDS when that is set;
// a stop signal (stop_signals.h) ends it within StoppableWait's check time.
#pragma once

// The bound of a lock wait, in seconds.
double squishLockWaitSeconds();
// Changes the bound for the rest of the process (tests shorten it).
void setSquishLockWaitSeconds(double seconds);

class SquishLock {
public:
    // Takes the lock on `fd` if it is free at once.
    bool tryTake(int fd);
    // Waits for the lock on `fd`, at most squishLockWaitSeconds() and not
    // past a stop signal; false when it was not had.
    bool waitFor(int fd);
    void release(int fd);

private:
    // One lock request with `wait` or without; falls back to a classic
    // process lock where open-file locks are unknown.
    bool request(int fd, short type, bool wait);

    bool openFileLocks_ = true;
};
