/*
 * Checks IString through its public calls: positions that count from one, case folding that
 * changes only ASCII letters, and byte handling that keeps embedded NULs.
 */
#include "istring.h"

#include <gtest/gtest.h>

TEST(IString, PositionsCountFromOne) {
    IString text("EchoArea MAIL");
    EXPECT_EQ(text.charAt(1), 'E');
    EXPECT_EQ(text.charAt(13), 'L');
    // Positions outside 1..13, here 0 and 14, give a NUL instead of failing.
    EXPECT_EQ(text.charAt(0), '\0');
    EXPECT_EQ(text.charAt(14), '\0');
    EXPECT_EQ(text.subString(10), "MAIL");
    EXPECT_EQ(text.subString(2, 3), "cho");
    EXPECT_EQ(text.subString(20), "");
    EXPECT_EQ(text.indexOf("Area"), 5u);
    // Starting at 6 skips the A of Area at 5 and finds the A of MAIL at 11.
    EXPECT_EQ(text.indexOf("A", 6), 11u);
    // No match gives 0, which no match can be because positions start at 1.
    EXPECT_EQ(text.indexOf("none"), 0u);
}

TEST(IString, CaseFoldsAsciiLettersOnly) {
    // The two high bytes are not ASCII letters, so upper and lower case leave them as they are.
    IString text("Hello \x8e\x99 World");
    EXPECT_EQ(text.lowerCase(), "hello \x8e\x99 world");
    EXPECT_EQ(text.upperCase(), "HELLO \x8e\x99 WORLD");
    EXPECT_TRUE(IString("SysOp").equalsIgnoringCase("sYSoP"));
    EXPECT_FALSE(IString("SysOp").equalsIgnoringCase("SysOps"));
    EXPECT_FALSE(IString("\x8e").equalsIgnoringCase("\x84"));
}

TEST(IString, KeepsBytesAndCutsAtNul) {
    IString withNul(std::string("ab\0cd", 5));
    EXPECT_EQ(withNul.length(), 5u);
    EXPECT_EQ(withNul.upToNul(), "ab");
    EXPECT_EQ(IString("plain").upToNul(), "plain");
    EXPECT_EQ(IString::number(-42), "-42");
    EXPECT_EQ(IString("a") + "b" + IString('c'), "abc");
}
