#include "clock.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

LocalDateTime march5th1996(int hour, int minute, int second) {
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
    EXPECT_EQ(secondsOfDay(march5th1996(23, 59, 60)), 86399);
}

TEST(Clock, NowIsTheLocalTime) {
    std::time_t before = std::time(nullptr);
    LocalDateTime now = localDateTimeNow();
    std::tm tm{};
    localtime_r(&before, &tm);
    EXPECT_EQ(now.year, tm.tm_year + 1900);
    EXPECT_EQ(now.dayOfYear, tm.tm_yday + 1);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}
