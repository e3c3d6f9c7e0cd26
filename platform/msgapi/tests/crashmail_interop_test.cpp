// Interoperation with the crashmail tosser, run as a separate program: it
// tosses packets built here into *.MSG areas that the library then reads, and
// it exports messages that the library wrote.
#include "msg_area.h"

#include "msg_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

// Each directory in PATH is tried in turn, or /usr/bin and /bin when PATH is unset, with empty
// entries skipped. An empty result means nothing executable was found; SetUp turns that into a
// skip, or a failure on CI.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return "";
}

// Every word in the packets is little-endian: 0x1234 is appended as 0x34, then 0x12.
void appendWord(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

// The caller keeps offset + 1 inside the string; unpack checks the 34 fixed bytes of a message
// before reading its words.
std::uint16_t wordAt(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// A type 2+ packet header from 2:200/100 to 2:200/108.7, without password.
std::string packetHeader() {
    // The header totals 58 bytes: 24 in the first twelve words, 2 single bytes, an 8-byte empty
    // password, 8 in the next four words, 2 single bytes, 10 in the last five words and 4 of
    // padding. That total is why unpack starts at 58.
    std::string h;
    // The twelve words of the type 2 layout: origin and destination node, the date and time
    // fields, baud, packet type 2, then origin and destination net.
    for (std::uint16_t w : {100, 108, 2024, 4, 5, 10, 20, 30, 0, 2, 200, 200}) appendWord(h, w);
    h += '\xFE';  // product code, low byte
    h += '\0';    // revision
    h += std::string(8, '\0');
    // The origin and destination zone, an unused word, and the byte-swapped copy of the capability
    // word. Type 2+ readers compare that copy with the capability word 1 written below.
    for (std::uint16_t w : {2, 2, 0, 0x0100}) appendWord(h, w);
    h += '\0';  // product code, high byte
    h += '\0';  // minor revision
    // The capability word, origin and destination zone, origin point 0 and destination point 7.
    // Point 7 supplies the .7 of 2:200/108.7.
    for (std::uint16_t w : {1, 2, 2, 0, 7}) appendWord(h, w);
    h += std::string(4, '\0');
    return h;
}

struct PackedMessage {
    std::uint16_t origNode = 0, destNode = 0, origNet = 0, destNet = 0, attributes = 0, cost = 0;
    std::string dateText, to, from, subject, text;
};

// Writes packed message type 2 as seven words (14 bytes), the date padded with NULs to 20 bytes,
// then to, from, subject and text, each ended by a NUL. A date of 20 or more characters is cut to
// 20 and gets no NUL.
std::string packed(const PackedMessage& m) {
    std::string bytes;
    for (std::uint16_t w : {std::uint16_t(2), m.origNode, m.destNode, m.origNet, m.destNet, m.attributes, m.cost})
        appendWord(bytes, w);
    std::string date = m.dateText;
    date.resize(20, '\0');
    bytes += date;
    for (const std::string* s : {&m.to, &m.from, &m.subject, &m.text}) bytes += *s + '\0';
    return bytes;
}

// The messages of a packet.
std::vector<PackedMessage> unpack(const std::string& packet) {
    std::vector<PackedMessage> messages;
    // Messages follow the 58-byte header. The loop stops at any word other than 2, which includes
    // the two zero bytes that end a packet, or when fewer than 34 fixed bytes remain.
    std::size_t pos = 58;
    while (pos + 34 <= packet.size() && wordAt(packet, pos) == 2) {
        PackedMessage m;
        m.origNode = wordAt(packet, pos + 2);
        m.destNode = wordAt(packet, pos + 4);
        m.origNet = wordAt(packet, pos + 6);
        m.destNet = wordAt(packet, pos + 8);
        m.attributes = wordAt(packet, pos + 10);
        m.cost = wordAt(packet, pos + 12);
        // c_str stops at the first NUL, so the padding added by packed is dropped and a
        // 19-character date comes back as it was written.
        m.dateText = packet.substr(pos + 14, 20).c_str();
        pos += 34;
        for (std::string* s : {&m.to, &m.from, &m.subject, &m.text}) {
            std::size_t end = packet.find('\0', pos);
            // A string with no NUL ends the walk: the partial message is dropped and the ones
            // before it are kept.
            if (end == std::string::npos) return messages;
            *s = packet.substr(pos, end - pos);
            pos = end + 1;
        }
        messages.push_back(m);
    }
    return messages;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    // Each search resumes one byte after the last match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++count;
    return count;
}

class CrashmailInterop : public ::testing::Test {
protected:
    void SetUp() override {
        crashmail_ = findProgram("crashmail");
        if (crashmail_.empty()) {
            // The set-up installs crashmail, so on CI a missing one is a fault, not a skip.
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "crashmail is not installed on CI";
            GTEST_SKIP() << "crashmail is not installed; interop not checked";
        }
        // crashmail and the library work on the same directories: netmail and echo as *.MSG areas,
        // inb and outb for packets.
        for (const char* sub : {"inb", "outb", "tmp", "netmail", "echo", "bad"})
            std::filesystem::create_directory(root_.path() / sub);
        std::string r = root_.path().string();
        // Every path in the configuration lies under the temporary root. MSG_HIGHWATER is the
        // setting under which the echomail test finds a high-water 1.msg, and the export tests
        // look for the packet anywhere under outb, where PACKETDIR and OUTBOUND point.
        writeFileBytes(root_.file("cm.prefs"),
                       "SYSOP \"Test Sysop\"\n"
                       "LOGFILE \"" +
                           r +
                           "/cm.log\"\nLOGLEVEL 5\n"
                           "DUPEFILE \"" +
                           r +
                           "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 2\n"
                           "INBOUND \"" +
                           r + "/inb\"\nOUTBOUND \"" + r +
                           "/outb\"\n"
                           "TEMPDIR \"" +
                           r + "/tmp\"\nCREATEPKTDIR \"" + r +
                           "/tmp\"\n"
                           "PACKETDIR \"" +
                           r + "/outb\"\nSTATSFILE \"" + r +
                           "/stats\"\n"
                           "IMPORTSEENBY\nMSG_HIGHWATER\nAKA 2:200/108.7\n"
                           "NODE 2:200/100.0 \"\" \"\" PACKNETMAIL\n"
                           "ROUTE \"*:*/*.*\" \"2:200/100.0\" 2:200/108.7\n"
                           "NETMAIL \"NETMAIL\" 2:200/108.7 MSG \"" +
                           r +
                           "/netmail\"\n"
                           "AREA \"BAD\" 2:200/108.7 MSG \"" +
                           r +
                           "/bad\"\n"
                           "AREA \"TEST.ECHO\" 2:200/108.7 MSG \"" +
                           r +
                           "/echo\"\n"
                           "EXPORT %2:200/100.0\n");
        ApiInfo info;
        // The library's default zone matches DEFAULTZONE 2 in the configuration.
        info.defaultZone = 2;
        startMessageApi(info);
    }
    void TearDown() override { stopMessageApi(); }

    // Runs crashmail with the test's configuration; its console output goes to a file.
    int run(const std::vector<std::string>& arguments) {
        // Output is appended, so crashmail.out collects every run in a test. An execv failure
        // exits 127, and a child ended by a signal makes run return -1.
        pid_t child = ::fork();
        if (child == 0) {
            int out = ::open(root_.file("crashmail.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<std::string> all = {crashmail_, "SETTINGS", root_.file("cm.prefs")};
            all.insert(all.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            // argv points into the strings of all, which lives until execv replaces the child's
            // image.
            for (std::string& a : all) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            ::execv(crashmail_.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string area(const char* name) { return (root_.path() / name).string(); }

    // Writes one message into the named area through the library.
    void writeWithLibrary(const char* name, const MessageHeader& header, const std::string& control,
                          const std::string& body) {
        // The ASSERTs here return only from this void helper, so each caller checks
        // HasFatalFailure afterwards.
        auto target = openMsgArea(area(name).c_str(), AREA_EXISTING);
        ASSERT_TRUE(target);
        auto message = target->openMessage(OPEN_CREATE, 0);
        ASSERT_TRUE(message);
        // The body length is passed as both the length written and the total length, so the whole
        // message and its control block go out in one call.
        ASSERT_EQ(message->writeMessage(0, &header, body.data(), static_cast<std::uint32_t>(body.size()),
                                        static_cast<std::uint32_t>(body.size()),
                                        static_cast<std::uint32_t>(control.size()), control.data()),
                  0);
        ASSERT_EQ(message->closeMessage(), 0);
    }

    std::string outboundPacket() {
        // The first .pkt under outb in directory order is used. An empty string unpacks to no
        // messages, which the size check then reports.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path() / "outb"))
            if (entry.path().extension() == ".pkt") return readFileBytes(entry.path().string());
        return "";
    }

    std::string crashmail_;
    TempDir root_;
};

TEST_F(CrashmailInterop, TheLibraryReadsEveryFieldOfTossedMessages) {
    PackedMessage netmail;
    netmail.origNode = 5;
    netmail.destNode = 108;
    netmail.origNet = 100;
    netmail.destNet = 200;
    netmail.attributes = ATTR_PRIVATE;
    netmail.dateText = "05 May 24  10:20:30";
    netmail.to = "Test Sysop";
    netmail.from = "Remote Person";
    netmail.subject = "Hello netmail";
    // The kludge lines carry what the packet header cannot: INTL gives both zones, FMPT the origin
    // point and TOPT the destination point.
    netmail.text =
        "\x01INTL 2:200/108 1:100/5\r\x01"
        "FMPT 3\r\x01TOPT 7\r\x01MSGID: 1:100/5.3 12345678\r"
        "First line\rSecond line\r";
    PackedMessage echo;
    echo.origNode = 100;
    echo.destNode = 108;
    echo.origNet = 200;
    echo.destNet = 200;
    echo.dateText = "06 May 24  11:22:33";
    echo.to = "All";
    echo.from = "Echo Writer";
    echo.subject = "Echo subject";
    echo.text =
        "AREA:TEST.ECHO\r\x01MSGID: 2:200/100 abcdef01\rEcho body\r--- test\r"
        " * Origin: test (2:200/100)\rSEEN-BY: 200/100\r\x01PATH: 200/100\r";
    // Two zero bytes after the last message end the packet, the same word that stops unpack.
    writeFileBytes(root_.file("inb/0000abcd.pkt"), packetHeader() + packed(netmail) + packed(echo) + '\0' + '\0');
    ASSERT_EQ(run({"TOSS", "NOSECURITY"}), 0) << readFileBytes(root_.file("crashmail.out"));

    auto netmailArea = openMsgArea(area("netmail").c_str(), AREA_EXISTING);
    ASSERT_TRUE(netmailArea);
    ASSERT_EQ(netmailArea->highestMessage(), 2u) << readFileBytes(root_.file("crashmail.out"));
    auto message = netmailArea->openMessage(OPEN_READ, MESSAGE_NEXT);
    ASSERT_TRUE(message);
    MessageHeader h;
    std::vector<char> text(message->messageTextLength()), control(message->messageControlLength());
    // readMessage returns the number of text bytes read, so the match shows the whole text came
    // back in one call.
    ASSERT_EQ(message->readMessage(&h, 0, static_cast<std::uint32_t>(text.size()), text.data(),
                                   static_cast<std::uint32_t>(control.size()), control.data()),
              static_cast<std::int64_t>(text.size()));
    EXPECT_STREQ(h.fromName, "Remote Person");
    EXPECT_STREQ(h.toName, "Test Sysop");
    EXPECT_STREQ(h.subject, "Hello netmail");
    EXPECT_STREQ(h.dateText, "05 May 24  10:20:30");
    // Worked date: 2024 − 1980 = 44 in the year bits, May = 5 in the month bits and day 5.
    EXPECT_EQ(h.dateWritten.date, ((2024 - 1980) << 9) | (5 << 5) | 5);
    // 30 seconds are stored as 15 two-second units.
    EXPECT_EQ(h.dateWritten.time, (10 << 11) | (20 << 5) | 15);
    // After the toss, Sent is expected in addition to the packet's Private.
    EXPECT_EQ(h.attributes, ATTR_PRIVATE | ATTR_SENT);
    // Origin zone 1 comes from the INTL's second address and point 3 from FMPT. Destination zone 2
    // comes from its first address and point 7 from TOPT.
    EXPECT_EQ(h.origin.zone, 1);
    EXPECT_EQ(h.origin.net, 100);
    EXPECT_EQ(h.origin.node, 5);
    EXPECT_EQ(h.origin.point, 3);
    EXPECT_EQ(h.destination.zone, 2);
    EXPECT_EQ(h.destination.net, 200);
    EXPECT_EQ(h.destination.node, 108);
    EXPECT_EQ(h.destination.point, 7);
    // The kludges move to the control block, each still led by 0x01 and with its CR removed. The
    // text keeps only the plain lines.
    EXPECT_EQ(std::string(control.data(), control.size()),
              "\x01INTL 2:200/108 1:100/5\x01"
              "FMPT 3\x01TOPT 7\x01MSGID: 1:100/5.3 12345678");
    EXPECT_EQ(std::string(text.data(), text.size()), "First line\rSecond line\r");

    auto echoArea = openMsgArea(area("echo").c_str(), AREA_EXISTING);
    ASSERT_TRUE(echoArea);
    message = echoArea->openMessage(OPEN_READ, MESSAGE_NEXT);
    ASSERT_TRUE(message);
    text.assign(message->messageTextLength(), '\0');
    control.assign(message->messageControlLength(), '\0');
    message->readMessage(&h, 0, static_cast<std::uint32_t>(text.size()), text.data(),
                         static_cast<std::uint32_t>(control.size()), control.data());
    EXPECT_STREQ(h.fromName, "Echo Writer");
    EXPECT_STREQ(h.toName, "All");
    EXPECT_STREQ(h.subject, "Echo subject");
    EXPECT_EQ(h.dateWritten.date, ((2024 - 1980) << 9) | (5 << 5) | 6);
    EXPECT_EQ(h.origin.zone, 2);
    // The AREA line is gone and only MSGID reaches the control block. PATH stays in the text after
    // SEEN-BY, as the text check shows.
    EXPECT_EQ(std::string(control.data(), control.size()), "\x01MSGID: 2:200/100 abcdef01");
    EXPECT_EQ(std::string(text.data(), text.size()),
              "Echo body\r--- test\r * Origin: test (2:200/100)\rSEEN-BY: 200/100\r\x01PATH: 200/100\r");
}

TEST_F(CrashmailInterop, CrashmailExportsWhatTheLibraryWrote) {
    MessageHeader h;
    h.attributes = ATTR_LOCAL | ATTR_PRIVATE;
    setField(h.fromName, sizeof h.fromName, "Test Sysop");
    setField(h.toName, sizeof h.toName, "Remote Person");
    setField(h.subject, sizeof h.subject, "Reply subject");
    // The header's points are expected back below as FMPT 7 and TOPT 3, and the zones as an INTL
    // line written destination first.
    h.origin = {2, 200, 108, 7};
    h.destination = {1, 100, 5, 3};
    setField(h.dateText, sizeof h.dateText, "07 May 24  12:00:00");
    std::string control = "\x01MSGID: 2:200/108.7 11223344";
    std::string body = "Reply text\r";
    writeWithLibrary("netmail", h, control, body);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run({"SCAN"}), 0);

    std::vector<PackedMessage> exported = unpack(outboundPacket());
    ASSERT_EQ(exported.size(), 1u) << readFileBytes(root_.file("crashmail.out"));
    const PackedMessage& m = exported[0];
    EXPECT_EQ(m.from, "Test Sysop");
    EXPECT_EQ(m.to, "Remote Person");
    EXPECT_EQ(m.subject, "Reply subject");
    EXPECT_EQ(m.dateText, "07 May 24  12:00:00");
    EXPECT_EQ(m.origNet, 200);
    EXPECT_EQ(m.origNode, 108);
    EXPECT_EQ(m.destNet, 100);
    EXPECT_EQ(m.destNode, 5);
    EXPECT_EQ(m.attributes & ATTR_PRIVATE, ATTR_PRIVATE);
    // Each kludge is expected exactly once, so one present twice fails as surely as one missing.
    EXPECT_EQ(occurrences(m.text, "\x01INTL 1:100/5 2:200/108\r"), 1u);
    EXPECT_EQ(occurrences(m.text,
                          "\x01"
                          "FMPT 7\r"),
              1u);
    EXPECT_EQ(occurrences(m.text, "\x01TOPT 3\r"), 1u);
    EXPECT_EQ(occurrences(m.text, "\x01MSGID: 2:200/108.7 11223344\rReply text\r"), 1u);
    // The log names the destination with its point, showing the point was read from the header.
    EXPECT_NE(readFileBytes(root_.file("crashmail.out")).find("at 1:100/5.3"), std::string::npos);

    // crashmail marked it sent in place; the library reads the changed header.
    auto netmailArea = openMsgArea(area("netmail").c_str(), AREA_EXISTING);
    auto message = netmailArea->openMessage(OPEN_READ, 2);
    ASSERT_TRUE(message);
    MessageHeader back;
    message->readMessage(&back, 0, 0, nullptr, 0, nullptr);
    // The header crashmail rewrote now reads Local, Private and Sent, and the zones and points
    // written by the library survive the rewrite.
    EXPECT_EQ(back.attributes, ATTR_LOCAL | ATTR_PRIVATE | ATTR_SENT);
    EXPECT_EQ(back.destination.zone, 1);
    EXPECT_EQ(back.destination.point, 3);
    EXPECT_EQ(back.origin.point, 7);
}

TEST_F(CrashmailInterop, CrashmailExportsEchomailTheLibraryWrote) {
    MessageHeader h;
    h.attributes = ATTR_LOCAL;
    setField(h.fromName, sizeof h.fromName, "Test Sysop");
    setField(h.toName, sizeof h.toName, "All");
    setField(h.subject, sizeof h.subject, "Echo post");
    h.origin = {2, 200, 108, 0};
    setField(h.dateText, sizeof h.dateText, "08 May 24  09:08:07");
    std::string control = "\x01MSGID: 2:200/108.7 55667788";
    std::string body = "Echo text\r--- \r * Origin: here (2:200/108.7)\r";
    writeWithLibrary("echo", h, control, body);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run({"SCAN"}), 0);
    std::vector<PackedMessage> exported = unpack(outboundPacket());
    ASSERT_EQ(exported.size(), 1u) << readFileBytes(root_.file("crashmail.out"));
    EXPECT_EQ(exported[0].subject, "Echo post");
    // rfind from position 0 matches only at the start, so this checks that the text begins with
    // the AREA line, then the MSGID kludge, then the body.
    EXPECT_EQ(exported[0].text.rfind("AREA:TEST.ECHO\r\x01MSGID: 2:200/108.7 55667788\rEcho text\r", 0), 0u)
        << exported[0].text;
    // No INTL is added to echomail.
    EXPECT_EQ(occurrences(exported[0].text, "INTL"), 0u);

    // crashmail keeps its high-water mark in 1.msg; the library lists it as no
    // message and leaves it as it is while everything else is deleted.
    std::string highWater = readFileBytes(area("echo") + "/1.msg");
    // At least the 190 bytes of a *.MSG header, so the file is whole and the byte comparison at
    // the end can catch any change to it.
    ASSERT_GE(highWater.size(), 190u);
    auto echoArea = openMsgArea(area("echo").c_str(), AREA_EXISTING);
    EXPECT_FALSE(echoArea->openMessage(OPEN_READ, 1));
    EXPECT_FALSE(echoArea->openMessage(OPEN_UPDATE, 1));
    // Deleting number 1 gives -1, while each listed message below deletes with 0.
    EXPECT_EQ(echoArea->deleteMessage(1), -1);
    std::vector<std::uint32_t> listed;
    echoArea->setCurrentMessage(0);
    while (echoArea->openMessage(OPEN_READ, MESSAGE_NEXT)) listed.push_back(echoArea->currentMessage());
    EXPECT_EQ(listed, std::vector<std::uint32_t>{2});
    EXPECT_EQ(echoArea->highestMessage(), 2u);
    for (std::uint32_t number : listed) EXPECT_EQ(echoArea->deleteMessage(number), 0);
    EXPECT_EQ(readFileBytes(area("echo") + "/1.msg"), highWater);
}

}  // namespace
