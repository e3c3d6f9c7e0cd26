// Squish bases left behind by a process cut off inside a write, or changed
// under the reader by another program: the index rewrite torn at each page,
// blank records that a compaction cut off left counted, and a data file
// shrunk while it is scanned. The reader never shows a message twice or
// stops early, the next writer mends the base, and a shrunk file is a read
// error, never a crash.
#include "file_io.h"
#include "msgapi.h"

#include "base_checker.h"
#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string subjectOf(int tag) { return "message " + std::to_string(tag); }

int tagOf(const std::string& subject) { return std::atoi(subject.c_str() + 8); }

class SquishDamageTest : public ::testing::Test {
protected:
    std::string base() const { return dir_.file("area"); }

    std::unique_ptr<AreaHandle> open(int mode = AREA_CREATE) {
        return openMessageArea(IString(base().c_str()), mode, AREA_FORMAT_SQUISH);
    }

    void fill(int count) {
        std::filesystem::remove(base() + ".sqd");
        std::filesystem::remove(base() + ".sqi");
        auto area = open();
        ASSERT_TRUE(area);
        ASSERT_EQ(area->beginBatch(), 0);
        for (int tag = 1; tag <= count; ++tag)
            ASSERT_EQ(addMessage(*area, makeHeader("From", "To", subjectOf(tag)), "", "text"), 0);
        ASSERT_EQ(area->commitBatch(), 0);
    }

    // The tags a scan through the library meets, in order.
    std::vector<int> scan(AreaHandle& area) {
        std::vector<int> tags;
        area.setCurrentMessage(0);
        while (area.currentMessage() < area.highestMessage()) {
            auto message = area.openMessage(OPEN_READ, MESSAGE_NEXT);
            if (!message) {
                ADD_FAILURE() << "the scan stopped at " << area.currentMessage() << " of " << area.highestMessage();
                break;
            }
            MessageHeader header;
            EXPECT_EQ(message->readMessage(&header, 0, 0, nullptr, 0, nullptr), 0);
            tags.push_back(tagOf(header.subject));
        }
        return tags;
    }

    void writeRecords(std::uint32_t headerCount, const std::vector<std::string>& records) {
        std::string data = readFileBytes(base() + ".sqd");
        putField(data, 4, headerCount);
        putField(data, 8, headerCount);
        writeFileBytes(base() + ".sqd", data);
        std::string index;
        for (const std::string& record : records) index += record;
        writeFileBytes(base() + ".sqi", index);
    }

    TempDir dir_;
};

const std::string BLANK_RECORD(12, '\xFF');

std::string blankRecord() {
    std::string record = BLANK_RECORD;
    putField(record, 0, 0);
    return record;
}

// Records of the index as the files hold them.
std::vector<std::string> recordsOf(const std::string& index) {
    std::vector<std::string> records;
    for (std::size_t at = 0; at + 12 <= index.size(); at += 12) records.push_back(index.substr(at, 12));
    return records;
}

TEST_F(SquishDamageTest, BlankRecordsCountedAreNoMessagesAndTheNextWriterTrimsThem) {
    // A Kill of 3 of 6 cut off after the index was compacted, before the header.
    struct Layout {
        const char* name;
        std::vector<int> kept;  // tags of the records kept, in order; 0 a blank record
        std::vector<int> expected;
    };
    const Layout layouts[] = {
        {"blanks at the end", {4, 5, 6, 0, 0, 0}, {4, 5, 6}},
        {"a blank inside", {1, 0, 2, 3}, {1, 2, 3}},
        {"only blanks", {0, 0}, {}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        fill(6);
        std::vector<std::string> original = recordsOf(readFileBytes(base() + ".sqi"));
        std::vector<std::string> records;
        for (int tag : layout.kept) records.push_back(tag == 0 ? blankRecord() : original[tag - 1]);
        writeRecords(static_cast<std::uint32_t>(records.size()), records);

        // A reader that may not write passes over them quietly.
        chmod((base() + ".sqd").c_str(), 0444);
        chmod((base() + ".sqi").c_str(), 0444);
        if (geteuid() != 0) {
            auto reader = open(AREA_EXISTING);
            ASSERT_TRUE(reader);
            EXPECT_EQ(scan(*reader), layout.expected);
        }
        chmod((base() + ".sqd").c_str(), 0644);
        chmod((base() + ".sqi").c_str(), 0644);

        // A writer sees the same messages, and its first change leaves a
        // base without them.
        {
            auto area = open(AREA_EXISTING);
            ASSERT_TRUE(area);
            EXPECT_EQ(scan(*area), layout.expected);
            ASSERT_EQ(addMessage(*area, makeHeader("From", "To", subjectOf(99)), "", "text"), 0);
        }
        BaseCheck check = checkSquishBase(base());
        EXPECT_TRUE(check.consistent()) << check.describe();
        EXPECT_TRUE(check.settled);
        std::vector<int> stored;
        for (const CheckedMessage& message : check.messages) stored.push_back(tagOf(message.subject));
        std::vector<int> expected = layout.expected;
        expected.push_back(99);
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(fieldAt(readFileBytes(base() + ".sqd"), 4), expected.size());
    }
}

TEST_F(SquishDamageTest, AnIndexRewriteTornAtEveryPageIsMended) {
    // 1,500 records span five pages of the index; deleting messages spread
    // over it moves most records down in the one rewrite. That write is cut
    // at each page boundary in turn (and every other write of the change is
    // cut too).
    constexpr int COUNT = 1500;
    std::set<int> doomed;
    for (int tag = 3; tag <= COUNT; tag += 97) doomed.insert(tag);
    auto deleteDoomed = [&](AreaHandle& area) {
        if (area.beginBatch() != 0) return false;
        for (auto tag = doomed.rbegin(); tag != doomed.rend(); ++tag)
            if (area.deleteMessage(static_cast<std::uint32_t>(*tag)) != 0) return false;
        return area.commitBatch() == 0 && area.closeMessageArea() == 0;
    };
    fill(COUNT);
    std::uint64_t calls = 0;
    {
        auto area = open(AREA_EXISTING);
        ASSERT_TRUE(area);
        setFileFault(FileFault::NONE, 0);
        ASSERT_TRUE(deleteDoomed(*area));
        calls = fileCallCount();
    }
    int tornWrites = 0;
    for (std::uint64_t call = 1; call <= calls; ++call) {
        for (std::uint64_t pages = 1; pages <= 6; ++pages) {
            SCOPED_TRACE("call " + std::to_string(call) + " cut after page " + std::to_string(pages));
            fill(COUNT);
            pid_t child = fork();
            if (child == 0) {
                auto area = open(AREA_EXISTING);
                if (!area) _exit(2);
                setTornWrite(call, pages);
                _exit(deleteDoomed(*area) ? 0 : 1);
            }
            int status = 0;
            waitpid(child, &status, 0);
            // A call that is no write is not cut.
            if (!WIFSIGNALED(status)) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                break;
            }
            BaseCheck torn = checkSquishBase(base());
            if (!torn.consistent()) ++tornWrites;

            // Every kept message once, a doomed one at most once, in order.
            std::vector<int> seen;
            {
                auto area = open(AREA_EXISTING);
                ASSERT_TRUE(area);
                seen = scan(*area);
                ASSERT_EQ(addMessage(*area, makeHeader("From", "To", subjectOf(COUNT + 1)), "", "text"), 0);
            }
            std::map<int, int> times;
            for (int tag : seen) ++times[tag];
            for (int tag = 1; tag <= COUNT; ++tag) {
                if (doomed.count(tag)) {
                    EXPECT_LE(times[tag], 1) << "message " << tag;
                } else {
                    EXPECT_EQ(times[tag], 1) << "message " << tag;
                }
            }
            EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
            BaseCheck mended = checkSquishBase(base());
            EXPECT_TRUE(mended.consistent()) << mended.describe();
            ASSERT_FALSE(HasFailure());
        }
    }
    // The cut writes did leave broken indexes for the reader to cope with.
    EXPECT_GT(tornWrites, 0);
}

TEST_F(SquishDamageTest, ADataFileShrunkWhileScannedIsAReadError) {
    fill(50);
    auto area = open(AREA_EXISTING);
    ASSERT_TRUE(area);
    area->setCurrentMessage(0);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
    auto opened = area->openMessage(OPEN_READ, MESSAGE_NEXT);
    ASSERT_TRUE(opened);
    // Another program cuts the data file short, into the message just opened.
    // Each frame: 28 bytes of frame header, 238 of message header, 4 of text.
    ASSERT_EQ(truncate((base() + ".sqd").c_str(), 256 + 10 * 270 + 40), 0);
    // Bytes read ahead may stand for the file a few milliseconds more; then
    // what is gone is an error.
    char text[64];
    auto start = std::chrono::steady_clock::now();
    while (opened->readMessage(nullptr, 0, sizeof text, text, 0, nullptr) != -1 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    }
    EXPECT_EQ(opened->readMessage(nullptr, 0, sizeof text, text, 0, nullptr), -1);
    int more = 0;
    while (area->currentMessage() < area->highestMessage() && area->openMessage(OPEN_READ, MESSAGE_NEXT)) ++more;
    EXPECT_EQ(more, 0);
    EXPECT_FALSE(area->openMessage(OPEN_READ, 40));
}

}  // namespace
