// Seconds on the system's coarse monotonic clock: cheap enough to read on
// every message, precise to a few milliseconds.
#pragma once

#include <ctime>

inline double coarseSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
