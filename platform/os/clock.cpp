/*
 * Converts the clock's second counts into LocalDateTime through the C library's local time, and
 * formats LocalDateTime values with strftime after mapping them back into a std::tm.
 * formatDateTime builds on formatDateTimeInto with a fixed stack buffer.
 */
#include "clock.h"

#include <ctime>

namespace {

// Undoes the offsets that localDateTimeAt adds: years count from 1900, and month and day of year
// from zero; tm_isdst -1 leaves daylight saving unknown.
std::tm toTm(const LocalDateTime& moment) {
    std::tm tm{};
    tm.tm_year = moment.year - 1900;
    tm.tm_mon = moment.month - 1;
    tm.tm_mday = moment.day;
    tm.tm_yday = moment.dayOfYear - 1;
    tm.tm_wday = moment.weekday;
    tm.tm_hour = moment.hour;
    tm.tm_min = moment.minute;
    tm.tm_sec = moment.second;
    tm.tm_isdst = -1;
    return tm;
}

}  // namespace

LocalDateTime localDateTimeNow() { return localDateTimeAt(currentSecond()); }

std::int64_t currentSecond() { return static_cast<std::int64_t>(std::time(nullptr)); }

LocalDateTime localDateTimeAt(std::int64_t second) {
    auto now = static_cast<std::time_t>(second);
    std::tm tm{};
    // localtime_r fills a caller-owned tm, so concurrent calls do not share a static buffer.
    localtime_r(&now, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_yday + 1,
                         tm.tm_wday,        tm.tm_hour,    tm.tm_min,  tm.tm_sec};
}

std::size_t formatDateTimeInto(const LocalDateTime& moment, const char* pattern, char* buffer, std::size_t size) {
    std::tm tm = toTm(moment);
    std::size_t length = std::strftime(buffer, size, pattern, &tm);
    // strftime returns 0 both when the text does not fit and when the pattern yields nothing; the
    // buffer is then made empty so no leftover bytes are read.
    if (length == 0 && size > 0) buffer[0] = '\0';
    return length;
}

IString formatDateTime(const LocalDateTime& moment, const char* pattern) {
    char text[256];
    // A text longer than 255 bytes comes out empty rather than cut short.
    return IString(text, formatDateTimeInto(moment, pattern, text, sizeof text));
}

int secondsOfDay(const LocalDateTime& moment) {
    // 23:59:60 in a leap second gives 86400, which is brought down to 86399.
    int seconds = moment.hour * 3600 + moment.minute * 60 + moment.second;
    if (seconds < 0) return 0;
    return seconds > 86399 ? 86399 : seconds;
}
