/*
 * Tests the text builders of the executor, each of which returns an `IString` read through
 * `str()`. They cover the quoted part of a source message, the quoted body of a new message, the
 * kludge lines of a new message, DOS date and time words, report bodies and headings, and fixed
 * header fields.
 */
#include "message_texts.h"
#include "message_selection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the string's size, so texts with an embedded NUL reach `cutSourceText` whole.
std::string cut(const std::string& text) { return cutSourceText(text.data(), text.size()).str(); }

// The quote ends at the first \x01 or NUL byte, or before a line starting "--- ". A "\n" after the
// "\r" still finds the tear line, while "---x" and a bare "--" do not end it.
TEST(CutSourceText, EndsAtControlByteOrTearLine) {
    struct Case {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"Hello\rWorld\r", "Hello\rWorld\r"},
        {"Hello\r--- GoldED\r * Origin: x\r", "Hello\r"},
        {"\r--- tear first", "\r"},
        {"\x01MSGID: 1:2/3 1\rtext", ""},
        {"line\r\n--- tear", "line\r"},
        {"a\rSEEN-BY: 1/2\r\x01PATH: 1/2\r", "a\rSEEN-BY: 1/2\r"},
        {"no blank\r---x\r", "no blank\r---x\r"},
        {"up to nul\0hidden\x01", "up to nul"},
        {"\r--", "\r--"},
    };
    for (const Case& c : cases) EXPECT_EQ(cut(c.text), c.quoted) << c.text;
    // The NUL at index 2 ends the quote before the tear line.
    std::string withNul("ab\0\r--- ", 7);
    EXPECT_EQ(cut(withNul), "ab");
    // The length bounds the reading: only "abc" is looked at.
    EXPECT_EQ(cutSourceText("abc\r--- x", 3).str(), "abc");
}

// For example, with false, the text "Bye\rnow" and the quote "q", the quote gains an ending "\r",
// the text follows it, and Squish adds an Origin line with the full origin address after the tear
// line.
TEST(QuotedMessageBody, AppendTextPlacesAndFormats) {
    FidoAddress origin{2, 240, 5, 3};
    EXPECT_EQ(quotedMessageBody(true, "", "q\r", AREA_FORMAT_MSG, origin, "ID").str(),
              "\r>Original text:\r\rq\r\r--- ID\r");
    EXPECT_EQ(quotedMessageBody(false, "", "q\r", AREA_FORMAT_MSG, origin, "ID").str(),
              ">Original text:\r\rq\r\r\r\r--- ID\r");
    EXPECT_EQ(quotedMessageBody(false, "Bye\rnow", "q", AREA_FORMAT_SQUISH, origin, "ID").str(),
              ">Original text:\r\rq\rBye\rnow\r\r--- ID\r * Origin: (2:240/5.3)\r");
}

// Only the *.MSG format gets INTL/TOPT/FMPT lines. A destination point of -2 is written as TOPT
// 65534. The reply lines come before the PID line.
TEST(NewMessageControl, LinesByFormatZoneAndPoints) {
    FidoAddress mainZoneOrigin{2, 240, 5, 0};
    FidoAddress otherZoneOrigin{1, 100, 7, 12};
    FidoAddress pointDestination{2, 241, 9, -2};
    IString reply = replyControlLines("Joe", FidoAddress{3, 1, 2, 0});
    EXPECT_EQ(reply.str(), "\x01REPLYADDR Joe\x01REPLYTO 3:1/2.0");
    EXPECT_EQ(newMessageControl(AREA_FORMAT_MSG, mainZoneOrigin, pointDestination, 2, reply, "ID").str(),
              "\x01INTL 2:241/9 2:240/5\x01TOPT 65534\x01REPLYADDR Joe\x01REPLYTO 3:1/2.0\x01PID: ID");
    // The literal is split so that "\x01" is not read together with "F" as the hex escape "\x01F".
    EXPECT_EQ(newMessageControl(AREA_FORMAT_MSG, otherZoneOrigin, FidoAddress{2, 1, 1, 0}, 2, "", "ID").str(),
              "\x01"
              "FMPT 12\x01PID: ID");
    EXPECT_EQ(newMessageControl(AREA_FORMAT_SQUISH, mainZoneOrigin, pointDestination, 2, reply, "ID").str(),
              "\x01PID: ID");
}

// Date: 5 | 3<<5 | (1996-1980)<<9. Time: 21<<11 | 7<<5 | 45/2, where 45 seconds becomes 22
// two-second units.
TEST(Stamps, DosWords) {
    DosStamp stamp = dosStamp(1996, 3, 5, 21 * 3600 + 7 * 60 + 45);
    EXPECT_EQ(stamp.date, (5 | 3 << 5 | 16 << 9));
    EXPECT_EQ(stamp.time, (21 << 11 | 7 << 5 | 22));
}

std::string body(const std::string& text) { return reportBody(text.data(), text.size()).str(); }

// "\r" becomes "\n", and lines starting with SEEN-BY in any case or with \x01 are dropped. A line
// breaks after the first space at column 64 or beyond, counting from 0. A line with no space, like
// the 100 'y' letters, stays whole. A NUL ends the text, and a last line without "\r" gets no
// "\n".
TEST(ReportBody, FilterAndWrap) {
    std::string sixtyFour(64, 'x');
    struct Case {
        std::string text;
        std::string report;
    } cases[] = {
        {"one\rtwo\r", "one\ntwo\n"},
        {"a\rSEEN-BY: 1/2\rb\r", "a\nb\n"},
        {"a\rseen-by: 1/2\rb\r", "a\nb\n"},
        {"a\r\x01PATH: 1/2\rb\r", "a\nb\n"},
        {"keep SEEN-BY: x\rnext\r", "keep next\n"},
        {"a\r\x01"
         "without end",
         "a\n"},
        {"one\r\ntwo\r\n", "one\n\ntwo\n\n"},
        {std::string(100, 'y') + "\r", std::string(100, 'y') + "\n"},
        {sixtyFour + " tail\r", sixtyFour + " \ntail\n"},
        {sixtyFour + "z more words\r", sixtyFour + "z \nmore words\n"},
        {std::string("before\0after", 12), "before"},
    };
    for (const Case& c : cases) EXPECT_EQ(body(c.text), c.report) << c.text;
    std::string longLine = std::string(70, 'a') + " " + std::string(64, 'b') + " c";
    EXPECT_EQ(body(longLine), std::string(70, 'a') + " \n" + std::string(64, 'b') + " \nc");
}

// The labels are right-aligned to their colons between two rules of 57 dashes. A destination of
// {2,-1,-1,-1} prints as "2:*".
TEST(ReportHeading, SevenLines) {
    MessageHeader header;
    setHeaderField(header.fromName, sizeof header.fromName, "Joe");
    setHeaderField(header.toName, sizeof header.toName, "All");
    setHeaderField(header.subject, sizeof header.subject, "Hi there");
    header.origin = {2, 240, 5, 0};
    header.destination = {2, -1, -1, -1};
    std::string rule(57, '-');
    EXPECT_EQ(reportHeading(header, "FIDO.ECHO").str(),
              rule +
                  "\nMessage from :Joe, 2:240/5.0\n        Area :FIDO.ECHO\n          to :All, 2:*\n"
                  "     Subject :Hi there\n" +
                  rule + "\n\n");
}

// Forty letters are cut to 35 so a NUL fits in the 36 bytes. `headerText` reads a full field
// without NUL up to its size.
TEST(HeaderField, CutToFieldAndNul) {
    char field[36];
    setHeaderField(field, sizeof field, IString(std::string(40, 'n')));
    EXPECT_EQ(headerText(field).str(), std::string(35, 'n'));
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(headerText(full).str(), "abcd");
}

}  // namespace
