// The local clock: the date and time of day as the programs show them, and
// their text by strftime-style patterns. Month and day names are those of the
// C locale.
#pragma once

#include "istring.h"

#include <cstddef>
#include <cstdint>

struct LocalDateTime {
    int year;       // e.g. 1996
    int month;      // 1..12
    int day;        // 1..31
    int dayOfYear;  // 1..366
    int weekday;    // 0 = Sunday
    int hour;       // 0..23
    int minute;     // 0..59
    int second;     // 0..60
};

LocalDateTime localDateTimeNow();

// The clock's current second, counted from 1 January 1970 (UTC): cheap, so
// that a caller can tell whether the time it formatted is still current.
std::int64_t currentSecond();
// The local date and time at `second` (a value of currentSecond).
LocalDateTime localDateTimeAt(std::int64_t second);

// `pattern` as strftime formats it for `moment`, e.g. "%d.%m.%y ".
IString formatDateTime(const LocalDateTime& moment, const char* pattern);
// The same into `buffer` (NUL-ended) without allocating; returns the length,
// 0 when the text does not fit.
std::size_t formatDateTimeInto(const LocalDateTime& moment, const char* pattern, char* buffer, std::size_t size);

// Seconds since midnight, brought into 0..86399.
int secondsOfDay(const LocalDateTime& moment);
