/*
 * Tests the Squish configuration reader on files written into a temporary directory, and checks
 * the area and own-address lists it builds. Before each test the fixture points SquishCfgPath at
 * that directory. read() writes squish.cfg there and parses the file that squishCfgFileName()
 * names. areas() and addresses() then print each list entry as text for comparison.
 */
#include "executor_globals.h"
#include "output_capture.h"
#include "squish_cfg.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class SquishCfgTest : public ::testing::Test {
protected:
    void SetUp() override {
        createExecutorLists();
        SquishCfgPath = dir.path().c_str();
    }
    int read(const std::string& text) {
        writeFileBytes(dir.file("squish.cfg"), text);
        return readSquishCfg(squishCfgFileName());
    }
    std::vector<std::string> areas() const {
        std::vector<std::string> result;
        // The walk stops at the list's end node rather than at null; each entry prints as tag,
        // kind, format and path.
        for (SquishArea* area = SquishAreaList.first; area != SquishAreaList.end; area = area->next)
            result.push_back(std::string(area->tag.c_str()) + " " + std::to_string(area->kind) + " " +
                             std::to_string(area->format) + " " + area->path.c_str());
        return result;
    }
    std::vector<std::string> addresses() const {
        std::vector<std::string> result;
        for (OwnAddressNode* own = OwnAddressList.first; own != OwnAddressList.end; own = own->next)
            result.push_back(addressText(own->address).c_str());
        return result;
    }
    TempDir dir;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(SquishCfgTest, FileNameGetsOneBackslash) {
    // A missing trailing backslash is appended to SquishCfgPath itself, so a second call adds no
    // other, and an empty path yields a leading backslash.
    SquishCfgPath = "c:\\squish";
    EXPECT_EQ(squishCfgFileName(), "c:\\squish\\squish.cfg");
    EXPECT_EQ(SquishCfgPath, "c:\\squish\\");
    EXPECT_EQ(squishCfgFileName(), "c:\\squish\\squish.cfg");
    SquishCfgPath = "";
    EXPECT_EQ(squishCfgFileName(), "\\squish.cfg");
}

TEST_F(SquishCfgTest, AreaLinesByKeywordInAnyCase) {
    EXPECT_EQ(read("echoarea E1 mail\\e1 -$\n"
                   "ECHOAREA E2 mail\\e2\n"
                   "  NetArea\tNET mail\\net -p2:240/5\n"
                   "LocalArea LOC mail\\loc -$ -0\n"
                   "badarea BAD mail\\bad\n"
                   "EchoAreas NOT mail\\not\n"
                   "; EchoArea COMMENT mail\\c\n"
                   "Echo NOT2 mail\\not2\n"),
              5);
    // EchoArea gives kind 1, NetArea 0, LocalArea 2 and BadArea 3; format is 2 with -$, else 1;
    // EchoAreas, Echo and the ';' line add nothing, hence 5.
    EXPECT_EQ(areas(), (Lines{"E1 1 2 mail\\e1", "E2 1 1 mail\\e2", "NET 0 1 mail\\net", "LOC 2 2 mail\\loc",
                              "BAD 3 1 mail\\bad"}));
}

TEST_F(SquishCfgTest, SquishMarkCountsAnywhereOnTheLine) {
    // -$ marks a Squish area anywhere, even inside the path; -S does not.
    EXPECT_EQ(read("EchoArea A a -x-$y\nEchoArea B b -$\nEchoArea C c-$d\nEchoArea D d -S\n"), 4);
    EXPECT_EQ(areas(), (Lines{"A 1 2 a", "B 1 2 b", "C 1 2 c-$d", "D 1 1 d"}));
}

TEST_F(SquishCfgTest, LinesWithoutTagOrPathAreSkipped) {
    // A keyword without tag or path adds nothing; a bare Address adds no address.
    EXPECT_EQ(read("EchoArea\nEchoArea ONLYTAG\n   \n\nEchoArea OK ok\nAddress\n"), 1);
    EXPECT_EQ(areas(), (Lines{"OK 1 1 ok"}));
    EXPECT_EQ(addresses(), Lines{});
}

TEST_F(SquishCfgTest, AddressLinesInFileOrder) {
    // Addresses are not counted as areas; the @domain is dropped and a missing point prints as .0.
    EXPECT_EQ(read("Address 2:240/5.0@fidonet\nADDRESS 1:100/200\naddress 2:240/5.7\n"), 0);
    EXPECT_EQ(addresses(), (Lines{"2:240/5.0", "1:100/200.0", "2:240/5.7"}));
}

TEST_F(SquishCfgTest, AddressListIsLinkedBackwardsToo) {
    read("Address 2:240/5\nAddress 1:100/200\n");
    OwnAddressNode* last = OwnAddressList.end->prev;
    EXPECT_EQ(addressText(last->address), "1:100/200.0");
    // end->prev reaches the last node, whose prev is the first, and the first node's prev is
    // itself.
    EXPECT_EQ(last->prev, OwnAddressList.first);
    EXPECT_EQ(OwnAddressList.first->prev, OwnAddressList.first);
}

TEST_F(SquishCfgTest, LongLinesAreReadInPiecesOf254) {
    std::string comment(254, ';');
    std::string wrapped = std::string(250, ';') + "    EchoArea WRAPPED w\n";
    // The 254 semicolons take their line end, so AFTER parses; 250 semicolons plus four spaces
    // fill a piece, leaving EchoArea WRAPPED to start the next; 300 x's split into 254 and 46, so
    // LOST follows x's and is dropped.
    EXPECT_EQ(read(comment + "\n" + "EchoArea AFTER a\n" + wrapped + std::string(300, 'x') + " EchoArea LOST l\n"), 2);
    EXPECT_EQ(areas(), (Lines{"AFTER 1 1 a", "WRAPPED 1 1 w"}));
}

TEST_F(SquishCfgTest, LastLineWithoutLineEndAndCarriageReturns) {
    // A CR before LF is ignored and an unterminated last line still parses.
    EXPECT_EQ(read("EchoArea A a\r\nEchoArea B b -$"), 2);
    EXPECT_EQ(areas(), (Lines{"A 1 1 a", "B 1 2 b"}));
}

TEST_F(SquishCfgTest, MissingFileGivesNoAreas) { EXPECT_EQ(readSquishCfg(dir.file("none.cfg").c_str()), 0); }

TEST(SquishCfgLine, PieceOfExactly254CharactersTakesItsLineEnd) {
    std::vector<std::size_t> lengths;
    for (const std::string& piece : squishCfgPieces(std::string(254, 'a') + "\nb\n" + std::string(255, 'c')))
        lengths.push_back(piece.size());
    // An exact 254-character piece takes its line end instead of leaving an empty piece; pieces
    // exclude line ends.
    EXPECT_EQ(lengths, (std::vector<std::size_t>{254, 1, 254, 1}));
}
