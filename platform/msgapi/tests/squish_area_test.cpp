/*
 * Tests a Squish message base, a .sqd data file with an .sqi index beside it, through the message
 * API: the exact bytes of a worked example written and read, deletion and renumbering, reuse of
 * freed frames, id lookups, the received bit in the index, damaged bases, size limits, and shared
 * state and locks between handles and processes. The fixture keeps each base in a temporary
 * directory and opens it by its path without extension; helpers write raw fixtures, fill a base
 * and read back a message's to-name. Raw files are checked with fieldAt at fixed offsets: the
 * 256-byte base header, frames of a 28-byte frame header and a 238-byte message header, and
 * 12-byte index records.
 */
#include "msgapi.h"

#include "other_user.h"
#include "squish_lock.h"
#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// 34 bytes with no trailing NUL, which is the control length the worked example stores.
const std::string MSGID_CONTROL = std::string("\x01MSGID: 2:5020/1.3 12345678\x01PID: t");
const std::string HELLO_TEXT = "Hello\rWorld\r";

// Fixed fields, so the bytes written match workedExampleData; only the to-name varies between the
// messages of the later tests.
MessageHeader workedExampleHeader(const std::string& to = "Bob") {
    MessageHeader header = makeHeader("Alice Sender", to, "Subject here");
    header.attributes = ATTR_LOCAL;
    header.origin = {2, 5020, 1, 3};
    header.destination = {2, 5020, 2, 0};
    // 20 bytes copies the 19 characters and their NUL.
    std::memcpy(header.dateText, "01 Jan 03  10:20:30", 20);
    return header;
}

// The base of the worked example, one message, byte by byte.
std::string workedExampleData() {
    // 568 = 256 base header + 28 frame header + 238 message header + 34 control + 12 text bytes.
    std::string bytes(568, '\0');
    // In the base header, 4 and 8 are both 1 for one message, 20 is the next id, 104 and 108 the
    // first and last message frame, 120 the file end and 130 the frame header size, as the other
    // tests read them.
    putField(bytes, 0, 256, 2);
    putField(bytes, 4, 1);
    putField(bytes, 8, 1);
    putField(bytes, 20, 2);
    putField(bytes, 104, 256);
    putField(bytes, 108, 256);
    putField(bytes, 120, 568);
    putField(bytes, 130, 28, 2);
    // The frame at 256 begins with the frame id; the frame length at 268 and message length at 272
    // are both 284 = 238 + 34 + 12, and 276 is the control length 34.
    putText(bytes, 256, std::string("\x53\x44\xAE\xAF", 4));
    putField(bytes, 268, 284);
    putField(bytes, 272, 284);
    putField(bytes, 276, 34);
    // The message header starts at 284 with the attributes; from, to and subject follow at 288,
    // 324 and 360, and origin and destination at 432 and 440 as zone, net, node, point.
    putField(bytes, 284, 0x00020100);
    putText(bytes, 288, "Alice Sender");
    putText(bytes, 324, "Bob");
    putText(bytes, 360, "Subject here");
    putField(bytes, 432, 2, 2);
    putField(bytes, 434, 5020, 2);
    putField(bytes, 436, 1, 2);
    putField(bytes, 438, 3, 2);
    putField(bytes, 440, 2, 2);
    putField(bytes, 442, 5020, 2);
    putField(bytes, 444, 2, 2);
    putField(bytes, 498, 1);
    putText(bytes, 502, "01 Jan 03  10:20:30");
    // The control starts right after the 238-byte message header, at 284 + 238 = 522, and the text
    // at 522 + 34 = 556.
    putText(bytes, 522, MSGID_CONTROL);
    putText(bytes, 556, HELLO_TEXT);
    return bytes;
}

// The one index record of the worked example; later tests read its frame offset at 0, message id
// at 4 and hash at 8.
const std::string WORKED_EXAMPLE_INDEX = std::string("\x00\x01\x00\x00\x01\x00\x00\x00\x52\x69\x00\x00", 12);

class SquishAreaTest : public ::testing::Test {
protected:
    // The base path without extension; the two files carry .sqd and .sqi.
    std::string base() const { return dir.file("area"); }
    std::string sqd() const { return dir.file("area.sqd"); }
    std::string sqi() const { return dir.file("area.sqi"); }

    std::unique_ptr<AreaHandle> open(int mode = AREA_EXISTING) {
        return openMessageArea(IString(base()), mode, AREA_FORMAT_SQUISH);
    }

    void writeFixture(const std::string& data, const std::string& index) {
        writeFileBytes(sqd(), data);
        writeFileBytes(sqi(), index);
    }

    // A base with messages to "M1" ... "Mn", texts "text 1" ...
    void fill(int count) {
        // AREA_CREATE on a base that exists keeps it, which the trim test relies on when it calls
        // fill twice.
        auto area = open(AREA_CREATE);
        ASSERT_TRUE(area);
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(
                addMessage(*area, makeHeader("From", "M" + std::to_string(i), "S"), "", "text " + std::to_string(i)),
                0);
    }

    std::string toNameOf(AreaHandle& area, std::int64_t number) {
        ReadBack message;
        // "?" marks a message that could not be read, so a failed read shows up as a wrong name.
        return readWhole(area, number, message) ? std::string(message.header.toName) : std::string("?");
    }

    TempDir dir;
};

TEST_F(SquishAreaTest, WritesTheWorkedExampleByteForByte) {
    {
        // The scope closes the area before the files are compared, so everything has been written.
        auto area = open(AREA_CREATE);
        ASSERT_TRUE(area);
        // A new base starts with an empty index.
        EXPECT_EQ(readFileBytes(sqi()), "");
        EXPECT_EQ(addMessage(*area, workedExampleHeader(), MSGID_CONTROL, HELLO_TEXT), 0);
        EXPECT_EQ(area->highestMessage(), 1u);
    }
    EXPECT_EQ(readFileBytes(sqd()), workedExampleData());
    EXPECT_EQ(readFileBytes(sqi()), WORKED_EXAMPLE_INDEX);
}

TEST_F(SquishAreaTest, NewBaseIsTheBareHeaderAndAnEmptyIndex) {
    ASSERT_TRUE(open(AREA_CREATE));
    std::string data = readFileBytes(sqd());
    // A new base is its 256-byte header alone, with four fields set: 256 at 0, next id 1 at 20,
    // file end 256 at 120 and frame header size 28 at 130.
    std::string expected(256, '\0');
    putField(expected, 0, 256, 2);
    putField(expected, 20, 1);
    putField(expected, 120, 256);
    putField(expected, 130, 28, 2);
    EXPECT_EQ(data, expected);
    EXPECT_EQ(readFileBytes(sqi()), "");
    // AREA_EXISTING does not create a base that is missing.
    EXPECT_FALSE(openMessageArea(IString(dir.file("missing")), AREA_EXISTING, AREA_FORMAT_SQUISH));
}

TEST_F(SquishAreaTest, ReadsTheWorkedExampleFixture) {
    writeFixture(workedExampleData(), WORKED_EXAMPLE_INDEX);
    auto area = open();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->highestMessage(), 1u);
    ReadBack message;
    ASSERT_TRUE(readWhole(*area, 1, message));
    EXPECT_STREQ(message.header.fromName, "Alice Sender");
    EXPECT_STREQ(message.header.toName, "Bob");
    EXPECT_STREQ(message.header.subject, "Subject here");
    EXPECT_EQ(message.header.attributes, 0x00020100u);
    EXPECT_EQ(message.header.origin.net, 5020);
    EXPECT_EQ(message.header.origin.point, 3);
    EXPECT_EQ(message.header.destination.node, 2);
    EXPECT_EQ(message.header.messageId, 1u);
    EXPECT_STREQ(message.header.dateText, "01 Jan 03  10:20:30");
    EXPECT_EQ(message.control, MSGID_CONTROL);
    EXPECT_EQ(message.text, HELLO_TEXT);
    // Reading a message makes it the current one.
    EXPECT_EQ(area->currentMessage(), 1u);

    // Header only, and text from an offset.
    auto handle = area->openMessage(OPEN_READ, 1);
    ASSERT_TRUE(handle);
    MessageHeader header;
    // A header-only read returns 0 text bytes.
    EXPECT_EQ(handle->readMessage(&header, 0, 0, nullptr, 0, nullptr), 0);
    EXPECT_STREQ(header.toName, "Bob");
    char part[4];
    // Offset 6 in "Hello\rWorld\r" is the 'W', so 4 bytes give "Worl" and the return value is the
    // byte count.
    EXPECT_EQ(handle->readMessage(nullptr, 6, 4, part, 0, nullptr), 4);
    EXPECT_EQ(std::string(part, 4), "Worl");
}

TEST_F(SquishAreaTest, ReadsControlToItsNulAndTextByteForByte) {
    // The control block counts a NUL (as an editor writes it), the text has
    // a NUL inside, the to name fills its field. A text is carried whole, so
    // that a copy keeps every byte.
    std::string data = workedExampleData();
    std::string control = MSGID_CONTROL + std::string(1, '\0');
    std::string text = "Hi\r" + std::string(1, '\0') + "junk";
    // Both lengths become 238 + 35 + 8 = 281; the data is cut back to the end of the message
    // header, 284 + 238 = 522, the new control and text appended, and the file end at 120 set to
    // the new size 565.
    putField(data, 272, 238 + 35 + 8);
    putField(data, 268, 238 + 35 + 8);
    putField(data, 276, 35);
    putText(data, 324, std::string(36, 'T'));
    data.resize(284 + 238);
    data += control + text;
    putField(data, 120, static_cast<std::uint32_t>(data.size()));
    writeFixture(data, WORKED_EXAMPLE_INDEX);

    auto area = open();
    ASSERT_TRUE(area);
    ReadBack message;
    ASSERT_TRUE(readWhole(*area, 1, message));
    // The control is cut at its NUL and its length of 34 leaves the NUL out, while the text keeps
    // its NUL and every byte after it.
    EXPECT_EQ(message.control, MSGID_CONTROL);
    EXPECT_EQ(message.text, text);
    // The 36-byte name has no NUL, so it is compared by length.
    EXPECT_EQ(std::string(message.header.toName, 36), std::string(36, 'T'));
    auto handle = area->openMessage(OPEN_READ, 1);
    EXPECT_EQ(handle->messageControlLength(), MSGID_CONTROL.size());
    EXPECT_EQ(handle->messageTextLength(), text.size());
}

TEST_F(SquishAreaTest, CarriesTextsWithNulsByteForByte) {
    // One text has a NUL inside, one ends in a NUL, one is only NULs; each must come back
    // unchanged.
    const std::string texts[] = {std::string("before\0after\r", 13), std::string("ends in a NUL\r\0", 15),
                                 std::string("\0\0", 2)};
    {
        auto area = open(AREA_CREATE);
        for (const std::string& text : texts) ASSERT_EQ(addMessage(*area, makeHeader("F", "T", "S"), "", text), 0);
    }
    auto area = open();
    for (int i = 0; i < 3; ++i) {
        ReadBack message;
        ASSERT_TRUE(readWhole(*area, i + 1, message));
        EXPECT_EQ(message.text, texts[i]);
    }
}

TEST_F(SquishAreaTest, AFreeFrameInsideAMessageIsNotReused) {
    // A damaged header names as free a frame header planted in a live
    // message's text: a new message goes to the end, the text stays.
    const std::string longText(600, 'A');
    {
        auto area = open(AREA_CREATE);
        ASSERT_EQ(addMessage(*area, makeHeader("F", "Long", "S"), "", longText), 0);
        ASSERT_EQ(addMessage(*area, makeHeader("F", "Short", "S"), "", "short"), 0);
    }
    std::string data = readFileBytes(sqd());
    // The frame offset of message 1, taken from its index record.
    std::uint32_t frame = fieldAt(readFileBytes(sqi()), 0);
    // 100 bytes into message 1's text, past its 28-byte frame header and 238-byte message header.
    std::uint32_t planted = frame + 28 + 238 + 100;
    // A fake free frame header: frame length 400 at 12 and type 1 at 24, big enough for the 238 +
    // 50 = 288 bytes of the new message.
    std::string free = std::string("\x53\x44\xAE\xAF", 4) + std::string(24, '\0');
    putField(free, 12, 400);
    putField(free, 24, 1, 2);
    putText(data, planted, free);
    // The free chain's head and tail in the base header both name the planted frame.
    putField(data, 112, planted);
    putField(data, 116, planted);
    writeFileBytes(sqd(), data);
    auto area = open();
    ASSERT_EQ(addMessage(*area, makeHeader("F", "New", "S"), "", std::string(50, 'n')), 0);
    std::string after = readFileBytes(sqd());
    EXPECT_EQ(after.substr(planted, 28), free);
    // The third index record points at the old end of the file, so the new message was appended.
    EXPECT_EQ(fieldAt(readFileBytes(sqi()), 24), data.size());
    ReadBack message;
    ASSERT_TRUE(readWhole(*area, 1, message));
    // 100 + 28 + 472 = 600: the text still holds the planted bytes in place.
    EXPECT_EQ(message.text, std::string(100, 'A') + free + std::string(600 - 128, 'A'));
}

TEST_F(SquishAreaTest, FollowsTheWorkedExampleThroughDeleteReuseAndReceived) {
    {
        auto area = open(AREA_CREATE);
        ASSERT_TRUE(area);
        ASSERT_EQ(addMessage(*area, workedExampleHeader("Bob"), MSGID_CONTROL, HELLO_TEXT), 0);
        ASSERT_EQ(addMessage(*area, workedExampleHeader("Carol"), MSGID_CONTROL, std::string(18, 'c')), 0);
        ASSERT_EQ(addMessage(*area, workedExampleHeader("Dave"), "", std::string(6, 'd')), 0);
        // Before the delete, frames sit at 256, 568 and 886; Carol's frame is 238 + 34 + 18 = 290
        // bytes after its 28-byte frame header, so Dave starts at 568 + 28 + 290 = 886.
        ASSERT_EQ(area->deleteMessage(2), 0);
        // Numbers close up: Dave is now message 2.
        EXPECT_EQ(area->highestMessage(), 2u);
        EXPECT_EQ(toNameOf(*area, 2), "Dave");
    }
    std::string data = readFileBytes(sqd());
    // Both counts are 2 and the next id stays 4.
    EXPECT_EQ(fieldAt(data, 4), 2u);
    EXPECT_EQ(fieldAt(data, 8), 2u);
    EXPECT_EQ(fieldAt(data, 20), 4u);
    // The freed frame at 568 is the only one on the free chain.
    EXPECT_EQ(fieldAt(data, 112), 568u);
    EXPECT_EQ(fieldAt(data, 116), 568u);
    // The free frame keeps its length 290, has no links, no message or control length, and type 1.
    EXPECT_EQ(fieldAt(data, 568 + 4), 0u);
    EXPECT_EQ(fieldAt(data, 568 + 8), 0u);
    EXPECT_EQ(fieldAt(data, 568 + 12), 290u);
    EXPECT_EQ(fieldAt(data, 568 + 16), 0u);
    EXPECT_EQ(fieldAt(data, 568 + 20), 0u);
    EXPECT_EQ(fieldAt(data, 568 + 24, 2), 1u);
    // The message chain skips it: 256 links forward to 886 and 886 back to 256.
    EXPECT_EQ(fieldAt(data, 256 + 4), 886u);
    EXPECT_EQ(fieldAt(data, 886 + 8), 256u);
    std::string index = readFileBytes(sqi());
    ASSERT_EQ(index.size(), 24u);
    // Two records remain; Dave keeps id 3 at frame 886.
    EXPECT_EQ(fieldAt(index, 0), 256u);
    EXPECT_EQ(fieldAt(index, 4), 1u);
    EXPECT_EQ(fieldAt(index, 8), 0x6952u);
    EXPECT_EQ(fieldAt(index, 12), 886u);
    EXPECT_EQ(fieldAt(index, 16), 3u);
    EXPECT_EQ(fieldAt(index, 20), 0x6A8C5u);

    {
        auto area = open();
        ASSERT_TRUE(area);
        // Eve needs 238 + 5 = 243 <= 290 bytes and takes the freed frame at 568; Fred needs 238 +
        // 79 = 317 and goes to the end at 1158 = 886 + 28 + 244.
        ASSERT_EQ(addMessage(*area, workedExampleHeader("Eve"), "", std::string(5, 'e')), 0);
        ASSERT_EQ(addMessage(*area, workedExampleHeader("Fred"), "", std::string(79, 'f')), 0);
        auto first = area->openMessage(OPEN_UPDATE, 1);
        ASSERT_TRUE(first);
        MessageHeader header;
        ASSERT_EQ(first->readMessage(&header, 0, 0, nullptr, 0, nullptr), 0);
        header.attributes |= ATTR_RECEIVED;
        EXPECT_EQ(first->writeMessage(0, &header, nullptr, 0, 0, 0, nullptr), 0);
        EXPECT_EQ(area->highestMessage(), 4u);
        EXPECT_EQ(toNameOf(*area, 3), "Eve");
    }
    data = readFileBytes(sqd());
    index = readFileBytes(sqi());
    // The free chain is empty, the last frame is 1158 and the file ends at 1158 + 28 + 317 = 1503.
    EXPECT_EQ(fieldAt(data, 112), 0u);
    EXPECT_EQ(fieldAt(data, 116), 0u);
    EXPECT_EQ(fieldAt(data, 108), 1158u);
    EXPECT_EQ(fieldAt(data, 120), 1503u);
    EXPECT_EQ(data.size(), 1503u);
    // Frame 568 is now linked after Dave, with 886 before it and Fred after it; its frame length
    // stays 290 while its message length is 243.
    EXPECT_EQ(fieldAt(data, 568 + 8), 886u);
    EXPECT_EQ(fieldAt(data, 568 + 12), 290u);
    EXPECT_EQ(fieldAt(data, 568 + 16), 243u);
    EXPECT_EQ(fieldAt(data, 568 + 24, 2), 0u);
    EXPECT_EQ(fieldAt(data, 886 + 4), 568u);
    EXPECT_EQ(fieldAt(data, 1158 + 12), 317u);
    EXPECT_EQ(fieldAt(data, 1158 + 8), 568u);
    ASSERT_EQ(index.size(), 48u);
    // Eve's record is the third, at frame 568 with id 4.
    EXPECT_EQ(fieldAt(index, 24), 568u);
    EXPECT_EQ(fieldAt(index, 28), 4u);
    EXPECT_EQ(fieldAt(index, 32), 0x6CC5u);
    // Marking message 1 received adds 0x4 to its attributes 0x00020100 and sets the top bit of its
    // index hash.
    EXPECT_EQ(fieldAt(data, 284), 0x00020104u);
    EXPECT_EQ(fieldAt(index, 8), 0x80006952u);
}

TEST_F(SquishAreaTest, DeletingRenumbersAndNextYieldsTheFollowingMessage) {
    fill(5);
    auto area = open();
    ASSERT_TRUE(area);
    // Current 0 makes the first MESSAGE_NEXT yield message 1.
    area->setCurrentMessage(0);
    ASSERT_TRUE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
    ASSERT_TRUE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
    EXPECT_EQ(area->currentMessage(), 2u);
    // Deleting the current message 2 must let the next MESSAGE_NEXT yield number 2 again, now M3,
    // so no message is skipped.
    ASSERT_EQ(area->deleteMessage(2), 0);
    EXPECT_EQ(area->highestMessage(), 4u);
    auto next = area->openMessage(OPEN_READ, MESSAGE_NEXT);
    ASSERT_TRUE(next);
    EXPECT_EQ(area->currentMessage(), 2u);
    EXPECT_EQ(toNameOf(*area, 2), "M3");
    // Numbers outside 1..highest fail: 5 once the count fell to 4, and 0.
    EXPECT_EQ(area->deleteMessage(5), -1);
    EXPECT_EQ(area->deleteMessage(0), -1);
    EXPECT_FALSE(area->openMessage(OPEN_READ, 5));
    EXPECT_FALSE(area->openMessage(OPEN_READ, 0));
    area.reset();

    auto again = open();
    ASSERT_EQ(again->highestMessage(), 4u);
    std::vector<std::string> names;
    for (std::uint32_t n = 1; n <= 4; ++n) names.push_back(toNameOf(*again, n));
    EXPECT_EQ(names, (std::vector<std::string>{"M1", "M3", "M4", "M5"}));
}

TEST_F(SquishAreaTest, KillingEveryMessageDuringAScanVisitsEachOnce) {
    fill(300);
    {
        auto area = open();
        area->setCurrentMessage(0);
        std::vector<std::string> visited;
        // The condition is read again on every pass as deletions lower the highest number.
        while (area->currentMessage() < area->highestMessage()) {
            auto message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
            ASSERT_TRUE(message);
            MessageHeader header;
            ASSERT_EQ(message->readMessage(&header, 0, 0, nullptr, 0, nullptr), 0);
            message->closeMessage();
            visited.push_back(header.toName);
            // The first two of every three visited are deleted, so the survivors are every third
            // message: message n holds "text 3n".
            if (visited.size() % 3 != 0) {
                ASSERT_EQ(area->deleteMessage(area->currentMessage()), 0);
            }
        }
        ASSERT_EQ(visited.size(), 300u);
        for (int i = 0; i < 300; ++i) EXPECT_EQ(visited[i], "M" + std::to_string(i + 1));
        EXPECT_EQ(area->highestMessage(), 100u);
    }
    auto area = open();
    ASSERT_EQ(area->highestMessage(), 100u);
    for (std::uint32_t n = 1; n <= 100; ++n) {
        ReadBack message;
        ASSERT_TRUE(readWhole(*area, n, message));
        EXPECT_EQ(message.text, "text " + std::to_string(3 * n));
    }
    // The index shrinks to 100 records of 12 bytes.
    EXPECT_EQ(readFileBytes(sqi()).size(), 100u * 12);
}

TEST_F(SquishAreaTest, NewMessagesReuseFreedFramesAndKeepTheChainsSound) {
    fill(50);
    {
        auto area = open();
        // Deletes 40, 37, ..., 1, which is 14 messages, from high to low so that no deletion
        // shifts a number still to be deleted.
        for (int n = 40; n >= 1; n -= 3) ASSERT_EQ(area->deleteMessage(static_cast<std::uint32_t>(n)), 0);
    }
    std::uint64_t sizeBefore = readFileBytes(sqd()).size();
    {
        auto area = open();
        // "new" is shorter than every "text N", so each of the 10 messages fits a freed frame and
        // the file does not grow.
        for (int i = 0; i < 10; ++i) ASSERT_EQ(addMessage(*area, makeHeader("F", "New", "S"), "", "new"), 0);
    }
    std::string data = readFileBytes(sqd());
    EXPECT_EQ(data.size(), sizeBefore);
    // Walk both chains from the header: every frame once, links consistent.
    std::set<std::uint32_t> seen;
    // Follows next links at +4 from the head, requires each frame to be seen once over both
    // chains, the back link at +8 to match and the type at +24, and stops after 101 frames so that
    // a cycle ends the walk.
    auto walk = [&](std::uint32_t first, std::uint32_t last, std::uint16_t type) {
        std::uint32_t previous = 0;
        std::uint32_t count = 0;
        for (std::uint32_t at = first; at != 0; at = fieldAt(data, at + 4)) {
            EXPECT_TRUE(seen.insert(at).second);
            EXPECT_EQ(fieldAt(data, at + 8), previous);
            EXPECT_EQ(fieldAt(data, at + 24, 2), type);
            previous = at;
            ++count;
            if (count > 100) break;
        }
        EXPECT_EQ(previous, last);
        return count;
    };
    // The message chain holds 50 - 14 + 10 = 46 frames, the count at 4; the free chain keeps the 4
    // frames not reused.
    EXPECT_EQ(walk(fieldAt(data, 104), fieldAt(data, 108), 0), fieldAt(data, 4));
    EXPECT_EQ(walk(fieldAt(data, 112), fieldAt(data, 116), 1), 4u);
}

TEST_F(SquishAreaTest, FindsNumbersOfIdsExactlyAndForLastread) {
    fill(5);
    {
        auto area = open();
        ASSERT_EQ(area->deleteMessage(2), 0);
    }
    auto area = open();
    // After deleting message 2, ids 1, 3, 4, 5 are messages 1..4; ID_EXACT gives 0 for a missing
    // id, ID_LASTREAD the highest message whose id is at most the id, so 2 gives 1 and 99 gives 4;
    // id 0 gives 0 in both modes.
    struct Case {
        std::uint32_t id;
        int mode;
        std::uint32_t number;
    } cases[] = {
        {1, ID_EXACT, 1},    {3, ID_EXACT, 2},    {5, ID_EXACT, 4},     {2, ID_EXACT, 0},
        {6, ID_EXACT, 0},    {0, ID_EXACT, 0},    {2, ID_LASTREAD, 1},  {3, ID_LASTREAD, 2},
        {6, ID_LASTREAD, 4}, {0, ID_LASTREAD, 0}, {99, ID_LASTREAD, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(area->messageNumberOfId(c.id, c.mode), c.number) << c.id << " " << c.mode;
    // With ids 3, 4, 5 left, no message has an id of 2 or less.
    ASSERT_EQ(area->deleteMessage(1), 0);
    EXPECT_EQ(area->messageNumberOfId(1, ID_LASTREAD), 0u);
    EXPECT_EQ(area->messageNumberOfId(2, ID_LASTREAD), 0u);
    EXPECT_EQ(area->messageNumberOfId(4, ID_LASTREAD), 2u);

    auto empty = openMessageArea(IString(dir.file("empty")), AREA_CREATE, AREA_FORMAT_SQUISH);
    // An empty base has no number to give in either mode.
    EXPECT_EQ(empty->messageNumberOfId(5, ID_LASTREAD), 0u);
    EXPECT_EQ(empty->messageNumberOfId(5, ID_EXACT), 0u);
}

// Every id, looked up from every kind of current message (the search starts
// near it), gives what a plain list of the area's ids gives: with gaps in the
// ids, across index chunks, and with deletions queued in a batch.
TEST_F(SquishAreaTest, FindsEveryIdFromAnyCurrentMessage) {
    constexpr std::uint32_t COUNT = 6200;
    {
        auto area = open(AREA_CREATE);
        ASSERT_TRUE(area);
        ASSERT_EQ(area->beginBatch(), 0);
        for (std::uint32_t i = 1; i <= COUNT; ++i)
            ASSERT_EQ(addMessage(*area, makeHeader("From", "M", "S"), "", "t"), 0);
        ASSERT_EQ(area->commitBatch(), 0);
        ASSERT_EQ(area->beginBatch(), 0);
        // From the top down, so each number still names the message whose id equals it; the ids
        // not divisible by 3 are left.
        for (std::uint32_t number = COUNT; number >= 1; --number)
            if (number % 3 == 0) {
                ASSERT_EQ(area->deleteMessage(number), 0);
            }
        ASSERT_EQ(area->commitBatch(), 0);
    }
    std::vector<std::uint32_t> ids;  // ids[n - 1]: the id of message n
    for (std::uint32_t id = 1; id <= COUNT; ++id)
        if (id % 3 != 0) ids.push_back(id);
    // upper_bound counts the ids at most id, which is the ID_LASTREAD number; with ids 1, 2, 4, 5,
    // 7, id 6 gives 4 for ID_LASTREAD and 0 for ID_EXACT, since ids[3] is 5.
    auto expected = [&ids](std::uint32_t id, int mode) -> std::uint32_t {
        auto above = std::upper_bound(ids.begin(), ids.end(), id);
        if (id == 0 || above == ids.begin()) return 0;
        auto number = static_cast<std::uint32_t>(above - ids.begin());
        return mode == ID_LASTREAD || ids[number - 1] == id ? number : 0;
    };
    auto area = open();
    ASSERT_TRUE(area);
    std::mt19937 random(20261217);
    auto checkLookups = [&](const char* when) {
        ASSERT_EQ(area->highestMessage(), ids.size()) << when;
        for (int round = 0; round < 4000; ++round) {
            // The current message ranges up to two past the highest.
            auto current = static_cast<std::uint32_t>(random() % (ids.size() + 3));
            // Even rounds try any id up to COUNT + 2, odd rounds an existing id or one just above
            // it, so both hits and gaps are looked up.
            std::uint32_t id = round % 2 == 0 ? static_cast<std::uint32_t>(random() % (COUNT + 3))
                                              : ids[random() % ids.size()] + static_cast<std::uint32_t>(random() % 3);
            int mode = random() % 2 == 0 ? ID_EXACT : ID_LASTREAD;
            area->setCurrentMessage(current);
            ASSERT_EQ(area->messageNumberOfId(id, mode), expected(id, mode))
                << when << ": id " << id << " mode " << mode << " from message " << current;
        }
    };
    checkLookups("committed");
    ASSERT_EQ(area->beginBatch(), 0);
    // Deletes every seventh message from the top inside one batch and erases the same entry of
    // ids, going down so lower positions stay valid.
    for (auto number = static_cast<std::int64_t>(ids.size()); number >= 1; number -= 7) {
        ASSERT_EQ(area->deleteMessage(static_cast<std::uint32_t>(number)), 0);
        ids.erase(ids.begin() + (number - 1));
    }
    // Lookups must already see the queued deletions before the commit.
    checkLookups("deletions queued");
    ASSERT_EQ(area->commitBatch(), 0);
    checkLookups("deletions committed");
}

// A base that root creates in a user's directory belongs to that user, both
// files, so that the user's tosser can go on writing it.
TEST_F(SquishAreaTest, ABaseRootCreatesBelongsToTheOwnerOfItsDirectory) {
    // Handing a directory to another user needs root.
    SKIP_UNLESS_ROOT();
    const OtherUser user = OtherUser::nobody();
    std::filesystem::create_directory(dir.file("home"));
    user.give(dir.file("home"));
    auto area = openMessageArea(IString(dir.file("home/area")), AREA_CREATE, AREA_FORMAT_SQUISH);
    ASSERT_TRUE(area);
    ASSERT_EQ(addMessage(*area, makeHeader("From", "To", "S"), "", "text"), 0);
    // Closed explicitly, so the ownership checked below is that of the finished files.
    ASSERT_EQ(area->closeMessageArea(), 0);
    for (const char* extension : {".sqd", ".sqi"}) {
        struct stat status;
        ASSERT_EQ(stat(dir.file(std::string("home/area") + extension).c_str(), &status), 0) << extension;
        EXPECT_EQ(status.st_uid, user.uid) << extension;
        EXPECT_EQ(status.st_gid, user.gid) << extension;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("home")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the two base files are left in the directory.
    EXPECT_EQ(names, (std::vector<std::string>{"area.sqd", "area.sqi"}));
}

TEST_F(SquishAreaTest, ReceivedBitOfTheIndexFollowsEachHeaderRewrite) {
    fill(3);
    auto area = open();
    auto setReceived = [&](std::uint32_t number, bool received) {
        auto message = area->openMessage(OPEN_UPDATE, number);
        ASSERT_TRUE(message);
        MessageHeader header;
        ASSERT_EQ(message->readMessage(&header, 0, 0, nullptr, 0, nullptr), 0);
        header.attributes = received ? header.attributes | ATTR_RECEIVED : header.attributes & ~ATTR_RECEIVED;
        ASSERT_EQ(message->writeMessage(0, &header, nullptr, 0, 0, 0, nullptr), 0);
    };
    // Records read before a rewrite must not hide it from the next one.
    ASSERT_EQ(toNameOf(*area, 1), "M1");
    // The rewrite follows a read of message 1 on the same handle.
    setReceived(2, true);
    EXPECT_EQ(area->messageNumberOfId(3, ID_EXACT), 3u);
    setReceived(2, false);
    setReceived(3, true);
    EXPECT_EQ(area->messageNumberOfId(2, ID_EXACT), 2u);
    area.reset();
    std::string index = readFileBytes(sqi());
    ASSERT_EQ(index.size(), 36u);
    // The top bit of an index record's hash is the received bit.
    const std::uint32_t receivedBit = 0x80000000u;
    EXPECT_EQ(fieldAt(index, 12 + 8) & receivedBit, 0u);
    EXPECT_EQ(fieldAt(index, 24 + 8) & receivedBit, receivedBit);
}

TEST_F(SquishAreaTest, BrokenBasesFailWithoutHarm) {
    struct Field {
        std::size_t offset;
        std::uint32_t value;
        int size;
    };
    // Each case breaks one or two fields of the worked example; those that still open must refuse
    // message 1 both by number and through MESSAGE_NEXT.
    struct Case {
        const char* what;
        std::vector<Field> fields;
        bool opens;
    } cases[] = {
        {"wrong frame id", {{256, 0x12345678, 4}}, true},
        {"message longer than its frame", {{272, 300, 4}}, true},
        {"message past the end of the file", {{268, 4000, 4}, {272, 4000, 4}}, true},
        {"control longer than the message", {{276, 100, 4}}, true},
        {"free frame in the index", {{280, 1, 2}}, true},
        {"frame being replaced", {{280, 3, 2}}, true},
        {"count above the next id", {{4, 5, 4}, {8, 5, 4}}, false},
        {"wrong frame header size", {{130, 30, 2}}, false},
    };
    // Each case starts from a fresh copy of the worked example.
    for (const Case& c : cases) {
        std::string data = workedExampleData();
        for (const Field& f : c.fields) putField(data, f.offset, f.value, f.size);
        writeFixture(data, WORKED_EXAMPLE_INDEX);
        auto area = open();
        ASSERT_EQ(static_cast<bool>(area), c.opens) << c.what;
        if (!area) continue;
        EXPECT_FALSE(area->openMessage(OPEN_READ, 1)) << c.what;
        area->setCurrentMessage(0);
        EXPECT_FALSE(area->openMessage(OPEN_READ, MESSAGE_NEXT)) << c.what;
    }

    // The highest number follows the records of the index, except a record that is passed over,
    // yet none of these records may open.
    struct IndexCase {
        const char* what;
        std::string index;
        std::uint32_t highest;
    } indexCases[] = {
        {"offset inside the header", std::string("\x10\x00\x00\x00\x01\x00\x00\x00\x52\x69\x00\x00", 12), 1},
        {"offset beyond the file", std::string("\x00\x10\x00\x00\x01\x00\x00\x00\x52\x69\x00\x00", 12), 1},
        {"message being written (passed over)", std::string("\x00\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 12), 0},
        {"index shorter than the count", "", 0},
    };
    for (const IndexCase& c : indexCases) {
        writeFixture(workedExampleData(), c.index);
        auto area = open();
        ASSERT_TRUE(area) << c.what;
        EXPECT_EQ(area->highestMessage(), c.highest) << c.what;
        EXPECT_FALSE(area->openMessage(OPEN_READ, 1)) << c.what;
    }

    // A data file shorter than its 256-byte header does not open.
    writeFixture(workedExampleData().substr(0, 200), WORKED_EXAMPLE_INDEX);
    EXPECT_FALSE(open());
    writeFileBytes(sqd(), workedExampleData());
    // A missing index makes the open fail, even with AREA_CREATE.
    std::remove(sqi().c_str());
    EXPECT_FALSE(open());
    EXPECT_FALSE(open(AREA_CREATE));
}

TEST_F(SquishAreaTest, FramesEndingPastTheFileTakeNoNewMessage) {
    std::string data = workedExampleData();
    // A file end far beyond the real size: message 1 still reads, but an add fails.
    putField(data, 120, 0x7FFF0000);
    writeFixture(data, WORKED_EXAMPLE_INDEX);
    {
        auto area = open();
        ASSERT_TRUE(area);
        EXPECT_EQ(toNameOf(*area, 1), "Bob");
        EXPECT_NE(addMessage(*area, workedExampleHeader("Zed"), "", "z"), 0);
    }
    // The failed add leaves the data file byte for byte as it was.
    EXPECT_EQ(readFileBytes(sqd()), data);
}

TEST_F(SquishAreaTest, IndexLongerThanTheCountCountsOnlyTheCount) {
    // Three records past the first, of zeros and 0xFF bytes; only the count of 1 is used, and the
    // new message becomes 2 and survives a reopen.
    std::string index = WORKED_EXAMPLE_INDEX + std::string(24, '\0') + std::string(12, '\xFF');
    writeFixture(workedExampleData(), index);
    auto area = open();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->highestMessage(), 1u);
    ASSERT_EQ(addMessage(*area, workedExampleHeader("Zed"), "", "z"), 0);
    area.reset();
    area = open();
    EXPECT_EQ(area->highestMessage(), 2u);
    EXPECT_EQ(toNameOf(*area, 2), "Zed");
}

TEST_F(SquishAreaTest, ACycleInTheFreeChainDoesNotHangAWriter) {
    fill(3);
    {
        auto area = open();
        ASSERT_EQ(area->deleteMessage(1), 0);
        ASSERT_EQ(area->deleteMessage(1), 0);
    }
    std::string data = readFileBytes(sqd());
    // The head of the free chain and the frame after it, both freed by the two deletions.
    std::uint32_t first = fieldAt(data, 112);
    std::uint32_t second = fieldAt(data, first + 4);
    ASSERT_NE(second, 0u);
    // The second frame's next link now points back at the first, closing a cycle.
    putField(data, second + 4, first);
    writeFileBytes(sqd(), data);
    auto area = open();
    // 500 bytes fit neither freed frame, so the writer must leave the chain and append; the
    // highest becomes 2, M3 and Big.
    ASSERT_EQ(addMessage(*area, makeHeader("F", "Big", "S"), "", std::string(500, 'b')), 0);
    EXPECT_EQ(area->highestMessage(), 2u);
    EXPECT_EQ(toNameOf(*area, 2), "Big");
}

TEST_F(SquishAreaTest, RefusesToGrowBeyondAMillionMessages) {
    std::string data = workedExampleData();
    // Both counts at a million and the next id one above.
    putField(data, 4, 1000000);
    putField(data, 8, 1000000);
    putField(data, 20, 1000001);
    std::string index;
    index.reserve(1000000 * 12);
    // A million copies of the worked record, with ids 1..1000000, all at frame 256.
    for (std::uint32_t i = 0; i < 1000000; ++i) {
        std::string record = WORKED_EXAMPLE_INDEX;
        putField(record, 4, i + 1);
        index += record;
    }
    writeFixture(data, index);
    auto area = open();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->highestMessage(), 1000000u);
    EXPECT_FALSE(area->openMessage(OPEN_CREATE, 0));
    // Deleting one message makes room for exactly one more.
    ASSERT_EQ(area->deleteMessage(1000000), 0);
    EXPECT_EQ(addMessage(*area, workedExampleHeader(), "", "x"), 0);
    EXPECT_FALSE(area->openMessage(OPEN_CREATE, 0));
}

TEST_F(SquishAreaTest, TrimsToTheBaseMaximumKeepingTheFirstSkipped) {
    fill(0);
    std::string data = readFileBytes(sqd());
    // 124 sets the base maximum to 4, and 12 is set to 1.
    putField(data, 124, 4);
    putField(data, 12, 1);
    writeFileBytes(sqd(), data);
    fill(6);
    auto area = open();
    ASSERT_EQ(area->highestMessage(), 4u);
    std::vector<std::string> names;
    for (std::uint32_t n = 1; n <= 4; ++n) names.push_back(toNameOf(*area, n));
    // After six adds only four remain: M1 is kept as the first, M2 and M3 are trimmed, and M4..M6
    // stay.
    EXPECT_EQ(names, (std::vector<std::string>{"M1", "M4", "M5", "M6"}));
}

TEST_F(SquishAreaTest, TwoHandlesShareOneStateAndOneLock) {
    fill(4);
    auto first = open();
    auto second = open();
    ASSERT_EQ(first->deleteMessage(1), 0);
    EXPECT_EQ(second->highestMessage(), 3u);
    EXPECT_EQ(toNameOf(*second, 1), "M2");

    // A fresh open file description owns no lock, and an OFD query conflicts with traditional
    // locks even of this process, so l_type stays F_UNLCK only when no lock covers byte 0.
    auto lockHeld = [&]() {
        int fd = ::open(sqd().c_str(), O_RDWR);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_len = 1;
        fcntl(fd, F_OFD_GETLK, &probe);
        ::close(fd);
        return probe.l_type != F_UNLCK;
    };
    // A message being created holds the lock however long it takes.
    auto created = first->openMessage(OPEN_CREATE, 0);
    // The create holds the lock until the message handle ends.
    ASSERT_TRUE(created);
    EXPECT_TRUE(lockHeld());
    // Closing the other handle leaves the lock in place.
    second->closeMessageArea();
    EXPECT_TRUE(lockHeld());
    created.reset();
    first.reset();
    EXPECT_FALSE(lockHeld());
    // The create that was dropped unwritten left the count at 3.
    EXPECT_EQ(fieldAt(readFileBytes(sqd()), 4), 3u);
}

TEST_F(SquishAreaTest, ChangesGoToTheFilesAPackerPutInPlace) {
    fill(3);
    auto area = open();
    ASSERT_EQ(area->highestMessage(), 3u);
    // A packer writes a new base and renames it over the open one.
    {
        auto packed = openMessageArea(IString(dir.file("packed")), AREA_CREATE, AREA_FORMAT_SQUISH);
        ASSERT_EQ(addMessage(*packed, makeHeader("F", "P1", "S"), "", "one"), 0);
        ASSERT_EQ(addMessage(*packed, makeHeader("F", "P2", "S"), "", "two"), 0);
    }
    // The renames replace both files under the open handle; its later delete lands in the new
    // files, so of P1 and P2 only P2 remains.
    ASSERT_EQ(std::rename(dir.file("packed.sqd").c_str(), sqd().c_str()), 0);
    ASSERT_EQ(std::rename(dir.file("packed.sqi").c_str(), sqi().c_str()), 0);

    ASSERT_EQ(area->deleteMessage(1), 0);
    area.reset();
    auto again = open();
    ASSERT_EQ(again->highestMessage(), 1u);
    EXPECT_EQ(toNameOf(*again, 1), "P2");
}

TEST_F(SquishAreaTest, AMoveIntoTheSameAreaEnds) {
    fill(20);
    auto source = open();
    auto destination = open();
    source->setCurrentMessage(0);
    int moved = 0;
    // Source and destination are the same base: each copy goes to the end while its original is
    // deleted, so the highest stays 20; the cap of 100 ends a scan that kept finding its own
    // copies, and exactly 20 moves show it stops after the originals.
    while (source->currentMessage() < source->highestMessage() && moved < 100) {
        ReadBack message;
        ASSERT_TRUE(readWhole(*source, MESSAGE_NEXT, message));
        ASSERT_EQ(addMessage(*destination, message.header, message.control, message.text), 0);
        ASSERT_EQ(source->deleteMessage(source->currentMessage()), 0);
        ++moved;
    }
    EXPECT_EQ(moved, 20);
    EXPECT_EQ(destination->highestMessage(), 20u);
    EXPECT_EQ(toNameOf(*destination, 1), "M1");
    EXPECT_EQ(toNameOf(*destination, 20), "M20");
}

// Shortens the bound of a lock wait for one test and restores it on every way out.
class LockWaitBound {
public:
    // The bound in force is saved before the new one is set.
    explicit LockWaitBound(double seconds) : saved_(squishLockWaitSeconds()) { setSquishLockWaitSeconds(seconds); }
    ~LockWaitBound() { setSquishLockWaitSeconds(saved_); }
    LockWaitBound(const LockWaitBound&) = delete;
    LockWaitBound& operator=(const LockWaitBound&) = delete;

private:
    double saved_;
};

// Another process that holds the lock of the base whose data file is `sqd`
// until it is let go; it is killed and reaped on every way out.
class LockingProcess {
public:
    explicit LockingProcess(const std::string& sqd) {
        int ready[2];
        // If the pipe fails no child is forked, child_ stays -1 and holding_ false.
        if (pipe(ready) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            int fd = ::open(sqd.c_str(), O_RDWR);
            struct flock request {};
            request.l_type = F_WRLCK;
            request.l_whence = SEEK_SET;
            request.l_len = 1;
            // F_SETLK does not wait; any failure exits before writing, so the parent reads end of
            // file.
            if (fd < 0 || fcntl(fd, F_SETLK, &request) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
            // The child keeps the lock until SIGKILL.
            pause();
            _exit(0);
        }
        close(ready[1]);
        char c;
        // The child's end is closed here, so a child that ends without the lock reads as 0.
        holding_ = child_ > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
    }
    ~LockingProcess() { letGo(); }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;

    bool holding() const { return holding_; }
    void letGo() {
        // Kills and reaps at most once; later calls and the destructor then do nothing.
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
        holding_ = false;
    }

private:
    pid_t child_ = -1;
    bool holding_ = false;
};

TEST_F(SquishAreaTest, WaitsForAnotherProcessesLockAndGivesUp) {
    fill(1);
    // Half a second keeps the failed wait short.
    LockWaitBound bound(0.5);
    LockingProcess other(sqd());
    ASSERT_TRUE(other.holding());
    auto area = open();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->highestMessage(), 1u);
    EXPECT_EQ(toNameOf(*area, 1), "M1");
    // Reads go on while the other process holds the lock, but the delete waits out the bound and
    // fails.
    EXPECT_EQ(area->deleteMessage(1), -1);
    other.letGo();
    EXPECT_EQ(area->deleteMessage(1), 0);
    EXPECT_EQ(area->highestMessage(), 0u);
}

TEST_F(SquishAreaTest, WritesTextInPiecesAndRefusesTooMuch) {
    auto area = open(AREA_CREATE);
    auto message = area->openMessage(OPEN_CREATE, 0);
    ASSERT_TRUE(message);
    MessageHeader header = makeHeader("A", "B", "C");
    // The first write declares 8 text bytes: 3 + 4 fill 7, so "hi" would make 9 and fails, leaving
    // room for "h".
    ASSERT_EQ(message->writeMessage(0, &header, "abc", 3, 8, 0, nullptr), 0);
    EXPECT_EQ(message->writeMessage(1, nullptr, "defg", 4, 0, 0, nullptr), 0);
    EXPECT_EQ(message->writeMessage(1, nullptr, "hi", 2, 0, 0, nullptr), -1);
    EXPECT_EQ(message->writeMessage(1, nullptr, "h", 1, 0, 0, nullptr), 0);
    EXPECT_EQ(message->closeMessage(), 0);
    ReadBack back;
    ASSERT_TRUE(readWhole(*area, 1, back));
    EXPECT_EQ(back.text, "abcdefgh");

    auto reader = area->openMessage(OPEN_READ, 1);
    // A message opened for reading cannot be written.
    EXPECT_EQ(reader->writeMessage(0, &header, nullptr, 0, 0, 0, nullptr), -1);
    auto abandoned = area->openMessage(OPEN_CREATE, 0);
    // A create that is closed without a write adds no message.
    abandoned->closeMessage();
    EXPECT_EQ(area->highestMessage(), 1u);
}

}  // namespace
