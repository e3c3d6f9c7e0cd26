// The raw base checker that the fault tests rely on: it accepts bases that
// the library writes and finds the damage a crash can leave.
#include "base_checker.h"
#include "node_builder.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Reads the little-endian 32-bit field at `at`; bytes 04 03 02 01 give 0x01020304. at() throws
// when the field runs past the end.
std::uint32_t fieldAt(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Writes `value` little-endian over the four bytes at `at`. at() throws past the end, so this
// never lengthens the data.
void putField(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Every note has the same names, addresses and date, so messages differ only in subject and text.
NodeMessage note(const std::string& subject, const std::string& text) {
    NodeMessage message;
    message.header = messageHeader("Ann", FidoAddress{2, 240, 7, 0}, "Bob", FidoAddress{2, 240, 5, 0}, subject, 0,
                                   DateTimeParts{2026, 11, 3, 14, 5, 30});
    message.text = text;
    return message;
}

// A Squish base of three messages whose second is deleted again (a free frame).
void writeBase(const std::string& path) {
    ASSERT_TRUE(appendMessages(path, AREA_FORMAT_SQUISH,
                               {note("One", "1\r"), note("Two", std::string(500, 'x')), note("Three", "3\r")}));
    std::unique_ptr<AreaHandle> area = openMessageArea(path, AREA_EXISTING, AREA_FORMAT_SQUISH);
    ASSERT_TRUE(area);
    // Deleting number 2 leaves two messages, the count that Damage::messages defaults to.
    ASSERT_EQ(area->deleteMessage(2), 0);
    ASSERT_EQ(area->closeMessageArea(), 0);
}

// Takes the free frame out of the free chain and makes it a message frame
// again, as one being written is; returns its offset.
std::uint32_t unlinkFreeFrame(std::string& data) {
    std::uint32_t frame = fieldAt(data, 112);
    putField(data, 112, 0);
    putField(data, 116, 0);
    putField(data, frame + 4, 0);
    putField(data, frame + 24, 0);
    return frame;
}

// One damage case. A nonempty `fault` must appear in the checker's report; an empty one requires a
// consistent, settled base with `messages` messages, the last of them "Three".
struct Damage {
    const char* name;
    std::function<void(std::string& data, std::string& index)> apply;
    const char* fault;         // a text the checker's report holds; empty: consistent
    std::size_t messages = 2;  // when consistent
};

TEST(BaseChecker, FindsTheDamageOfSquishBases) {
    const Damage damages[] = {
        {"none", [](std::string&, std::string&) {}, ""},
        {"index record on the free frame",
         [](std::string& data, std::string& index) { putField(index, 0, fieldAt(data, 112)); }, "is no message frame"},
        {"index record with offset 0 before one in use",
         [](std::string&, std::string& index) { putField(index, 0, 0); }, "is no message frame"},
        {"count above the message chain",
         [](std::string& data, std::string& index) {
             // The header is made to count three messages.
             putField(data, 4, 3);
             putField(data, 8, 3);
             // An added empty record brings the index to three records, so only the message chain
             // disagrees with the count.
             index += std::string(12, '\0');
         },
         "the header counts 3 messages, the message chain holds 2"},
        {"count above the index",
         [](std::string& data, std::string&) {
             // Without a third index record, the checker reports the index as short of the count
             // instead.
             putField(data, 4, 3);
             putField(data, 8, 3);
         },
         "the index holds 2 records for 3 messages"},
        {"ids not ascending",
         [](std::string&, std::string& index) {
             // Swaps the ids of the first two index records, so the second id is below the first.
             std::uint32_t first = fieldAt(index, 4);
             putField(index, 4, fieldAt(index, 16));
             putField(index, 16, first);
         },
         "ids not ascending"},
        {"message chain into the free frame",
         [](std::string& data, std::string&) { putField(data, fieldAt(data, 108) + 4, fieldAt(data, 112)); },
         "links on into a chain"},
        {"free frame also a message",
         [](std::string& data, std::string&) {
             putField(data, 116, fieldAt(data, 104));
             putField(data, 112, fieldAt(data, 104));
         },
         "in both chains"},
        {"cycle in the message chain",
         [](std::string& data, std::string&) {
             // The first message frame is linked on to itself.
             std::uint32_t first = fieldAt(data, 104);
             putField(data, first + 4, first);
         },
         "cycle"},
        {"back link to a freed frame",
         [](std::string& data, std::string&) { putField(data, fieldAt(data, 108) + 8, fieldAt(data, 112)); },
         "wrong back link"},
        {"back link 0 behind a message",
         [](std::string& data, std::string&) { putField(data, fieldAt(data, 108) + 8, 0); }, "wrong back link to 0"},
        {"back link to a frame just unlinked",
         [](std::string& data, std::string&) { putField(data, fieldAt(data, 108) + 8, unlinkFreeFrame(data)); }, ""},
        {"id of a message header other than its index record's",
         [](std::string& data, std::string& index) { putField(data, fieldAt(index, 0) + 28 + 214, 77); },
         "differs from the message header's 77"},
        {"last message frame linking on into the middle of a message",
         [](std::string& data, std::string&) {
             std::uint32_t last = fieldAt(data, 108);
             // Points 40 bytes into the last frame itself, where no frame starts.
             putField(data, last + 4, last + 40);
         },
         "beyond its last frame is no frame of its type"},
        {"last message frame linking on to a free frame out of the free chain",
         [](std::string& data, std::string&) {
             // The free chain is emptied as well, so the frame linked to is neither free nor a
             // message and is rejected.
             putField(data, fieldAt(data, 108) + 4, fieldAt(data, 112));
             putField(data, 112, 0);
             putField(data, 116, 0);
         },
         "beyond its last frame is no frame of its type"},
        {"last message frame linking on to a frame being written",
         [](std::string& data, std::string&) {
             // A frame taken out of the free chain and linked past the last message is accepted as
             // one being written, just as a back link to such a frame is.
             std::uint32_t written = unlinkFreeFrame(data);
             putField(data, fieldAt(data, 108) + 4, written);
         },
         ""},
        {"frames beyond the last in a cycle",
         [](std::string& data, std::string&) {
             std::uint32_t written = unlinkFreeFrame(data);
             putField(data, fieldAt(data, 108) + 4, written);
             // The written frame then links to itself, which the checker finds as a cycle.
             putField(data, written + 4, written);
         },
         "is in a cycle"},
        {"frame beyond the last over a message",
         [](std::string& data, std::string&) {
             std::uint32_t written = unlinkFreeFrame(data);
             putField(data, fieldAt(data, 108) + 4, written);
             // This field grows by 100, so the written frame reaches over a chained frame.
             putField(data, written + 12, fieldAt(data, written + 12) + 100);
         },
         "lies over a frame of a chain"},
        {"frame past the end",
         [](std::string& data, std::string&) { putField(data, fieldAt(data, 104) + 12, 1u << 20); },
         "runs past end_frame"},
        {"hash of another name", [](std::string&, std::string& index) { putField(index, 8, 0x61); },
         "hash does not match"},
        {"tombstone before one in use",
         [](std::string&, std::string& index) {
             // Offset 0 with hash 0xFFFFFFFF is accepted as a tombstone before a record in use,
             // leaving one message.
             putField(index, 0, 0);
             putField(index, 8, 0xFFFFFFFFu);
         },
         "", 1},
        {"tombstone whose id does not ascend",
         [](std::string&, std::string& index) {
             // The first record takes the second's id, so the tombstone's id does not ascend.
             putField(index, 4, fieldAt(index, 16));
             putField(index, 0, 0);
             putField(index, 8, 0xFFFFFFFFu);
         },
         "ids not ascending"},
        {"tombstone with id 0",
         [](std::string&, std::string& index) {
             putField(index, 0, 0);
             putField(index, 4, 0);
             putField(index, 8, 0xFFFFFFFFu);
         },
         "tombstone id 0 not valid"},
    };
    // Each case starts from a freshly written base, so no case inherits another's damage.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        std::string path = dir.file("base");
        writeBase(path);
        std::string data = readFileBytes(path + ".sqd");
        std::string index = readFileBytes(path + ".sqi");
        damage.apply(data, index);
        writeFileBytes(path + ".sqd", data);
        writeFileBytes(path + ".sqi", index);
        BaseCheck check = checkSquishBase(path);
        // An empty fault string selects the consistent branch. describe() is streamed on failure
        // so the whole report shows.
        if (*damage.fault == '\0') {
            EXPECT_TRUE(check.consistent()) << check.describe();
            EXPECT_TRUE(check.settled);
            ASSERT_EQ(check.messages.size(), damage.messages);
            EXPECT_EQ(check.messages.back().subject, "Three");
            EXPECT_EQ(check.messages.back().text, "3\r");
        } else {
            EXPECT_NE(check.describe().find(damage.fault), std::string::npos) << check.describe();
        }
    }
}

TEST(BaseChecker, CountsChainedFramesThatNoIndexRecordReferences) {
    TempDir dir;
    std::string path = dir.file("base");
    writeBase(path);
    std::string data = readFileBytes(path + ".sqd");
    std::string index = readFileBytes(path + ".sqi");
    putField(data, 4, 1);  // the last message counted and indexed no more, its frame still chained
    putField(data, 8, 1);
    writeFileBytes(path + ".sqd", data);
    // Only the first record is kept, matching the header count of 1, so the chained second frame
    // is counted as unindexed rather than as damage.
    writeFileBytes(path + ".sqi", index.substr(0, 12));
    BaseCheck check = checkSquishBase(path);
    EXPECT_TRUE(check.consistent()) << check.describe();
    EXPECT_EQ(check.unindexedFrames, 1u);
    ASSERT_EQ(check.messages.size(), 1u);
}

TEST(BaseChecker, TakesAnIndexRewrittenBeforeItsHeaderAsUnsettled) {
    TempDir dir;
    std::string path = dir.file("base");
    writeBase(path);
    std::string index = readFileBytes(path + ".sqi");
    putField(index, 12, 0);  // the last message, deleted from the index only
    writeFileBytes(path + ".sqi", index);
    // The base still checks consistent, but as caught between two writes: not settled, with only
    // "One" left.
    BaseCheck check = checkSquishBase(path);
    EXPECT_TRUE(check.consistent()) << check.describe();
    EXPECT_FALSE(check.settled);
    ASSERT_EQ(check.messages.size(), 1u);
    EXPECT_EQ(check.messages[0].subject, "One");
}

TEST(BaseChecker, FindsMessageFilesThatDoNotParse) {
    TempDir dir;
    std::string area = dir.file("area");
    std::filesystem::create_directory(area);
    ASSERT_TRUE(appendMessages(area, AREA_FORMAT_MSG, {note("One", "1\r"), note("Two", "2\r")}));
    BaseCheck check = checkMsgDirectory(area);
    EXPECT_TRUE(check.consistent()) << check.describe();
    ASSERT_EQ(check.messages.size(), 2u);
    EXPECT_EQ(check.messages[1].subject, "Two");
    EXPECT_EQ(check.messages[1].text, "2\r");

    // A 100-byte 9.msg is too short for a message header and is reported by its name.
    writeFileBytes(dir.file("area/9.msg"), std::string(100, 'x'));
    check = checkMsgDirectory(area);
    EXPECT_NE(check.describe().find("9.msg shorter than its header"), std::string::npos) << check.describe();
}

TEST(BaseChecker, ListsTheTemporaryFilesOfAWriterInAMessageDirectory) {
    TempDir dir;
    std::string area = dir.file("area");
    std::filesystem::create_directory(area);
    ASSERT_TRUE(appendMessages(area, AREA_FORMAT_MSG, {note("One", "1\r")}));
    EXPECT_TRUE(checkMsgDirectory(area).temporaryFiles.empty());

    // Only the first name has both the writer's prefix and the .tmp ending. notes.tmp and
    // .tulm-notes match one end each, are not listed, and leave the directory consistent.
    writeFileBytes(dir.file("area/.tulm-4711-0-123456.tmp"), std::string(190, '\0'));
    writeFileBytes(dir.file("area/notes.tmp"), "not a writer's");
    writeFileBytes(dir.file("area/.tulm-notes"), "not a writer's");
    BaseCheck check = checkMsgDirectory(area);
    EXPECT_TRUE(check.consistent()) << check.describe();
    EXPECT_EQ(check.temporaryFiles, std::vector<std::string>{".tulm-4711-0-123456.tmp"});
    EXPECT_EQ(check.messages.size(), 1u);
}

}  // namespace
