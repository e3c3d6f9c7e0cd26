/*
 * Tests for the *.MSG directory area, where each message is a numbered file N.msg made of a
 * 190-byte stored header followed by its body. Raw files are written straight into a temporary
 * directory with put and storedMessage, or created through the library with create, and then read
 * back through fresh area handles. Reading splits the leading run of control lines from the text
 * and takes zones, points and dates from those lines, from the stored stamps or from the date
 * text. Further tests cover the numbering of new files, the high-water dummy in 1.msg, deletion
 * during scans, temporary-file cleanup, and batched deletions that fail under injected file
 * faults. Each test starts the API with default zone 2 and stops it again.
 */
#include "msg_area.h"

#include "file_io.h"
#include "msg_directory.h"

#include "msg_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One message as read back: its header, its control items joined by \x01, and its text.
struct ReadBack {
    MessageHeader header;
    std::string control;
    std::string text;
};

// Sizes its buffers one byte past the lengths the handle reports, expects the read to return the
// text length, and keeps exactly the reported lengths, so the spare byte never reaches the
// strings.
ReadBack readAll(MessageHandle& message) {
    ReadBack back;
    std::vector<char> text(message.messageTextLength() + 1), control(message.messageControlLength() + 1);
    std::int64_t got = message.readMessage(&back.header, 0, static_cast<std::uint32_t>(text.size()), text.data(),
                                           static_cast<std::uint32_t>(control.size()), control.data());
    EXPECT_EQ(got, static_cast<std::int64_t>(message.messageTextLength()));
    back.text.assign(text.data(), message.messageTextLength());
    back.control.assign(control.data(), message.messageControlLength());
    return back;
}

// Both addresses are in zone 2 with no points, the same as the fixture's default zone, so writing
// this header adds no INTL, FMPT or TOPT line. Its written stamp is the one the date text spells
// out.
MessageHeader sampleHeader() {
    MessageHeader h;
    h.attributes = ATTR_LOCAL | ATTR_PRIVATE;
    setField(h.fromName, sizeof h.fromName, "Alice Sender");
    setField(h.toName, sizeof h.toName, "Bob");
    setField(h.subject, sizeof h.subject, "Subject here");
    h.origin = {2, 5020, 1, 0};
    h.destination = {2, 5020, 2, 0};
    h.dateWritten = {0x2E21, 0x528F};
    h.dateArrived = {0x2E22, 0x0000};
    setField(h.dateText, sizeof h.dateText, "01 Jan 03  10:20:30");
    return h;
}

class MsgAreaTest : public ::testing::Test {
protected:
    // Zone 2 is what a message without an INTL line reads back as its origin and destination zone,
    // as the first case of ReadsZonesAndPointsFromControlLines shows.
    void SetUp() override {
        ApiInfo info;
        info.defaultZone = 2;
        startMessageApi(info);
    }
    void TearDown() override { stopMessageApi(); }

    // Every call opens a new handle on the temporary directory, so files put there before the call
    // are part of what the handle sees.
    std::unique_ptr<AreaHandle> openArea() { return openMsgArea(dir.path().string().c_str(), AREA_EXISTING); }
    std::string fileName(std::uint32_t number) { return dir.file(std::to_string(number) + ".msg"); }
    // Writes raw bytes as N.msg without going through the library, so tests can store layouts the
    // library would never write itself.
    void put(std::uint32_t number, const std::string& bytes) { writeFileBytes(fileName(number), bytes); }
    std::string bytesOf(std::uint32_t number) { return readFileBytes(fileName(number)); }

    // Creates one message in a fresh area handle; returns the area's highest number after it.
    std::uint32_t create(const MessageHeader& header, const std::string& control, const std::string& text) {
        auto area = openArea();
        EXPECT_TRUE(area);
        auto message = area->openMessage(OPEN_CREATE, 0);
        EXPECT_TRUE(message);
        EXPECT_EQ(message->writeMessage(0, &header, text.data(), static_cast<std::uint32_t>(text.size()),
                                        static_cast<std::uint32_t>(text.size()),
                                        static_cast<std::uint32_t>(control.size()), control.data()),
                  0);
        EXPECT_EQ(message->closeMessage(), 0);
        return area->highestMessage();
    }

    // Starts from 0 and follows MESSAGE_NEXT until no message opens, leaving the area's current
    // message at the last number found.
    std::vector<std::uint32_t> scanNext(AreaHandle& area) {
        std::vector<std::uint32_t> seen;
        area.setCurrentMessage(0);
        while (auto message = area.openMessage(OPEN_READ, MESSAGE_NEXT)) seen.push_back(area.currentMessage());
        return seen;
    }

    TempDir dir;
};

// The INTL line supplies the zones, destination first and origin second, so the origin is zone 3
// and the destination zone 1, while FMPT and TOPT supply the points. The stored cost and
// times-read fields come back in replies[6] and replies[7]. The control items lose their \r
// terminators; the text keeps the blank \r\n line after them and the PATH line after the text, and
// ends at the first NUL, dropping the junk after it.
TEST_F(MsgAreaTest, ReadsEveryFieldOfAHandMadeNetmail) {
    StoredFields f;
    f.timesRead = 3;
    f.cost = 7;
    f.replyTo = 12;
    f.nextReply = 14;
    f.attributes = 0x0181;  // private, kill/sent, local
    f.at176[0] = 0x2E21;    // written 1 Jan 2003 10:20:30
    f.at176[1] = 0x528F;
    f.at176[2] = 0x2E22;  // arrived 2 Jan 2003
    f.at176[3] = 0x0000;
    put(4, storedMessage(f,
                         "\x01INTL 1:5020/2 3:5020/1\r\x01"
                         "FMPT 3\r\x01TOPT 4\r\x01MSGID: 3:5020/1.3 1\r"
                         "\r\nHello\rWorld\r\x01PATH: 5020/1\r\0junk after the end" +
                             std::string(1, '\0')));
    auto area = openArea();
    ASSERT_TRUE(area);
    auto message = area->openMessage(OPEN_READ, 4);
    ASSERT_TRUE(message);
    EXPECT_EQ(area->currentMessage(), 4u);
    ReadBack r = readAll(*message);
    EXPECT_STREQ(r.header.fromName, "Alice Sender");
    EXPECT_STREQ(r.header.toName, "Bob");
    EXPECT_STREQ(r.header.subject, "Subject here");
    EXPECT_STREQ(r.header.dateText, "01 Jan 03  10:20:30");
    EXPECT_EQ(r.header.attributes, 0x0181u);
    EXPECT_EQ(r.header.origin.zone, 3);
    EXPECT_EQ(r.header.origin.net, 5020);
    EXPECT_EQ(r.header.origin.node, 1);
    EXPECT_EQ(r.header.origin.point, 3);
    EXPECT_EQ(r.header.destination.zone, 1);
    EXPECT_EQ(r.header.destination.net, 5020);
    EXPECT_EQ(r.header.destination.node, 2);
    EXPECT_EQ(r.header.destination.point, 4);
    EXPECT_EQ(r.header.dateWritten.date, 0x2E21);
    EXPECT_EQ(r.header.dateWritten.time, 0x528F);
    EXPECT_EQ(r.header.dateArrived.date, 0x2E22);
    EXPECT_EQ(r.header.replyTo, 12u);
    EXPECT_EQ(r.header.replies[0], 14u);
    EXPECT_EQ(r.header.replies[6], 7u);
    EXPECT_EQ(r.header.replies[7], 3u);
    EXPECT_EQ(r.control,
              "\x01INTL 1:5020/2 3:5020/1\x01"
              "FMPT 3\x01TOPT 4\x01MSGID: 3:5020/1.3 1");
    EXPECT_EQ(r.text, "\r\nHello\rWorld\r\x01PATH: 5020/1\r");
}

// A netmail exactly as crashmail stored it: stack bytes after the NULs of the
// names, zones and points where other tools keep date stamps.
const char crashmailNetmail[] =
    "\x52\x65\x6d\x6f\x74\x65\x20\x50\x65\x72\x73\x6f\x6e\x00\x00\x00"
    "\xd5\xc4\x3f\xbc\xbb\x55\x00\x00\xa0\xde\xf8\xc7\xbb\x55\x00\x00"
    "\x00\x00\x00\x00\x54\x65\x73\x74\x20\x53\x79\x73\x6f\x70\x00\x00"
    "\x28\x00\x00\x00\x30\x00\x00\x00\x00\x8d\x67\x87\xfd\x7f\x00\x00"
    "\x40\x8c\x67\x87\xfd\x7f\x00\x00\x48\x65\x6c\x6c\x6f\x20\x6e\x65"
    "\x74\x6d\x61\x69\x6c\x00\x00\x00\x62\x72\x3f\xbc\xbb\x55\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x5f\x4f\x68\x49\xec\x7f\x00\x00"
    "\x02\x00\x00\x00\x00\x00\x00\x00\xc0\x02\x7c\x49\xec\x7f\x00\x00"
    "\x40\x25\xf9\xc7\xbb\x55\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00"
    "\x30\x35\x20\x4d\x61\x79\x20\x32\x34\x20\x20\x31\x30\x3a\x32\x30"
    "\x3a\x33\x30\x00\x00\x00\x6c\x00\x05\x00\x00\x00\x64\x00\xc8\x00"
    "\x02\x00\x01\x00\x07\x00\x03\x00\x00\x00\x09\x00\x00\x00\x01\x49"
    "\x4e\x54\x4c\x20\x32\x3a\x32\x30\x30\x2f\x31\x30\x38\x20\x31\x3a"
    "\x31\x30\x30\x2f\x35\x0d\x01\x46\x4d\x50\x54\x20\x33\x0d\x01\x54"
    "\x4f\x50\x54\x20\x37\x0d\x01\x4d\x53\x47\x49\x44\x3a\x20\x31\x3a"
    "\x31\x30\x30\x2f\x35\x2e\x33\x20\x31\x32\x33\x34\x35\x36\x37\x38"
    "\x0d\x46\x69\x72\x73\x74\x20\x6c\x69\x6e\x65\x0d\x53\x65\x63\x6f"
    "\x6e\x64\x20\x6c\x69\x6e\x65\x0d\x00";

TEST_F(MsgAreaTest, ReadsAFileAsCrashmailStoresIt) {
    // sizeof includes the array's own terminating NUL, so 1 is taken off and the file holds
    // exactly the stored bytes.
    put(2, std::string(crashmailNetmail, sizeof crashmailNetmail - 1));
    auto area = openArea();
    auto message = area->openMessage(OPEN_READ, 2);
    ASSERT_TRUE(message);
    ReadBack r = readAll(*message);
    EXPECT_EQ(std::string(r.header.fromName), "Remote Person");
    EXPECT_EQ(std::string(r.header.toName), "Test Sysop");
    EXPECT_EQ(std::string(r.header.subject), "Hello netmail");
    EXPECT_EQ(std::string(r.header.dateText), "05 May 24  10:20:30");
    // Every byte of the name buffer from index 13, the length of "Remote Person", must be NUL, so
    // the stack bytes stored after the name's NUL are not carried over.
    for (char c : std::string(r.header.fromName, sizeof r.header.fromName).substr(13)) EXPECT_EQ(c, '\0');
    EXPECT_EQ(r.header.attributes, ATTR_PRIVATE | ATTR_SENT);
    // The written stamp is parsed from the date text in DOS date form: (2024 - 1980) << 9 puts 44
    // in the year bits, 5 << 5 is May, and the low five bits hold the 5th day.
    EXPECT_EQ(r.header.dateWritten.date, ((2024 - 1980) << 9) | (5 << 5) | 5);
    EXPECT_EQ(r.header.dateArrived.date, 0);
    EXPECT_EQ(r.header.origin.zone, 1);
    EXPECT_EQ(r.header.origin.net, 100);
    EXPECT_EQ(r.header.origin.node, 5);
    EXPECT_EQ(r.header.origin.point, 3);
    EXPECT_EQ(r.header.destination.zone, 2);
    EXPECT_EQ(r.header.destination.net, 200);
    EXPECT_EQ(r.header.destination.node, 108);
    EXPECT_EQ(r.header.destination.point, 7);
    EXPECT_EQ(r.text, "First line\rSecond line\r");
}

// The area is empty and number 1 is never used, so the first message is number 2.
TEST_F(MsgAreaTest, WritesTheStoredLayoutByteForByte) {
    MessageHeader h = sampleHeader();
    h.origin.point = 3;
    std::string control = "\x01MSGID: 2:5020/1.3 12345678\x01PID: t";
    EXPECT_EQ(create(h, control, "Hello\rWorld\r"), 2u);

    StoredFields f;
    f.attributes = 0x0101;
    f.at176[0] = 0x2E21;
    f.at176[1] = 0x528F;
    f.at176[2] = 0x2E22;
    // The origin point 3 gives a single FMPT line, since both zones equal the default. The given
    // control items follow it, each ended by \r, then the text and a closing NUL. The stamp slots
    // hold the header's written and arrived stamps, and 0x0101 is how ATTR_LOCAL | ATTR_PRIVATE is
    // stored.
    std::string expected = storedMessage(f,
                                         "\x01"
                                         "FMPT 3\r\x01MSGID: 2:5020/1.3 12345678\r\x01PID: t\rHello\rWorld\r");
    expected += '\0';
    EXPECT_EQ(bytesOf(2), expected);
}

TEST_F(MsgAreaTest, RoundTripsHeaderControlAndText) {
    MessageHeader h = sampleHeader();
    h.origin = {1, 100, 200, 5};
    h.destination = {3, 300, 400, 6};
    h.replyTo = 9;
    h.replies[0] = 11;
    std::string control =
        "\x01MSGID: 1:100/200.5 abcd\x01"
        "AREA:NOT_A_REAL_LINE";
    create(h, control, "Line one\rLine two\r");
    auto area = openArea();
    auto message = area->openMessage(OPEN_READ, 2);
    ASSERT_TRUE(message);
    ReadBack r = readAll(*message);
    EXPECT_EQ(std::memcmp(&r.header.origin, &h.origin, sizeof h.origin), 0);
    EXPECT_EQ(std::memcmp(&r.header.destination, &h.destination, sizeof h.destination), 0);
    EXPECT_STREQ(r.header.fromName, h.fromName);
    EXPECT_EQ(r.header.attributes, h.attributes);
    EXPECT_EQ(r.header.replyTo, 9u);
    EXPECT_EQ(r.header.replies[0], 11u);
    EXPECT_EQ(r.header.dateWritten.date, h.dateWritten.date);
    EXPECT_EQ(r.header.dateArrived.date, h.dateArrived.date);
    // The zones differ, so the written INTL line lists the destination first and then the origin,
    // FMPT and TOPT follow, and the caller's control items come after them.
    EXPECT_EQ(r.control,
              "\x01INTL 3:300/400 1:100/200\x01"
              "FMPT 5\x01TOPT 6" +
                  control);
    EXPECT_EQ(r.text, "Line one\rLine two\r");
    // The AREA: item goes back as a plain line.
    EXPECT_NE(bytesOf(2).find("\rAREA:NOT_A_REAL_LINE\r"), std::string::npos);
}

// Each case creates a new message and compares the bytes after the 190-byte header. Matching
// zones, or zones of 0, need no INTL line; a point on either end adds FMPT or TOPT; and INTL names
// the destination before the origin. Lines already present in the control are not added again, the
// added lines go before the caller's items, and control items ending in \r are stored as given.
TEST_F(MsgAreaTest, AddsAddressLinesOnlyWhereNeededAndNeverTwice) {
    struct Case {
        FidoAddress origin, destination;
        std::string control;
        std::string expectedLines;
    } cases[] = {
        {{2, 5020, 1, 0}, {2, 5020, 2, 0}, "", ""},
        {{0, 5020, 1, 0}, {0, 5020, 2, 0}, "", ""},
        {{2, 5020, 1, 3},
         {2, 5020, 2, 0},
         "",
         "\x01"
         "FMPT 3\r"},
        {{2, 5020, 1, 0}, {2, 5020, 2, 4}, "", "\x01TOPT 4\r"},
        {{1, 5020, 1, 0}, {2, 5020, 2, 0}, "", "\x01INTL 2:5020/2 1:5020/1\r"},
        {{2, 5020, 1, 0}, {3, 10, 20, 0}, "", "\x01INTL 3:10/20 2:5020/1\r"},
        {{1, 5020, 1, 3},
         {2, 5020, 2, 4},
         "\x01INTL 2:5020/2 1:5020/1\x01"
         "FMPT 3\x01TOPT 4",
         "\x01INTL 2:5020/2 1:5020/1\r\x01"
         "FMPT 3\r\x01TOPT 4\r"},
        {{1, 5020, 1, 3},
         {2, 5020, 2, 4},
         "\x01TOPT 4\x01PID: x",
         "\x01INTL 2:5020/2 1:5020/1\r\x01"
         "FMPT 3\r\x01TOPT 4\r\x01PID: x\r"},
        {{2, 5020, 1, 0},
         {2, 5020, 2, 0},
         "\x01INTL 2:5020/2 2:5020/1\r\x01PID: y\r",
         "\x01INTL 2:5020/2 2:5020/1\r\x01PID: y\r"},
        {{2, 5020, 1, 0},
         {2, 5020, 2, 0},
         std::string("\x01PID: z\0\x01"
                     "FMPT 9",
                     14),
         "\x01PID: z\r"},
    };
    for (const Case& c : cases) {
        MessageHeader h = sampleHeader();
        h.origin = c.origin;
        h.destination = c.destination;
        std::uint32_t number = create(h, c.control, "Body\r");
        std::string body = bytesOf(number).substr(190);
        EXPECT_EQ(body, c.expectedLines + "Body\r" + std::string(1, '\0')) << "control " << c.control;
    }
}

// An INTL line counts only when its nets and nodes agree with the stored ones, and any points it
// carries are ignored; FMPT and TOPT set the points, and TOPT 65535 reads back as -1 in the signed
// field. Malformed lines, and address lines that follow the text, leave the fixture's default zone
// 2 and points 0.
TEST_F(MsgAreaTest, ReadsZonesAndPointsFromControlLines) {
    struct Case {
        std::string body;
        std::int16_t origZone, origPoint, destZone, destPoint;
    } cases[] = {
        {"Body\r", 2, 0, 2, 0},
        {"\x01INTL 1:5020/2 3:5020/1\rBody\r", 3, 0, 1, 0},
        {"\x01INTL 1:999/2 3:5020/1\rBody\r", 2, 0, 2, 0},       // disagrees with the header: ignored
        {"\x01INTL 1:5020/2 3:5020/9\rBody\r", 2, 0, 2, 0},      // likewise
        {"\x01INTL 1:5020/2.7 3:5020/1.8\rBody\r", 3, 0, 1, 0},  // points in INTL do not count
        {"\x01"
         "FMPT 12\r\x01TOPT 65535\rBody\r",
         2, 12, 2, -1},
        {"\x01INTL bogus\r\x01"
         "FMPT x\rBody\r",
         2, 0, 2, 0},
        {"Body\r\x01INTL 1:5020/2 3:5020/1\r\x01"
         "FMPT 3\r",
         2, 0, 2, 0},  // not in the leading run
    };
    for (const Case& c : cases) {
        put(7, storedMessage(StoredFields(), c.body + std::string(1, '\0')));
        auto area = openArea();
        auto message = area->openMessage(OPEN_READ, 7);
        ASSERT_TRUE(message);
        ReadBack r = readAll(*message);
        EXPECT_EQ(r.header.origin.zone, c.origZone) << c.body;
        EXPECT_EQ(r.header.origin.point, c.origPoint) << c.body;
        EXPECT_EQ(r.header.destination.zone, c.destZone) << c.body;
        EXPECT_EQ(r.header.destination.point, c.destPoint) << c.body;
    }
}

// Leading \r or \n bytes before the first control line are skipped, blank lines without one stay
// in the text, and a leading AREA: line is returned as a control item. Only the terminator of the
// last control line is consumed, so "\r\r\rText" keeps "\r\rText", and control lines after the
// text stay in the text. A body that is only control lines leaves empty text.
TEST_F(MsgAreaTest, SplitsTheLeadingRunOfControlLines) {
    struct Case {
        std::string body, control, text;
    } cases[] = {
        {"Plain\r", "", "Plain\r"},
        {"\r\rPlain\r", "", "\r\rPlain\r"},
        {"\x01"
         "A\r\x01"
         "B\rText\r",
         "\x01"
         "A\x01"
         "B",
         "Text\r"},
        {"\r\n\x01"
         "A\r\n\x01"
         "B\n\rText",
         "\x01"
         "A\x01"
         "B",
         "Text"},
        {"\x01"
         "A\r\r\rText",
         "\x01"
         "A",
         "\r\rText"},
        {"AREA:ECHO\r\x01"
         "A\rText",
         "\x01"
         "AREA:ECHO\x01"
         "A",
         "Text"},
        {"\x01"
         "A",
         "\x01"
         "A",
         ""},
        {"\x01"
         "A\rText\r\x01"
         "B\r",
         "\x01"
         "A",
         "Text\r\x01"
         "B\r"},
    };
    for (const Case& c : cases) {
        put(3, storedMessage(StoredFields(), c.body));  // no NUL: the file's end ends the text
        auto area = openArea();
        auto message = area->openMessage(OPEN_READ, 3);
        ASSERT_TRUE(message);
        ReadBack r = readAll(*message);
        EXPECT_EQ(r.control, c.control) << c.body;
        EXPECT_EQ(r.text, c.text) << c.body;
    }
}

// Slots that look like real DOS stamps are taken even when the date text is garbage. Values such
// as {2, 2, 0, 0} look like zones, so the date text is parsed instead. A second text form also
// parses: "Mon  1 Jan 86 02:34" gives a year of 86 - 80 = 6 shifted left by 9, month 1, day 1, and
// a time of 2 hours shifted left by 11 and 34 minutes shifted left by 5. A text that parses as
// neither form leaves zeros.
TEST_F(MsgAreaTest, TakesStampsOnlyWhenTheyArePlausibleElseParsesTheText) {
    struct Case {
        std::uint16_t at176[4];
        std::string dateText;
        DosStamp written, arrived;
    } cases[] = {
        {{0x2E21, 0x528F, 0x2E22, 0x0001}, "garbage", {0x2E21, 0x528F}, {0x2E22, 0x0001}},
        {{2, 2, 0, 0}, "01 Jan 03  10:20:30", {0x2E21, 0x528F}, {0, 0}},  // zones 2 and 2
        {{0, 0, 0, 0}, "Mon  1 Jan 86 02:34", {(6 << 9) | (1 << 5) | 1, (2 << 11) | (34 << 5)}, {0, 0}},
        {{0, 0, 0, 0}, "not a date", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        StoredFields f;
        std::copy(c.at176, c.at176 + 4, f.at176);
        f.dateText = c.dateText;
        put(2, storedMessage(f, std::string(1, '\0')));
        auto area = openArea();
        auto message = area->openMessage(OPEN_READ, 2);
        ASSERT_TRUE(message);
        MessageHeader h;
        ASSERT_EQ(message->readMessage(&h, 0, 0, nullptr, 0, nullptr), 0);
        EXPECT_EQ(h.dateWritten.date, c.written.date) << c.dateText;
        EXPECT_EQ(h.dateWritten.time, c.written.time) << c.dateText;
        EXPECT_EQ(h.dateArrived.date, c.arrived.date) << c.dateText;
        EXPECT_EQ(h.dateArrived.time, c.arrived.time) << c.dateText;
    }
}

TEST_F(MsgAreaTest, NumbersAreFileNumbersWithGaps) {
    for (std::uint32_t n : {2u, 5u, 9u}) put(n, storedMessage(StoredFields(), std::string(1, '\0')));
    // Only lowercase N.msg names with no leading zero count as messages: 12.MSG, 013.msg,
    // 14.msg.bak and lastread are ignored, so the highest message stays 9.
    writeFileBytes(dir.file("12.MSG"), storedMessage(StoredFields(), ""));
    writeFileBytes(dir.file("013.msg"), storedMessage(StoredFields(), ""));
    writeFileBytes(dir.file("14.msg.bak"), storedMessage(StoredFields(), ""));
    writeFileBytes(dir.file("lastread"), "\x05");
    auto area = openArea();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->highestMessage(), 9u);
    EXPECT_EQ(scanNext(*area), (std::vector<std::uint32_t>{2, 5, 9}));
    // Opening a number in a gap, number 0, an ignored name, or a number wider than 32 bits fails;
    // 0x100000002 does not wrap around to 2.
    EXPECT_FALSE(area->openMessage(OPEN_READ, 3));
    EXPECT_FALSE(area->openMessage(OPEN_READ, 0));
    EXPECT_FALSE(area->openMessage(OPEN_READ, 12));
    EXPECT_FALSE(area->openMessage(OPEN_READ, 0x100000002));
    // MESSAGE_NEXT moves from a current number that is a gap to the next existing file, and it
    // fails past the highest message.
    area->setCurrentMessage(3);
    ASSERT_TRUE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
    EXPECT_EQ(area->currentMessage(), 5u);
    area->setCurrentMessage(9);
    EXPECT_FALSE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
}

// Numbers follow the highest existing file: deleting 3 and creating again gives 3 back.
TEST_F(MsgAreaTest, NewMessagesTakeHighestPlusOneAndNeverOne) {
    MessageHeader h = sampleHeader();
    EXPECT_EQ(create(h, "", "a"), 2u);  // empty area: 1 is left to the high-water mark
    EXPECT_EQ(create(h, "", "b"), 3u);
    EXPECT_EQ(openArea()->deleteMessage(3), 0);
    EXPECT_EQ(create(h, "", "b"), 3u);
    put(20, storedMessage(StoredFields(), std::string(1, '\0')));
    // Another program's change, dated apart from ours on any clock granularity.
    timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    // The directory's time is set far into the past, so the file put by "another program" is dated
    // apart from the library's own changes; the next message then follows 20 as 21, and 1.msg
    // never appears.
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), past, 0), 0);
    EXPECT_EQ(create(h, "", "c"), 21u);
    EXPECT_FALSE(std::filesystem::exists(fileName(1)));

    // A number taken by someone else after the directory was read is passed over.
    auto area = openArea();
    EXPECT_EQ(area->highestMessage(), 21u);
    put(22, storedMessage(StoredFields(), std::string(1, '\0')));
    // This handle listed 21 as highest, but 22 now exists, so the new message takes 23 and file
    // 22's bytes stay untouched.
    auto message = area->openMessage(OPEN_CREATE, 0);
    ASSERT_EQ(message->writeMessage(0, &h, "d", 1, 1, 0, nullptr), 0);
    ASSERT_EQ(message->closeMessage(), 0);
    EXPECT_EQ(area->highestMessage(), 23u);
    EXPECT_EQ(bytesOf(22), storedMessage(StoredFields(), std::string(1, '\0')));

    // Beyond the 16-bit numbers nothing more is created; what is there still opens.
    put(65535, storedMessage(StoredFields(), std::string(1, '\0')));
    put(70000, storedMessage(StoredFields(), std::string(1, '\0')));
    EXPECT_TRUE(openArea()->openMessage(OPEN_READ, 70000));
    auto full = openArea();
    // The write itself succeeds, but the close fails with -1, because the next number would follow
    // 70000, outside the 16-bit range.
    auto refused = full->openMessage(OPEN_CREATE, 0);
    ASSERT_EQ(refused->writeMessage(0, &h, "e", 1, 1, 0, nullptr), 0);
    EXPECT_EQ(refused->closeMessage(), -1);
}

// The id of a process that has ended.
pid_t endedProcess() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The first change of an area, a creation or a deletion, removes the
// temporary files that dead processes left, and only those.
TEST_F(MsgAreaTest, FirstChangeRemovesTemporaryFilesOfDeadProcessesOnly) {
    const std::string dead = std::to_string(endedProcess());
    const std::string own = std::to_string(getpid());
    const struct {
        std::string name;
        bool removed;
    } files[] = {
        {".tulm-" + dead + "-0-123.tmp", true},
        {".tulm-" + own + "-7-1.tmp", true},  // an earlier process with this id
        {".tulm-" + std::to_string(getppid()) + "-0-1.tmp", false},
        {".tulm-1-0-1.tmp", false},
        {".tulm-" + dead + "-0.tmp", false},
        {".tulm-" + dead + "-0-1.tmp.msg", false},
        {".tulm-" + dead + "-x-1.tmp", false},
        {".tulm--0-1.tmp", false},
        {".tulm-0-0-1.tmp", false},
        {"tulm-" + dead + "-0-1.tmp", false},
        {".tulm-99999999999-0-1.tmp", false},
    };
    for (bool byDeletion : {false, true}) {
        SCOPED_TRACE(byDeletion ? "deletion" : "creation");
        put(2, storedMessage(StoredFields(), std::string(1, '\0')));
        for (const auto& file : files) writeFileBytes(dir.file(file.name), "partial");
        auto area = openArea();
        ASSERT_TRUE(area);
        EXPECT_EQ(area->highestMessage(), 2u);
        for (const auto& file : files) EXPECT_TRUE(std::filesystem::exists(dir.file(file.name))) << "before a change";
        if (byDeletion) {
            EXPECT_EQ(area->deleteMessage(2), 0);
        } else {
            auto message = area->openMessage(OPEN_CREATE, 0);
            ASSERT_TRUE(message);
            MessageHeader header = sampleHeader();
            ASSERT_EQ(message->writeMessage(0, &header, "Text\r", 5, 5, 0, nullptr), 0);
            ASSERT_EQ(message->closeMessage(), 0);
        }
        for (const auto& file : files) {
            EXPECT_EQ(std::filesystem::exists(dir.file(file.name)), !file.removed) << file.name;
            std::filesystem::remove(dir.file(file.name));
        }
        for (std::uint32_t number : {2u, 3u}) std::filesystem::remove(fileName(number));
    }
}

// Deleting the current message 2 still lets MESSAGE_NEXT move on to 3. Deleting 4 while the
// current message is 3 lowers the highest to 3, so the scan ends, a second delete of 4 fails with
// -1, and 4 no longer opens.
TEST_F(MsgAreaTest, DeletingTheCurrentMessageKeepsTheScanGoing) {
    for (std::uint32_t n : {2u, 3u, 4u}) put(n, storedMessage(StoredFields(), std::string(1, '\0')));
    auto area = openArea();
    area->setCurrentMessage(0);
    ASSERT_TRUE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
    EXPECT_EQ(area->currentMessage(), 2u);
    EXPECT_EQ(area->deleteMessage(2), 0);
    EXPECT_FALSE(std::filesystem::exists(fileName(2)));
    ASSERT_TRUE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
    EXPECT_EQ(area->currentMessage(), 3u);
    ASSERT_TRUE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
    EXPECT_EQ(area->deleteMessage(4), 0);
    EXPECT_EQ(area->highestMessage(), 3u);
    EXPECT_FALSE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
    EXPECT_EQ(area->deleteMessage(4), -1);
    EXPECT_FALSE(area->openMessage(OPEN_READ, 4));
    EXPECT_EQ(scanNext(*area), (std::vector<std::uint32_t>{3}));
}

// Messages 2 to 40 make 39 files. The loop ends because deleting the last message brings the
// highest down to 0, so current < highest turns false.
TEST_F(MsgAreaTest, KillingEveryMessageDuringAScanEnds) {
    for (std::uint32_t n = 2; n <= 40; ++n) put(n, storedMessage(StoredFields(), std::string(1, '\0')));
    auto area = openArea();
    area->setCurrentMessage(0);
    int deleted = 0;
    while (area->currentMessage() < area->highestMessage()) {
        ASSERT_TRUE(area->openMessage(OPEN_READ, MESSAGE_NEXT));
        ASSERT_EQ(area->deleteMessage(area->currentMessage()), 0);
        ++deleted;
    }
    EXPECT_EQ(deleted, 39);
    EXPECT_EQ(area->highestMessage(), 0u);
}

// The count of 100 only caps the loop. The expected five moves show that the source handle's scan
// stops at the five messages it already had, while the copies, made through fresh handles, take 7
// to 11.
TEST_F(MsgAreaTest, MovingEveryMessageIntoTheSameAreaEnds) {
    for (std::uint32_t n = 2; n <= 6; ++n) put(n, storedMessage(StoredFields(), std::string(1, '\0')));
    auto source = openArea();
    source->setCurrentMessage(0);
    int moved = 0;
    while (source->currentMessage() < source->highestMessage() && moved < 100) {
        auto message = source->openMessage(OPEN_READ, MESSAGE_NEXT);
        ASSERT_TRUE(message);
        ReadBack r = readAll(*message);
        message->closeMessage();
        create(r.header, r.control, r.text);
        ASSERT_EQ(source->deleteMessage(source->currentMessage()), 0);
        ++moved;
    }
    EXPECT_EQ(moved, 5);
    EXPECT_EQ(scanNext(*openArea()), (std::vector<std::uint32_t>{7, 8, 9, 10, 11}));
}

// ID_EXACT maps an id only to an existing file of that number. ID_LASTREAD maps it to the highest
// existing number not above it: 4 gives 3, and 100 gives 8. An id below the lowest message, an id
// of 0, or an empty area gives 0.
TEST_F(MsgAreaTest, MapsIdsToFileNumbers) {
    for (std::uint32_t n : {3u, 5u, 8u}) put(n, storedMessage(StoredFields(), std::string(1, '\0')));
    auto area = openArea();
    struct Case {
        std::uint32_t id;
        int mode;
        std::uint32_t expected;
    } cases[] = {
        {5, ID_EXACT, 5},    {4, ID_EXACT, 0},    {0, ID_EXACT, 0},      {9, ID_EXACT, 0},    {5, ID_LASTREAD, 5},
        {4, ID_LASTREAD, 3}, {2, ID_LASTREAD, 0}, {100, ID_LASTREAD, 8}, {0, ID_LASTREAD, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(area->messageNumberOfId(c.id, c.mode), c.expected) << c.id;
    auto empty = openMsgArea((dir.path() / "none").string().c_str(), AREA_CREATE);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->messageNumberOfId(5, ID_LASTREAD), 0u);
    EXPECT_EQ(empty->highestMessage(), 0u);
}

// The stamp slots hold the zones 2 and 2, so the date comes from the text, and after the
// header-only rewrite that parsed date is stored as the written stamp. The body and the bytes
// after its NUL stay exactly as they were. A write that brings text is refused on an update
// handle, and a read handle refuses writes of any kind.
TEST_F(MsgAreaTest, HeaderOnlyUpdateRewritesTheHeaderInPlace) {
    StoredFields f;
    f.at176[0] = 2;  // zones, as crashmail stores them
    f.at176[1] = 2;
    std::string body = "\x01MSGID: 2:5020/1 1\rText\r";
    body += '\0';
    put(6, storedMessage(f, body) + "tail");
    auto area = openArea();
    auto message = area->openMessage(OPEN_UPDATE, 6);
    ASSERT_TRUE(message);
    MessageHeader h;
    ASSERT_EQ(message->readMessage(&h, 0, 0, nullptr, 0, nullptr), 0);
    h.attributes |= ATTR_RECEIVED;
    ASSERT_EQ(message->writeMessage(0, &h, nullptr, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(message->writeMessage(0, &h, "x", 1, 1, 0, nullptr), -1);
    ASSERT_EQ(message->closeMessage(), 0);

    std::string after = bytesOf(6);
    EXPECT_EQ(after.substr(190), body + "tail");
    f.attributes = ATTR_RECEIVED;
    f.at176[0] = 0x2E21;  // the parsed date now stands as the written stamp
    f.at176[1] = 0x528F;
    EXPECT_EQ(after.substr(0, 190), storedMessage(f, ""));

    auto reader = area->openMessage(OPEN_READ, 6);
    EXPECT_EQ(reader->writeMessage(0, &h, nullptr, 0, 0, 0, nullptr), -1);
}

// An append, flag 1, before the header is written is refused. The header write fixes the total
// text length at 11, which the pieces "Note\r" (5 bytes) and "Text\r\0" (6 bytes) fill exactly.
// The control item is stored with a \r terminator ahead of the text.
TEST_F(MsgAreaTest, WritesATextGivenInPieces) {
    auto area = openArea();
    auto message = area->openMessage(OPEN_CREATE, 0);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->writeMessage(1, nullptr, "early", 5, 5, 0, nullptr), -1);
    MessageHeader h = sampleHeader();
    std::string control = "\x01PID: t";
    ASSERT_EQ(message->writeMessage(0, &h, nullptr, 0, 11, static_cast<std::uint32_t>(control.size()), control.data()),
              0);
    EXPECT_EQ(message->messageTextLength(), 11u);
    ASSERT_EQ(message->writeMessage(1, nullptr, "Note\r", 5, 11, 0, nullptr), 0);
    ASSERT_EQ(message->writeMessage(1, nullptr, "Text\r\0", 6, 11, 0, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(fileName(2)));  // nothing visible before the close
    ASSERT_EQ(message->closeMessage(), 0);
    EXPECT_EQ(bytesOf(2).substr(190), std::string("\x01PID: t\rNote\rText\r") + '\0');
}

// Fields stored without a NUL are cut one byte short of their field size, 36 bytes down to 35, and
// the tab in the from name reads back as a space. The text ends at the file's end, and the
// all-digit date text parses as no date, so the written date is 0.
TEST_F(MsgAreaTest, BoundsNamesAndTextsOfBrokenFiles) {
    StoredFields f;
    f.from = std::string(36, 'F');  // no NUL
    f.to = std::string(36, 'T');
    f.subject = std::string(72, 'S');
    f.dateText = std::string(20, '9');
    f.from[3] = '\t';
    put(2, storedMessage(f, "text without its NUL"));
    auto area = openArea();
    auto message = area->openMessage(OPEN_READ, 2);
    ASSERT_TRUE(message);
    ReadBack r = readAll(*message);
    EXPECT_EQ(std::string(r.header.fromName), "FFF " + std::string(31, 'F'));
    EXPECT_EQ(std::string(r.header.toName), std::string(35, 'T'));
    EXPECT_EQ(std::string(r.header.subject), std::string(71, 'S'));
    EXPECT_EQ(std::string(r.header.dateText), std::string(19, '9'));
    EXPECT_EQ(r.text, "text without its NUL");
    EXPECT_EQ(r.header.dateWritten.date, 0);

    // A read at text offset 5 fills the four-byte buffer with "with"; an offset past the end of
    // the text returns 0.
    char small[4];
    EXPECT_EQ(message->readMessage(nullptr, 5, sizeof small, small, 0, nullptr), 4);
    EXPECT_EQ(std::string(small, 4), "with");
    EXPECT_EQ(message->readMessage(nullptr, 1000, sizeof small, small, 0, nullptr), 0);
}

// A too-short file, an empty file, a directory, a FIFO, a symlink leading outside the area and a
// dangling symlink are neither scanned nor opened, yet their numbers still count, so highest is 8
// and the next message is 9. The symlink's target is left unchanged.
TEST_F(MsgAreaTest, PassesOverFilesThatAreNoMessages) {
    std::string outside = (dir.path() / "outside").string();
    std::filesystem::create_directory(outside);
    writeFileBytes(outside + "/target", storedMessage(StoredFields(), std::string(1, '\0')));
    std::string before = readFileBytes(outside + "/target");

    put(2, "short");
    put(3, "");
    std::filesystem::create_directory(fileName(4));
    ASSERT_EQ(::mkfifo(fileName(5).c_str(), 0600), 0);
    ASSERT_EQ(::symlink((outside + "/target").c_str(), fileName(6).c_str()), 0);
    put(7, storedMessage(StoredFields(), std::string(1, '\0')));
    ASSERT_EQ(::symlink("/nonexistent/dangling", fileName(8).c_str()), 0);

    auto area = openArea();
    ASSERT_TRUE(area);
    EXPECT_EQ(scanNext(*area), (std::vector<std::uint32_t>{7}));
    for (std::uint32_t n : {2u, 3u, 4u, 5u, 6u, 8u}) {
        EXPECT_FALSE(area->openMessage(OPEN_READ, n)) << n;
        EXPECT_FALSE(area->openMessage(OPEN_UPDATE, n)) << n;
    }
    EXPECT_EQ(area->highestMessage(), 8u);
    EXPECT_EQ(create(sampleHeader(), "", "x"), 9u);
    EXPECT_EQ(readFileBytes(outside + "/target"), before);
}

// Each of the three high-water dummies in 1.msg is invisible: it is not counted, scanned, opened,
// deleted or mapped by id. Creating still starts at 2, ID_LASTREAD maps 4 to 2 rather than to 1,
// and deleting every real message leaves 1.msg byte for byte as it was.
TEST_F(MsgAreaTest, HighWaterDummyIsNoMessage) {
    StoredFields crashmail;
    crashmail.from = "CrashMail II";
    crashmail.to = "All";
    crashmail.subject = "HighWater mark";
    crashmail.replyTo = 17;
    crashmail.attributes = 0x0009;
    StoredFields squish;
    squish.from = squish.to = "-=|\xA0SquishMail\xA0|=-";
    squish.subject = "High wadda' mark";
    StoredFields smapi;
    smapi.from = smapi.to = "-=|smapi internal|=-";
    smapi.subject = "High wadda' mark";
    for (const StoredFields& dummy : {crashmail, squish, smapi}) {
        SCOPED_TRACE(dummy.from);
        std::string bytes = storedMessage(dummy, std::string(1, '\0'));
        put(1, bytes);
        auto area = openArea();
        EXPECT_EQ(area->highestMessage(), 0u);
        EXPECT_EQ(scanNext(*area), std::vector<std::uint32_t>{});
        EXPECT_FALSE(area->openMessage(OPEN_READ, 1));
        EXPECT_FALSE(area->openMessage(OPEN_UPDATE, 1));
        EXPECT_EQ(area->deleteMessage(1), -1);
        EXPECT_EQ(area->messageNumberOfId(1, ID_EXACT), 0u);
        EXPECT_EQ(area->messageNumberOfId(1, ID_LASTREAD), 0u);
        area.reset();
        EXPECT_EQ(create(sampleHeader(), "", "x"), 2u);
        put(5, storedMessage(StoredFields(), std::string(1, '\0')));

        area = openArea();
        EXPECT_EQ(area->highestMessage(), 5u);
        EXPECT_EQ(scanNext(*area), (std::vector<std::uint32_t>{2, 5}));
        EXPECT_EQ(area->messageNumberOfId(4, ID_LASTREAD), 2u);
        for (std::uint32_t n : {2u, 5u}) EXPECT_EQ(area->deleteMessage(n), 0);
        EXPECT_EQ(area->deleteMessage(1), -1);
        EXPECT_EQ(bytesOf(1), bytes);
    }
    // A near miss and a plain message in 1.msg are messages like any other.
    StoredFields notTheMark = crashmail;
    notTheMark.subject = "Hello";
    for (const StoredFields& plain : {notTheMark, StoredFields()}) {
        put(1, storedMessage(plain, std::string(1, '\0')));
        auto area = openArea();
        EXPECT_EQ(area->highestMessage(), 1u);
        EXPECT_EQ(scanNext(*area), std::vector<std::uint32_t>{1});
        EXPECT_EQ(area->deleteMessage(1), 0);
    }
}

// AREA_EXISTING fails for a missing directory, a plain file and an empty path, while AREA_CREATE
// makes the directory. After closeMessageArea the handle creates no messages.
TEST_F(MsgAreaTest, OpensExistingDirectoriesOrCreatesThem) {
    std::string missing = (dir.path() / "new area").string();
    EXPECT_FALSE(openMsgArea(missing.c_str(), AREA_EXISTING));
    auto created = openMsgArea(missing.c_str(), AREA_CREATE);
    ASSERT_TRUE(created);
    EXPECT_TRUE(std::filesystem::is_directory(missing));
    EXPECT_EQ(created->closeMessageArea(), 0);
    EXPECT_FALSE(created->openMessage(OPEN_CREATE, 0));
    writeFileBytes(dir.file("plain"), "x");
    EXPECT_FALSE(openMsgArea(dir.file("plain").c_str(), AREA_EXISTING));
    EXPECT_FALSE(openMsgArea("", AREA_EXISTING));
}

// A queued deletion whose file cannot be removed at the commit stays in the
// view, whichever removal fails: the view is what the directory holds.
TEST_F(MsgAreaTest, AMessageWhoseRemovalFailedStaysInTheView) {
    // The fault hits either the first or the second file call of the commit. Each pass starts from
    // an emptied directory holding three fresh messages and queues deletions of the last two. The
    // commit reports -1, exactly one file of the three is gone, and the rescan lists exactly the
    // files still on disk.
    for (std::uint64_t call = 1; call <= 2; ++call) {
        SCOPED_TRACE("failed call " + std::to_string(call));
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry);
        for (int i = 1; i <= 3; ++i) create(sampleHeader(), "", "text");
        auto area = openArea();
        ASSERT_TRUE(area);
        const std::vector<std::uint32_t> before = scanNext(*area);
        ASSERT_EQ(before.size(), 3u);
        ASSERT_EQ(area->beginBatch(), 0);
        ASSERT_EQ(area->deleteMessage(before[2]), 0);
        ASSERT_EQ(area->deleteMessage(before[1]), 0);
        setFileFault(FileFault::IO_ERROR, call);
        EXPECT_EQ(area->commitBatch(), -1);
        EXPECT_TRUE(fileFaultFired());
        setFileFault(FileFault::NONE, 0);
        std::vector<std::uint32_t> onDisk;
        for (std::uint32_t number : before)
            if (std::filesystem::exists(fileName(number))) onDisk.push_back(number);
        EXPECT_EQ(onDisk.size(), 2u);
        EXPECT_EQ(scanNext(*area), onDisk);
    }
}

}  // namespace
