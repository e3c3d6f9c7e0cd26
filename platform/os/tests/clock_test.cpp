/*
 * Tests formatting by pattern, seconds of the day, and the current local time of LocalDateTime.
 * The last is compared with localtime_r of the seconds read just before and after the call.
 */
#include "clock.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

LocalDateTime march5th1996(int hour, int minute, int second) {
    // Besides the date, 65 is its day of the year (31 + 29 + 5, 1996 being a leap year) and 2 its
    // weekday counted from Sunday, as tm_wday counts.
    return LocalDateTime{1996, 3, 5, 65, 2, hour, minute, second};
}

}  // namespace

TEST(Clock, FormatsByPattern) {
    LocalDateTime moment = march5th1996(21, 7, 45);
    EXPECT_EQ(formatDateTime(moment, "%d.%m.%y "), "05.03.96 ");
    EXPECT_EQ(formatDateTime(moment, "%H:%M:%S : "), "21:07:45 : ");
    EXPECT_EQ(formatDateTime(moment, "%d %b %y  %H:%M:%S"), "05 Mar 96  21:07:45");
    EXPECT_EQ(formatDateTime(moment, "%a"), "Tue");
}

TEST(Clock, SecondsOfDayStayWithinTheDay) {
    EXPECT_EQ(secondsOfDay(march5th1996(0, 0, 0)), 0);
    EXPECT_EQ(secondsOfDay(march5th1996(21, 7, 45)), 21 * 3600 + 7 * 60 + 45);
    // A leap second 60 would otherwise give 86400; the result stays at 86399, the last second of
    // the day.
    EXPECT_EQ(secondsOfDay(march5th1996(23, 59, 60)), 86399);
}

// The clock may pass a second, or midnight, during the call: the result is
// the local time of one of the seconds read around it.
TEST(Clock, NowIsTheLocalTime) {
    std::time_t before = std::time(nullptr);
    LocalDateTime now = localDateTimeNow();
    std::time_t after = std::time(nullptr);
    auto isLocalTimeOf = [&now](std::time_t second) {
        std::tm tm{};
        localtime_r(&second, &tm);
        return now.year == tm.tm_year + 1900 && now.month == tm.tm_mon + 1 && now.day == tm.tm_mday &&
               now.dayOfYear == tm.tm_yday + 1 && now.weekday == tm.tm_wday && now.hour == tm.tm_hour &&
               now.minute == tm.tm_min && now.second == tm.tm_sec;
    };
    bool found = false;
    // When before and after are equal, only one second is tried.
    for (std::time_t second = before; second <= after && !found; ++second) found = isLocalTimeOf(second);
    EXPECT_TRUE(found) << formatDateTime(now, "%Y-%m-%d %H:%M:%S").str() << " is not the time between " << before
                       << " and " << after;
}
