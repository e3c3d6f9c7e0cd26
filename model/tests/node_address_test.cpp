/*
 * Table-driven checks of parseAddress, addressText, setAddress and getWord. Each table row gives
 * an input, the parsed result it must produce and the text or buffer expected afterwards, and a
 * parameterized test runs every row. The address rows pin down defaults for missing parts,
 * wildcards, separators, large numbers and trailing text. The word rows pin down word numbering,
 * whitespace handling and the buffer left alone on a miss.
 */
#include "node_address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One address row: the input, the zone, net, node and point that parseAddress must produce, and
// what addressText must print for them.
struct AddressCase {
    const char* text;
    FidoAddress parsed;
    const char* shown;
};

const AddressCase ADDRESS_CASES[] = {
    {"2:240/5.1", {2, 240, 5, 1}, "2:240/5.1"},
    {"2:240/5", {2, 240, 5, 0}, "2:240/5.0"},
    {"2:240", {2, 240, 0, 0}, "2:240/0.0"},
    {"", {0, 0, 0, 0}, "0:0/0.0"},
    {"*", {-1, -1, -1, -1}, "*"},
    {"*:240/5.1", {-1, -1, -1, -1}, "*"},
    {"2:*", {2, -1, -1, -1}, "2:*"},
    {"2:240/*", {2, 240, -1, -1}, "2:240/*"},
    {"2:240/*.7", {2, 240, -1, -1}, "2:240/*"},
    {"2:240/5.*", {2, 240, 5, -1}, "2:240/5.*"},
    {"2 240 5 7", {2, 240, 5, 0}, "2:240/5.0"},
    {"2:240.5", {2, 240, 5, 0}, "2:240/5.0"},
    {"2:**/5.1", {2, 0, 5, 1}, "2:0/5.1"},
    {"65535:1/2.3", {-1, 1, 2, 3}, "*"},
    {"65536:1/2.3", {0, 1, 2, 3}, "0:1/2.3"},
    {"65534:1/2.3", {-2, 1, 2, 3}, "-2:1/2.3"},
    {"x:+7/-3.1", {0, 7, -3, 1}, "0:7/-3.1"},
    {"99999999999999999999:1/1.1", {-1, 1, 1, 1}, "*"},
    {"-99999999999999999999:1/1.1", {0, 1, 1, 1}, "0:1/1.1"},
    {"2:240/5.1@fidonet", {2, 240, 5, 1}, "2:240/5.1"},
    {" \t2:240/5\r\n", {2, 240, 5, 0}, "2:240/5.0"},
    {"2:240/5.", {2, 240, 5, 0}, "2:240/5.0"},
};

// Failure messages then name a row by its quoted input text instead of by the struct's contents.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class ParseAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(ParseAddress, GivesPartsAndText) {
    const AddressCase& c = GetParam();
    FidoAddress a = parseAddress(c.text);
    EXPECT_EQ(a.zone, c.parsed.zone);
    EXPECT_EQ(a.net, c.parsed.net);
    EXPECT_EQ(a.node, c.parsed.node);
    EXPECT_EQ(a.point, c.parsed.point);
    EXPECT_EQ(addressText(a), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseAddress, testing::ValuesIn(ADDRESS_CASES));

// addressText prints parts only up to the first -1, which it shows as *. So node 5 in {2,-1,5,0}
// never appears, and parsing "2:*" back gives -1 for the hidden parts too.
TEST(AddressText, StopsAtFirstUnsetPart) {
    EXPECT_EQ(addressText(FidoAddress{2, -1, 5, 0}), "2:*");
    FidoAddress back = parseAddress("2:*");
    EXPECT_EQ(back.node, -1);
    EXPECT_EQ(back.point, -1);
    EXPECT_EQ(addressText(FidoAddress{-1, 3, 4, 5}), "*");
    EXPECT_EQ(addressText(FidoAddress{1, 2, -1, 7}), "1:2/*");
}

// setAddress copies the point even though the -1 node keeps it out of the printed text.
TEST(SetAddress, CopiesAllFourParts) {
    FidoAddress target{1, 1, 1, 1};
    setAddress(target, FidoAddress{2, 240, -1, 9});
    EXPECT_EQ(addressText(target), "2:240/*");
    EXPECT_EQ(target.point, 9);
}

// One getWord row: the text, the word number n, the expected return (0 when found, 1 when missing)
// and the buffer's expected contents.
struct WordCase {
    const char* text;
    int n;
    int result;
    const char* word;  // the buffer afterwards
};

// Words are split on spaces, tabs, \v, \f, \r and \n, and leading whitespace is skipped. An n of 0
// or below acts as 1. When the word is missing, the buffer keeps "untouched".
const WordCase WORD_CASES[] = {
    {"   EchoArea MAIL d:\\mail\\echo", 2, 0, "MAIL"},
    {"   EchoArea MAIL d:\\mail\\echo", 3, 0, "d:\\mail\\echo"},
    {"   EchoArea MAIL d:\\mail\\echo", 4, 1, "untouched"},
    {"   EchoArea MAIL d:\\mail\\echo", 0, 0, "EchoArea"},
    {"   EchoArea MAIL d:\\mail\\echo", -5, 0, "EchoArea"},
    {"   EchoArea MAIL d:\\mail\\echo", 1, 0, "EchoArea"},
    {"NetArea\tNETMAIL\v\fpath\r\n", 3, 0, "path"},
    {"NetArea\tNETMAIL\v\fpath\r\n", 4, 1, "untouched"},
    {"", 1, 1, "untouched"},
    {" \t\r\n", 1, 1, "untouched"},
    {" \t\r\n", 0, 1, "untouched"},
    {"last", 1, 0, "last"},
};

void PrintTo(const WordCase& c, std::ostream* out) { *out << testing::PrintToString(c.text) << " word " << c.n; }

class GetWord : public testing::TestWithParam<WordCase> {};

// The buffer is preset to "untouched" so that a row can check getWord leaves it alone when it
// returns 1.
TEST_P(GetWord, FindsWordOrReportsMissing) {
    const WordCase& c = GetParam();
    char buffer[256];
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(getWord(c.text, c.n, buffer), c.result);
    EXPECT_STREQ(buffer, c.word);
}

INSTANTIATE_TEST_SUITE_P(Table, GetWord, testing::ValuesIn(WORD_CASES));

}  // namespace
