/*
 * Tests a date helper against its documented behaviour. It packs calendar parts into a DOS
 * date/time pair and back, judges whether a pair looks like a date rather than zone or point
 * numbers, formats the 19-character FTS-0001 text, and parses several text forms with a sliding
 * two-digit-year window relative to a given current year.
 */
#include "dos_date.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DosDate, EncodesTheWorkedExample) {
    DosStamp stamp = encodeDosStamp({2003, 1, 1, 10, 20, 30});
    // Worked example: (2003 − 1980) << 9 | 1 << 5 | 1 = 11776 + 32 + 1 = 0x2E21.
    EXPECT_EQ(stamp.date, 0x2E21);
    // 10 << 11 | 20 << 5 | 30/2 = 20480 + 640 + 15 = 0x528F.
    EXPECT_EQ(stamp.time, 0x528F);
    DateTimeParts back = decodeDosStamp(stamp);
    EXPECT_EQ(back.year, 2003);
    EXPECT_EQ(back.month, 1);
    EXPECT_EQ(back.day, 1);
    EXPECT_EQ(back.hour, 10);
    EXPECT_EQ(back.minute, 20);
    EXPECT_EQ(back.second, 30);
}

TEST(DosDate, KeepsTwoSecondPrecisionAndRefusesDatesOutsideItsRange) {
    // 59 seconds are stored as 29 two-second units and come back as 58.
    EXPECT_EQ(decodeDosStamp(encodeDosStamp({2020, 6, 15, 23, 59, 59})).second, 58);
    for (DateTimeParts outside :
         {DateTimeParts{1979, 12, 31, 0, 0, 0}, DateTimeParts{2108, 1, 1, 0, 0, 0}, DateTimeParts{2000, 13, 1, 0, 0, 0},
          DateTimeParts{2000, 1, 0, 0, 0, 0}, DateTimeParts{2000, 1, 1, 24, 0, 0}}) {
        DosStamp stamp = encodeDosStamp(outside);
        EXPECT_EQ(stamp.date, 0);
        EXPECT_EQ(stamp.time, 0);
    }
}

// A zero month, as in a pair of small zone numbers, is refused. So are years after 2030, an hour
// of 24 and a minute of 60, while 1 Jan 1980 and 31 Dec 2030 are accepted.
TEST(DosDate, PlausibilityTellsDatesFromZonesAndPoints) {
    struct Case {
        std::uint16_t date, time;
        bool plausible;
    } cases[] = {
        {0x2E21, 0x528F, true},                  // 1 Jan 2003 10:20:30
        {0x0021, 0x0000, true},                  // 1 Jan 1980
        {0x0000, 0x0000, false},                 // no date
        {0x0002, 0x0002, false},                 // zones 2 and 2: month 0
        {0x0001, 0x0000, false},                 // zone 1: month 0
        {(51u << 9) | (1 << 5) | 1, 0, false},   // 2031
        {(50u << 9) | (12 << 5) | 31, 0, true},  // 31 Dec 2030
        {0x2E21, 24u << 11, false},              // hour 24
        {0x2E21, 60u << 5, false},               // minute 60
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPlausibleDosStamp(DosStamp{c.date, c.time}), c.plausible) << std::hex << c.date << ' ' << c.time;
}

TEST(DosDate, FormatsTheCanonicalText) {
    EXPECT_EQ(formatFidoDate({2003, 1, 1, 10, 20, 30}), "01 Jan 03  10:20:30");
    EXPECT_EQ(formatFidoDate({1999, 12, 31, 23, 59, 58}), "31 Dec 99  23:59:58");
    EXPECT_EQ(formatFidoDate({2003, 1, 1, 10, 20, 30}).size(), 19u);
}

TEST(DosDate, ParsesTheKnownTextForms) {
    struct Case {
        const char* text;
        DateTimeParts expected;
    } cases[] = {
        {"01 Jan 03  10:20:30", {2003, 1, 1, 10, 20, 30}}, {"31 dec 99 23:59", {1999, 12, 31, 23, 59, 0}},
        {"Mon  1 Jan 86 02:34", {1986, 1, 1, 2, 34, 0}},   {"12/25/03 10:20:30", {2003, 12, 25, 10, 20, 30}},
        {"05 MAY 2024  08:09:10", {2024, 5, 5, 8, 9, 10}}, {"15 Aug 80  00:00:00", {1980, 8, 15, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DateTimeParts p;
        ASSERT_TRUE(parseFidoDate(c.text, std::strlen(c.text), 2026, p)) << c.text;
        EXPECT_EQ(p.year, c.expected.year) << c.text;
        EXPECT_EQ(p.month, c.expected.month) << c.text;
        EXPECT_EQ(p.day, c.expected.day) << c.text;
        EXPECT_EQ(p.hour, c.expected.hour) << c.text;
        EXPECT_EQ(p.minute, c.expected.minute) << c.text;
        EXPECT_EQ(p.second, c.expected.second) << c.text;
    }
}

TEST(DosDate, TwoDigitYearsSlideWithTheCurrentYear) {
    DateTimeParts p;
    // With current year 2026, "80" maps to 1980 but "75" to 2075. At 2040 the window moves and
    // "80" becomes 2080.
    ASSERT_TRUE(parseFidoDate("01 Jan 80  00:00:00", 19, 2026, p));
    EXPECT_EQ(p.year, 1980);
    ASSERT_TRUE(parseFidoDate("01 Jan 75  00:00:00", 19, 2026, p));
    EXPECT_EQ(p.year, 2075);
    ASSERT_TRUE(parseFidoDate("01 Jan 80  00:00:00", 19, 2040, p));
    EXPECT_EQ(p.year, 2080);
}

TEST(DosDate, RefusesTextsThatAreNoDates) {
    // The first three are no date at all; the next three fail on range, the month 13 being invalid
    // in the month-first slash form.
    const char* texts[] = {"",
                           "garbage",
                           "01 Foo 03  10:20:30",
                           "32 Jan 03  10:20:30",
                           "01 Jan 03  25:00:00",
                           "13/01/03 10:20:30",
                           "99999999999999999999"};
    for (const char* text : texts) {
        DateTimeParts p;
        EXPECT_FALSE(parseFidoDate(text, std::strlen(text), 2026, p)) << text;
    }
}

TEST(DosDate, ReadsAFullFieldWithoutItsNul) {
    char field[20];
    std::memcpy(field, "01 Jan 03  10:20:30X", 20);
    // The 20-byte field ends in 'X' with no NUL, yet it still gives the 2003 stamp, so parsing
    // stays within the given length and ignores the extra byte.
    DosStamp stamp = dosStampOfFidoDate(field, sizeof field);
    EXPECT_EQ(stamp.date, 0x2E21);
    EXPECT_EQ(stamp.time, 0x528F);
    // The length 9 includes the string's NUL; unparsable text gives a zero date.
    stamp = dosStampOfFidoDate("nonsense", 9);
    EXPECT_EQ(stamp.date, 0);
}
