/*
 * Tests the area lookup: findArea against the squish.cfg area list, expandAreaGroup on group
 * sources of each kind, and lastReadPosition for both area formats. The fixture sets up five areas
 * whose paths do not exist, so every expanded run prints its criteria and then fails to open its
 * area. runOn reads back from the captured console which areas a run visited. IdArea answers id
 * lookups by a fixed rule, so the tests can see which id and mode lastReadPosition asks for.
 */
#include "area_lookup.h"
#include "executor_globals.h"
#include "node_fixture.h"
#include "output_capture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// squish.cfg areas ECHO1, ECHO2 (echo), NET1 (netmail), LOC (local), BAD
// (bad); none of them exists on disk, so every run reports it cannot open
// its area after printing its criteria.
class AreaLookupTest : public ::testing::Test {
protected:
    // Areas are appended in this order, which the expected lists follow; for example, [Every]
    // yields ECHO1, NET1, ECHO2, LOC, BAD. ShowCriteria is a global, so TearDown resets it.
    void SetUp() override {
        createExecutorLists();
        addArea("ECHO1", AREA_ECHO);
        addArea("NET1", AREA_NET);
        addArea("ECHO2", AREA_ECHO);
        addArea("LOC", AREA_LOCAL);
        addArea("BAD", AREA_BAD);
        ShowCriteria = 1;
    }
    void TearDown() override { ShowCriteria = 0; }

    void addArea(const char* tag, AreaKind kind) {
        SquishArea* area = appendSquishArea();
        area->tag = tag;
        area->kind = kind;
        area->format = AREA_FORMAT_MSG;
        // No "missing" directory is ever created, so every attempt to open an area fails.
        area->path = dir.file(std::string("missing\\") + tag).c_str();
    }
    void addGroup(const char* name, AreaGroupKind kind, const std::vector<std::string>& members) {
        AreaGroup* group = appendEndEntry(AreaGroupList);
        group->name = name;
        group->kind = kind;
        for (const std::string& member : members) appendMember(*group)->tag = member.c_str();
    }
    // The areas the job ran on, from the "Source: " lines of its criteria.
    std::vector<std::string> runOn(const std::string& source) {
        KillJob job = killJob("c", source);
        job.exceptionFirst = job.exceptionEnd = &noException;
        std::string console;
        {
            OutputCapture capture(dir.file("test.log"));
            expandAreaGroup(job);
            console = capture.console();
        }
        // Expanding a group must leave the job's own source as written, brackets included.
        EXPECT_EQ(job.source, source.c_str());
        std::vector<std::string> areas;
        std::istringstream lines(console);
        std::string line;
        while (std::getline(lines, line)) {
            // "Unknown" lines are kept in console order among the areas; for example, NOTHERE is
            // followed by its skip line.
            if (line.rfind("Source: ", 0) == 0) areas.push_back(line.substr(8));
            if (line.rfind("Unknown", 0) == 0) areas.push_back(line);
        }
        return areas;
    }
    JobException noException;
    TempDir dir;
};

using Areas = std::vector<std::string>;

}  // namespace

// Lookup is case-sensitive, and an empty tag finds nothing. SquishAreaList.first->next->next is
// the third area added, ECHO2. Each miss goes to the console and to the log.
TEST_F(AreaLookupTest, FindAreaComparesExactly) {
    OutputCapture capture(dir.file("test.log"));
    EXPECT_EQ(findArea("ECHO2"), SquishAreaList.first->next->next);
    EXPECT_EQ(findArea("echo2"), nullptr);
    EXPECT_EQ(findArea(""), nullptr);
    EXPECT_EQ(capture.console(), "Unknown echo 'echo2' - skipping\nUnknown echo '' - skipping\n");
    closeLog();
    EXPECT_EQ(unstamped(readFileBytes(dir.file("test.log"))),
              "@ Unknown echo 'echo2' - skipping\n@ Unknown echo '' - skipping\n");
}

// All-selected groups run on their members in member order, unknown ones included. The "without"
// kinds run on every area of their kind except the members: Echos on echo areas, Net on netmail,
// All and Every on any area. An empty all-selected group and kind 4 run nothing.
TEST_F(AreaLookupTest, GroupKinds) {
    addGroup("Fido", GROUP_ALL_SELECTED, {"NET1", "ECHO1", "NOTHERE"});
    addGroup("Echos", GROUP_ECHOS_WITHOUT, {"ECHO1", "NOTHERE"});
    addGroup("Net", GROUP_NETMAIL_WITHOUT, {"ECHO1"});
    addGroup("All", GROUP_AREAS_WITHOUT, {"ECHO1"});
    addGroup("Every", GROUP_AREAS_WITHOUT, {});
    addGroup("None", GROUP_ALL_SELECTED, {});
    addGroup("Odd", 4, {"ECHO1"});
    addGroup("Fid", GROUP_ALL_SELECTED, {"LOC"});
    addGroup("", GROUP_ALL_SELECTED, {"BAD"});

    EXPECT_EQ(runOn("[Fido]"), (Areas{"NET1", "ECHO1", "NOTHERE", "Unknown echo 'NOTHERE' - skipping"}));
    EXPECT_EQ(runOn("[Echos]"), (Areas{"ECHO2"}));
    EXPECT_EQ(runOn("[Net]"), (Areas{"NET1"}));
    EXPECT_EQ(runOn("[All]"), (Areas{"NET1", "ECHO2", "LOC", "BAD"}));
    EXPECT_EQ(runOn("[Every]"), (Areas{"ECHO1", "NET1", "ECHO2", "LOC", "BAD"}));
    EXPECT_EQ(runOn("[None]"), Areas{});
    EXPECT_EQ(runOn("[Odd]"), Areas{});
    // The group name is the source without its first and last characters: "[Fido" gives "Fid", and
    // "[" as well as "[]" give the empty name.
    EXPECT_EQ(runOn("[Fido"), (Areas{"LOC"}));
    EXPECT_EQ(runOn("[]"), (Areas{"BAD"}));
    EXPECT_EQ(runOn("["), (Areas{"BAD"}));
}

// An unknown group is reported with the source as written; in the log its line carries a leading
// "!".
TEST_F(AreaLookupTest, UnknownGroupIsReportedWithItsSource) {
    addGroup("Fido", GROUP_ALL_SELECTED, {"NET1"});
    EXPECT_EQ(runOn("[fido]"), (Areas{"Unknown Areagroup '[fido]' - skipping"}));
    EXPECT_EQ(runOn("[]"), (Areas{"Unknown Areagroup '[]' - skipping"}));
    EXPECT_EQ(unstamped(readFileBytes(dir.file("test.log"))),
              "@ !Unknown Areagroup '[fido]' - skipping\n@ !Unknown Areagroup '[]' - skipping\n");
}

// Each area of a group is a run of its own, printing the criteria again with that area as Source.
// The open failure appears capitalized with "!" on the console and in lower case in the log.
TEST_F(AreaLookupTest, EachAreaRunPrintsItsCriteria) {
    addGroup("Two", GROUP_ALL_SELECTED, {"NET1", "ECHO1"});
    KillJob job = killJob("two areas", "[Two]");
    job.exceptionFirst = job.exceptionEnd = &noException;
    OutputCapture capture(dir.file("test.log"));
    expandAreaGroup(job);
    EXPECT_EQ(capture.console(),
              "Kill:(two areas)\nSource: NET1\nFrom:   *, *\nTo:     *, *\n"
              "Can't open area \"NET1\"!\n"
              "Kill:(two areas)\nSource: ECHO1\nFrom:   *, *\nTo:     *, *\n"
              "Can't open area \"ECHO1\"!\n");
    closeLog();
    EXPECT_EQ(unstamped(readFileBytes(dir.file("test.log"))),
              "@ can't open area \"NET1\"\n@ can't open area \"ECHO1\"\n");
}

namespace {

// Answers messageNumberOfId with id + 1000 and remembers what it was asked.
class IdArea : public AreaHandle {
public:
    int closeMessageArea() override { return 0; }
    std::unique_ptr<MessageHandle> openMessage(int, std::int64_t) override { return nullptr; }
    int deleteMessage(std::uint32_t) override { return -1; }
    std::uint32_t messageNumberOfId(std::uint32_t id, int mode) override {
        askedId = id;
        askedMode = mode;
        // Adding 1000 lets the tests tell the returned number apart from the id asked for.
        return id + 1000;
    }
    std::uint32_t currentMessage() override { return 0; }
    void setCurrentMessage(std::uint32_t) override {}
    std::uint32_t highestMessage() override { return 0; }
    int beginBatch() override { return -1; }
    int commitBatch() override { return -1; }
    std::uint32_t askedId = 0;
    int askedMode = -1;
};

}  // namespace

TEST(LastReadPosition, BothFormats) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("net"));
    SquishArea msgArea;
    msgArea.format = AREA_FORMAT_MSG;
    msgArea.path = dir.file("net").c_str();
    SquishArea squishArea;
    squishArea.format = AREA_FORMAT_SQUISH;
    squishArea.path = dir.file("echo").c_str();
    IdArea handle;

    // Without a lastread file both formats give 0xFFFFFFFF, and the Squish area asks the handle
    // nothing, so askedMode stays -1.
    EXPECT_EQ(lastReadPosition(handle, msgArea), 0xFFFFFFFFu);
    EXPECT_EQ(lastReadPosition(handle, squishArea), 0xFFFFFFFFu);
    EXPECT_EQ(handle.askedMode, -1);

    // A message directory's lastread is read as a little-endian 16-bit number from at most its
    // first two bytes. 2A 00 07 00 gives 42, FF FF gives 65535, a lone 05 gives 5 and an empty
    // file gives 0.
    writeFileBytes(dir.file("net/lastread"), std::string("\x2A\x00\x07\x00", 4));
    EXPECT_EQ(lastReadPosition(handle, msgArea), 42u);
    writeFileBytes(dir.file("net/lastread"), std::string("\xFF\xFF", 2));
    EXPECT_EQ(lastReadPosition(handle, msgArea), 65535u);
    writeFileBytes(dir.file("net/lastread"), std::string("\x05", 1));
    EXPECT_EQ(lastReadPosition(handle, msgArea), 5u);
    writeFileBytes(dir.file("net/lastread"), "");
    EXPECT_EQ(lastReadPosition(handle, msgArea), 0u);

    // The .sql file holds a little-endian 32-bit id, 04 03 02 01 giving 0x01020304, which is
    // turned into a number through messageNumberOfId with ID_LASTREAD. A two-byte file 07 01 gives
    // 0x0107.
    writeFileBytes(dir.file("echo.sql"), std::string("\x04\x03\x02\x01\x09\x00\x00\x00", 8));
    EXPECT_EQ(lastReadPosition(handle, squishArea), 0x01020304u + 1000);
    EXPECT_EQ(handle.askedId, 0x01020304u);
    EXPECT_EQ(handle.askedMode, ID_LASTREAD);
    writeFileBytes(dir.file("echo.sql"), std::string("\x07\x01", 2));
    EXPECT_EQ(lastReadPosition(handle, squishArea), 0x0107u + 1000);
}

// Six nested 40-character directory names make a path of over 200 characters, and its lastread
// must still be found and read as 9.
TEST(LastReadPosition, NamesHaveNoLengthLimit) {
    TempDir dir;
    std::string deep = dir.path().string();
    for (int i = 0; i < 6; ++i) {
        deep += "/" + std::string(40, static_cast<char>('a' + i));
        std::filesystem::create_directory(deep);
    }
    writeFileBytes(deep + "/lastread", std::string("\x09\x00", 2));
    SquishArea area;
    area.format = AREA_FORMAT_MSG;
    area.path = deep.c_str();
    IdArea handle;
    EXPECT_GT(deep.size(), 200u);
    EXPECT_EQ(lastReadPosition(handle, area), 9u);
}
