/*
 * Checks the byte layout of each configuration record: little-endian numbers and 8-byte addresses,
 * then text lines ended by a line feed, marked text blocks for Forward and Reject jobs, and a kind
 * byte plus member lines for area groups. Bodies are written and read through string streams, and
 * readConfigurationRecord is handed tag bytes to fill the global lists. Several tests switch to
 * the older layout through the global OldFormatLoad.
 */
#include "config_bytes.h"
#include "config_file.h"
#include "config_lists.h"
#include "node_address.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class ConfigFile : public testing::Test {
protected:
    void SetUp() override { createConfiguration(ConfigProgram::Configurator); }
    // OldFormatLoad is global, so a test that sets it must not leave the older layout on for the
    // next test.
    void TearDown() override { OldFormatLoad = 0; }
};

template <class Record>
std::string bodyOf(const Record& record) {
    std::ostringstream out(std::ios::binary);
    record.writeTo(out);
    return out.str();
}

template <class Record>
void readBody(Record& record, const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    record.readFrom(in);
}

// readLine splits at LF only: the CR stays, an embedded NUL stays in the text, a last line without
// LF is still returned, and reading past the end gives an empty text.
TEST_F(ConfigFile, ReadLineKeepsCarriageReturnsAndStopsAtEnd) {
    std::istringstream in(std::string("one\r\n\ntwo\0x\nlast", 16), std::ios::binary);
    EXPECT_EQ(readLine(in), "one\r");
    EXPECT_EQ(readLine(in), "");
    EXPECT_EQ(readLine(in).str(), std::string("two\0x", 5));
    EXPECT_EQ(readLine(in), "last");
    EXPECT_EQ(readLine(in), "");
}

TEST_F(ConfigFile, WriteLineStopsAtNul) {
    std::ostringstream out(std::ios::binary);
    // The text is written only up to its NUL, and an empty text still gives its line feed.
    writeLine(out, IString(std::string("ab\0cd", 5)));
    writeLine(out, "");
    EXPECT_EQ(out.str(), "ab\n\n");
}

TEST_F(ConfigFile, MoveJobBody) {
    MoveJob job;
    job.fromAddress = parseAddress("2:240/5.1");
    job.toAddress = parseAddress("*");
    job.priority = 7;
    job.comment = "c";
    job.source = "[grp]";
    job.fromName = "f";
    job.toName = "t";
    job.subject = "s";
    job.destination = "D";
    // Two addresses, the priority as a 32-bit number and six lines; the "*" address is written as
    // four -1 parts, and reading then writing again gives the same bytes.
    const std::string expected =
        addressBytes(2, 240, 5, 1) + addressBytes(-1, -1, -1, -1) + int32Bytes(7) + "c\n[grp]\nf\nt\ns\nD\n";
    EXPECT_EQ(bodyOf(job), expected);
    MoveJob back;
    readBody(back, expected);
    EXPECT_EQ(bodyOf(back), expected);
}

TEST_F(ConfigFile, CopyJobNumbersInFileOrder) {
    CopyJob job;
    job.setDefaults();
    job.destinationKind = DESTINATION_FILE;
    job.priority = 3;
    job.unreceivedOnly = 0;
    job.setReceived = 5;
    job.destination = "report.txt";
    // The first number behind the addresses is the destination kind, ahead of priority 3,
    // unreceivedOnly 0 and setReceived 5; the defaults give an empty comment and source and "*"
    // for both names and the subject.
    EXPECT_EQ(bodyOf(job), addressBytes(-1, -1, -1, -1) + addressBytes(-1, -1, -1, -1) + int32Bytes(4) + int32Bytes(3) +
                               int32Bytes(0) + int32Bytes(5) + "\n\n*\n*\n*\nreport.txt\n");
}

// In the current layout the direct-forward number sits at byte 24, behind the two 8-byte addresses
// and two 32-bit numbers.
std::string forwardFixedPart(bool withDirectForward) {
    return addressBytes(1, 2, 3, 4) + addressBytes(5, 6, 7, 8) + int32Bytes(1) + int32Bytes(0) +
           (withDirectForward ? int32Bytes(1) : std::string()) + addressBytes(2, 240, 5, 0) + int32Bytes(1) +
           int32Bytes(1) + int32Bytes(0) + int32Bytes(1) + int32Bytes(9) + int32Bytes(1);
}

TEST_F(ConfigFile, ForwardJobBodyAndOlderLayout) {
    // Seven lines, then the text block with its CR inside, closed by the _FWEOT_ line.
    const std::string lines = "c\ns\nf\nt\nsub\nDEST\nBoss\nline1\rline2\n_FWEOT_\n";
    ForwardJob job;
    readBody(job, forwardFixedPart(true) + lines);
    EXPECT_EQ(addressText(job.fromAddress), "1:2/3.4");
    EXPECT_EQ(job.directForward, 1);
    EXPECT_EQ(addressText(job.forwardToAddress), "2:240/5.0");
    EXPECT_EQ(job.killSent, 1);
    EXPECT_EQ(job.crash, 1);
    EXPECT_EQ(job.hold, 0);
    EXPECT_EQ(job.priority, 9);
    EXPECT_EQ(job.textOnTop, 1);
    EXPECT_EQ(job.forwardToName, "Boss");
    EXPECT_EQ(job.appendText, "line1\rline2");
    EXPECT_EQ(bodyOf(job), forwardFixedPart(true) + lines);

    ForwardJob old;
    old.directForward = 3;
    // The older layout has no direct-forward number, so reading sets it to 0 and the later fields
    // still land in their places.
    OldFormatLoad = 1;
    readBody(old, forwardFixedPart(false) + lines);
    EXPECT_EQ(old.directForward, 0);
    EXPECT_EQ(old.priority, 9);
    EXPECT_EQ(old.appendText, "line1\rline2");
    // Writing always uses the current layout: the same bytes as the new job, with the four bytes
    // at offset 24 set to 0.
    EXPECT_EQ(bodyOf(old), bodyOf(job).replace(24, 4, int32Bytes(0)));
}

TEST_F(ConfigFile, RejectJobTextBlock) {
    RejectJob job;
    job.setDefaults();
    job.appendText = "a\r\nb\nc\n";
    const std::string body = bodyOf(job);
    // The fixed part is 40 bytes; the block is the text as stored, one line feed and the _RJEOT_
    // line.
    EXPECT_EQ(body.substr(40), "\n\n*\n*\n*\n\na\r\nb\nc\n\n_RJEOT_\n");
    RejectJob back;
    back.appendText = "old";
    readBody(back, body);
    EXPECT_EQ(back.appendText, "a\rbc");  // LF-only breaks and the final LF are gone
    // The read form is stable: written as text, line feed and marker, it reads back as the same
    // text.
    EXPECT_EQ(bodyOf(back).substr(40), "\n\n*\n*\n*\n\na\rbc\n_RJEOT_\n");
}

struct TextBlockCase {
    const char* written;
    const char* readBack;
};

void PrintTo(const TextBlockCase& c, std::ostream* out) { *out << testing::PrintToString(c.written); }

class TextBlocks : public ConfigFile, public testing::WithParamInterface<TextBlockCase> {};

// Each case is read twice to show that the first read already gives a text that no longer changes.
TEST_P(TextBlocks, ComeBackAsTheFormatAllows) {
    ForwardJob job;
    job.appendText = GetParam().written;
    ForwardJob back;
    readBody(back, bodyOf(job));
    EXPECT_EQ(back.appendText, GetParam().readBack);
    ForwardJob again;
    readBody(again, bodyOf(back));
    EXPECT_EQ(again.appendText, back.appendText);
}

// In the last case a line equal to the marker ends the block early, so everything after it is lost
// from the text.
INSTANTIATE_TEST_SUITE_P(Table, TextBlocks,
                         testing::Values(TextBlockCase{"", ""}, TextBlockCase{"one\r\ntwo\r\n", "one\rtwo\r"},
                                         TextBlockCase{"one\ntwo", "onetwo"}, TextBlockCase{"end\n", "end"},
                                         TextBlockCase{"a\n_FWEOT_\nb", "a"}));

// Reading stops right behind the first marker line, leaving the rest of the written text and the
// real marker in the stream.
TEST_F(ConfigFile, TextMarkerEndsBlockAndRestFollows) {
    ForwardJob job;
    job.appendText = "keep\n_FWEOT_\nrest";
    std::istringstream in(bodyOf(job), std::ios::binary);
    ForwardJob back;
    back.readFrom(in);
    EXPECT_EQ(back.appendText, "keep");
    EXPECT_EQ(readLine(in), "rest");
    EXPECT_EQ(readLine(in), "_FWEOT_");
}

TEST_F(ConfigFile, JobExceptionBody) {
    JobException e;
    e.setDefaults();
    e.toSysop = 1;
    e.fromName = "Joe";
    // Two addresses, fromSysop and toSysop as 32-bit numbers, then the three name and subject
    // lines.
    const std::string expected =
        addressBytes(-1, -1, -1, -1) + addressBytes(-1, -1, -1, -1) + int32Bytes(0) + int32Bytes(1) + "Joe\n*\n*\n";
    EXPECT_EQ(bodyOf(e), expected);
    JobException back;
    readBody(back, expected);
    EXPECT_EQ(back.toSysop, 1);
    EXPECT_EQ(back.fromName, "Joe");
}

TEST_F(ConfigFile, AreaGroupBodyAndOlderLayout) {
    // Name line, one kind byte (3), then member tags up to the exact line EOAL; EOALX and an empty
    // line are members.
    const std::string body = std::string("Echos\n") + '\x03' + "MAIL\nEOALX\n\nEOAL\n";
    AreaGroup* group = appendEndEntry(AreaGroupList);
    readBody(*group, body);
    EXPECT_EQ(group->name, "Echos");
    EXPECT_EQ(group->kind, 3);
    AreaListNode* m = group->memberFirst;
    EXPECT_EQ(m->tag, "MAIL");
    EXPECT_EQ(m->next->tag, "EOALX");
    EXPECT_EQ(m->next->next->tag, "");
    EXPECT_EQ(m->next->next->next, group->memberEnd);
    EXPECT_EQ(bodyOf(*group), body);

    AreaGroup* old = appendEndEntry(AreaGroupList);
    old->kind = 2;
    OldFormatLoad = 1;
    readBody(*old, "Old\nMAIL\nEOAL\n");
    // Without a kind byte the kind becomes 0 and the second line is already a member.
    EXPECT_EQ(old->kind, 0);
    EXPECT_EQ(old->memberFirst->tag, "MAIL");
    EXPECT_EQ(old->memberFirst->next, old->memberEnd);
}

TEST_F(ConfigFile, FixedFieldCutShortKeepsItsOtherBytes) {
    MoveJob job;
    job.fromAddress = FidoAddress{0x1111, 0x2222, 0x3333, 0x4444};
    job.toAddress = FidoAddress{7, 7, 7, 7};
    job.comment = "old";
    // Three bytes cover the zone and the low byte of the net; the fields are read into their
    // existing bytes.
    readBody(job, std::string("\x02\x00\x05", 3));
    EXPECT_EQ(job.fromAddress.zone, 2);
    EXPECT_EQ(job.fromAddress.net, 0x2205);  // low byte read, high byte kept
    EXPECT_EQ(job.fromAddress.node, 0x3333);
    EXPECT_EQ(job.toAddress.zone, 7);
    EXPECT_EQ(job.comment, "");  // lines past the end read as empty texts

    KillJob kill;
    kill.priority = 0x01020304;
    readBody(kill, addressBytes(1, 1, 1, 1) + addressBytes(2, 2, 2, 2) + "\x09");
    // The single byte 09 replaces only the lowest byte of 0x01020304, giving 0x01020309.
    EXPECT_EQ(kill.priority, 0x01020309);
}

TEST_F(ConfigFile, GroupWithoutMarkerRunsToEnd) {
    AreaGroup* group = appendEndEntry(AreaGroupList);
    group->kind = 1;
    readBody(*group, "G\n");
    EXPECT_EQ(group->kind, 1);  // the kind byte is missing
    EXPECT_EQ(group->memberFirst, group->memberEnd);
    AreaGroup* other = appendEndEntry(AreaGroupList);
    // Kind byte 1, then members A and B with no EOAL: the member list runs to the end of the
    // input.
    readBody(*other, std::string("G\n\x01") + "A\nB");
    EXPECT_EQ(other->memberFirst->next->tag, "B");
    EXPECT_EQ(other->memberFirst->next->next, other->memberEnd);
}

TEST_F(ConfigFile, RecordSequenceFillsListsInOrder) {
    std::string bytes = tagByte(TAG_KILL_EXCEPTION);
    JobException early;
    early.setDefaults();
    early.fromName = "early";
    bytes += bodyOf(early);
    for (const char* comment : {"k1", "k2"}) {
        KillJob job;
        job.setDefaults();
        job.comment = comment;
        bytes += tagByte(TAG_KILL_JOB) + bodyOf(job);
    }
    JobException late;
    late.setDefaults();
    late.fromName = "late";
    bytes += tagByte(TAG_KILL_EXCEPTION) + bodyOf(late);
    bytes += tagByte(TAG_LOG_FILE) + "first.log\n" + tagByte(TAG_LOG_FILE) + "second.log\n";

    std::istringstream in(bytes, std::ios::binary);
    for (int tag = in.get(); tag != EOF; tag = in.get()) ASSERT_TRUE(readConfigurationRecord(tag, in));

    KillJob* k1 = KillJobList.first;
    KillJob* k2 = k1->next;
    EXPECT_EQ(k1->comment, "k1");
    EXPECT_EQ(k1->exceptionFirst->fromName, "early");  // came before any Kill job
    EXPECT_EQ(k2->comment, "k2");
    EXPECT_EQ(k2->exceptionFirst->fromName, "late");
    EXPECT_EQ(k2->next, KillJobList.end);
    // The exception read before any Kill job waited in the end entry, which k1 then filled; the
    // one read after k2 went to k2, the current job.
    EXPECT_EQ(KillJobList.current, k2);
    EXPECT_EQ(KillJobList.end->fromName, "*");
    EXPECT_EQ(k2->exceptionEnd->fromName, "*");
    // A later log file record replaces the earlier one.
    EXPECT_EQ(LogFile, "second.log");
}

TEST_F(ConfigFile, LegacyAndUnknownTagsReadNothing) {
    // Unknown tags, the legacy one included, return false without taking a byte and add no record.
    for (int tag : {0, 9, TAG_LEGACY, 23, 255}) {
        std::istringstream in("abc", std::ios::binary);
        EXPECT_FALSE(readConfigurationRecord(tag, in)) << tag;
        EXPECT_EQ(in.tellg(), 0);
    }
    EXPECT_EQ(MoveJobList.first, MoveJobList.end);
}

}  // namespace
