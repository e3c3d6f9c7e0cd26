// The real tulmex meets messages as long as the message-base library reads
// (LARGEST_MESSAGE) and longer, in both formats: a longer one is named by
// its number on the console and in the log and left where it is, and the run
// goes on; one at the bound moves whole, within an address space of a small
// multiple of it. A run that runs out of memory all the same still writes the
// reports it committed, the failure line and its end to the log.
#include "base_checker.h"
#include "node_builder.h"
#include "node_fixture.h"
#include "squish_format.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What a modest machine or a ulimit gives a process.
constexpr rlim_t ADDRESS_SPACE = 1ull << 30;
// What a frame of the issue's sparse base claims: 2 GB.
constexpr std::uint32_t CLAIMED_LENGTH = 0x7FFF0000;

enum class Size { Small, AtBound, OverBound, Claims2GB };

struct Stored {
    const char* subject;
    Size size = Size::Small;
};

NodeMessage message(const std::string& subject, std::size_t textLength = 0) {
    NodeMessage stored;
    stored.header = messageHeader("Sender", FidoAddress{2, 240, 7, 0}, "Bob", FidoAddress{2, 240, 5, 0}, subject, 0,
                                  DateTimeParts{2026, 11, 3, 14, 5, 30});
    stored.text = textLength == 0 ? "Text of " + subject + "\r" : std::string(textLength, 'x');
    return stored;
}

std::uint32_t fieldAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

void putField(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string bytesAt(const std::string& path, std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    int fd = open(path.c_str(), O_RDONLY);
    ssize_t got = fd >= 0 ? pread(fd, bytes.data(), length, static_cast<off_t>(offset)) : -1;
    if (fd >= 0) close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

void writeAt(const std::string& path, std::uint64_t offset, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// The last frame of the Squish base at `path` claims CLAIMED_LENGTH bytes,
// which a sparse end of the file holds: a base every reader can open.
void claimTwoGigabytes(const std::string& path) {
    const std::string sqd = path + ".sqd";
    std::string header = bytesAt(sqd, 0, SQUISH_BASE_HEADER_SIZE);
    const std::uint32_t last = fieldAt(header, squish_header_offset::LAST_FRAME);
    std::string frame = bytesAt(sqd, last, SQUISH_FRAME_HEADER_SIZE);
    putField(frame, squish_frame_offset::FRAME_LENGTH, CLAIMED_LENGTH);
    putField(frame, squish_frame_offset::MESSAGE_LENGTH, CLAIMED_LENGTH);
    writeAt(sqd, last, frame);
    const std::uint64_t end = std::uint64_t(last) + SQUISH_FRAME_HEADER_SIZE + CLAIMED_LENGTH;
    putField(header, squish_header_offset::END_FRAME, static_cast<std::uint32_t>(end));
    writeAt(sqd, 0, header);
    fs::resize_file(sqd, end);
}

// Makes the area at `path` with `messages`; a Squish message that claims
// 2 GB must be the last.
void makeArea(const std::string& path, std::int16_t format, const std::vector<Stored>& messages) {
    if (format == AREA_FORMAT_MSG) fs::create_directories(path);
    ASSERT_TRUE(appendMessages(path, format, {})) << path;
    const bool squish = format == AREA_FORMAT_SQUISH;
    for (const Stored& stored : messages) {
        std::size_t textLength = 0;
        if (stored.size == Size::AtBound || stored.size == Size::OverBound)
            textLength = squish ? LARGEST_MESSAGE - MESSAGE_HEADER_SIZE : LARGEST_MESSAGE - 8192;
        if (squish && stored.size == Size::OverBound) ++textLength;
        ASSERT_TRUE(appendMessages(path, format, {message(stored.subject, textLength)})) << path;
        if (squish) {
            if (stored.size == Size::Claims2GB) claimTwoGigabytes(path);
            continue;
        }
        // A *.MSG file gets its size by NULs behind the text (sparse ones beyond the bound).
        std::unique_ptr<AreaHandle> area = openMessageArea(path.c_str(), AREA_EXISTING, format);
        ASSERT_TRUE(area);
        const std::string file = path + "/" + std::to_string(area->highestMessage()) + ".msg";
        if (stored.size == Size::AtBound) fs::resize_file(file, LARGEST_MESSAGE);
        if (stored.size == Size::OverBound) fs::resize_file(file, std::uint64_t(LARGEST_MESSAGE) + 1);
        if (stored.size == Size::Claims2GB) fs::resize_file(file, std::uint64_t(CLAIMED_LENGTH));
    }
}

// Where a message of a source lies, to be found unchanged after the run: a
// *.MSG file's size and first bytes; a Squish message's offset, its frame's
// lengths (not the links to its neighbours, which change with them) and its
// header.
std::string placeOf(const std::string& path, std::int16_t format, std::uint32_t number) {
    if (format == AREA_FORMAT_MSG) {
        const std::string file = path + "/" + std::to_string(number) + ".msg";
        return std::to_string(fs::file_size(file)) + bytesAt(file, 0, 4096);
    }
    const std::uint32_t offset = fieldAt(bytesAt(path + ".sqi", (number - 1) * SQUISH_INDEX_RECORD_SIZE, 4), 0);
    std::string frame = bytesAt(path + ".sqd", offset, SQUISH_FRAME_HEADER_SIZE + MESSAGE_HEADER_SIZE);
    frame.replace(squish_frame_offset::NEXT, 8, 8, '-');
    return std::to_string(offset) + frame;
}

struct Case {
    const char* name;
    std::int16_t source;
    std::int16_t destination;
    std::vector<Stored> messages;
    const char* switchText;          // "-m": a Move of all; "-c": a Copy to Bob through the index
    std::uint32_t tooLarge;          // its number as the source holds it before the run, 0 for none
    std::uint32_t reported;          // the number the run names
    std::vector<std::string> moved;  // the subjects in the destination after the run
};

const Case CASES[] = {
    {"Squish message over the bound between two",
     AREA_FORMAT_SQUISH,
     AREA_FORMAT_MSG,
     {{"One"}, {"Big", Size::OverBound}, {"Two"}},
     "-m",
     2,
     1,  // One's deletion, committed before the line, moved it down
     {"One", "Two"}},
    {"Squish frame claiming 2 GB",
     AREA_FORMAT_SQUISH,
     AREA_FORMAT_SQUISH,
     {{"One"}, {"Huge", Size::Claims2GB}},
     "-m",
     2,
     1,
     {"One"}},
    {"*.MSG file over the bound between two",
     AREA_FORMAT_MSG,
     AREA_FORMAT_SQUISH,
     {{"One"}, {"Big", Size::OverBound}, {"Two"}},
     "-m",
     3,
     3,
     {"One", "Two"}},
    {"*.MSG file of 2 GB", AREA_FORMAT_MSG, AREA_FORMAT_MSG, {{"One"}, {"Huge", Size::Claims2GB}}, "-m", 3, 3, {"One"}},
    {"Squish index shortcut",
     AREA_FORMAT_SQUISH,
     AREA_FORMAT_SQUISH,
     {{"One"}, {"Big", Size::OverBound}, {"Two"}},
     "-c",
     2,
     2,
     {"One", "Two"}},
    {"Squish message at the bound",
     AREA_FORMAT_SQUISH,
     AREA_FORMAT_SQUISH,
     {{"One"}, {"Bound", Size::AtBound}, {"Two"}},
     "-m",
     0,
     0,
     {"One", "Bound", "Two"}},
    {"*.MSG file at the bound",
     AREA_FORMAT_MSG,
     AREA_FORMAT_MSG,
     {{"One"}, {"Bound", Size::AtBound}, {"Two"}},
     "-m",
     0,
     0,
     {"One", "Bound", "Two"}},
};

RunOptions limitedAddressSpace(rlim_t bytes) {
    RunOptions options;
#ifndef TULM_SANITIZE  // the sanitizers reserve far more address space
    options.addressSpaceLimit = bytes;
#else
    (void)bytes;
#endif
    return options;
}

}  // namespace

TEST(LargeMessages, ALongerMessageIsNamedAndLeftAndTheRunGoesOn) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Node node;
        node.writeSquishCfg("Address 2:240/5\n" + areaLine("SRC", "src", c.source) +
                            areaLine("DST", "dst", c.destination));
        makeArea(node.file("src"), c.source, c.messages);
        makeArea(node.file("dst"), c.destination, {});
        if (std::string(c.switchText) == "-m") {
            MoveJob job = defaultJob<MoveJob>("All", "SRC", 5);
            job.destination = "DST";
            node.writeConfig(node.config().record(TAG_MOVE_JOB, job));
        } else {
            CopyJob job = defaultJob<CopyJob>("Bob", "SRC", 5);
            job.toName = "Bob";
            job.destinationKind = DESTINATION_AREA;
            job.destination = "DST";
            node.writeConfig(node.config().record(TAG_COPY_JOB, job));
        }
        const std::string place = c.tooLarge != 0 ? placeOf(node.file("src"), c.source, c.tooLarge) : "";

        RunResult run = node.run({c.switchText}, limitedAddressSpace(ADDRESS_SPACE));
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string log = node.log();
        EXPECT_NE(log.find("@ End CORVANDER/2 0.95\n"), std::string::npos) << log;
        const std::string line = "Msg #" + std::to_string(c.reported) + " too large(Area: SRC)!\n";
        if (c.tooLarge != 0) {
            EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
            EXPECT_NE(log.find("@ " + line), std::string::npos) << log;
            // After the first message's report: its batch was committed first.
            EXPECT_LT(log.find("      S: One"), log.find(line)) << log;
            EXPECT_EQ(placeOf(node.file("src"), c.source, c.reported), place) << "the message was changed";
        } else {
            EXPECT_EQ(run.out.find("too large"), std::string::npos) << run.out;
        }
        EXPECT_EQ(log.find("!!"), std::string::npos) << log;

        BaseCheck destination = c.destination == AREA_FORMAT_SQUISH ? checkSquishBase(node.file("dst"))
                                                                    : checkMsgDirectory(node.file("dst"));
        EXPECT_TRUE(destination.consistent()) << destination.describe();
        std::vector<std::string> moved;
        for (const CheckedMessage& m : destination.messages) {
            moved.push_back(m.subject);
            if (m.subject == "Bound") {
                EXPECT_EQ(m.text.size(), c.source == AREA_FORMAT_SQUISH ? LARGEST_MESSAGE - MESSAGE_HEADER_SIZE
                                                                        : LARGEST_MESSAGE - 8192);
            }
        }
        EXPECT_EQ(moved, c.moved);
        if (std::string(c.switchText) == "-m") {
            // The source keeps the longer message alone, whose header is not read.
            const std::vector<std::string> left =
                c.tooLarge != 0 ? std::vector<std::string>{""} : std::vector<std::string>{};
            EXPECT_EQ(areaSubjects(node.file("src"), c.source), left);
        }
    }
}

#ifndef TULM_SANITIZE  // the sanitizers reserve far more address space than the limit
// A Move runs out of memory at a message at the bound, with room for less
// than two of them: the reports of the batch committed before it, the failure
// line and the end are in the log, and every message is in one of the areas.
TEST(LargeMessages, RunningOutOfMemoryStillEndsTheLog) {
    constexpr rlim_t TOO_LITTLE = 96ull << 20;
    constexpr std::size_t HALF_A_BATCH = 600 * 1024;  // two make the batch full
    for (std::int16_t format : {AREA_FORMAT_SQUISH, AREA_FORMAT_MSG}) {
        SCOPED_TRACE(format == AREA_FORMAT_SQUISH ? "Squish" : "*.MSG");
        Node node;
        node.writeSquishCfg("Address 2:240/5\n" + areaLine("SRC", "src", format) + areaLine("DST", "dst", format));
        makeArea(node.file("dst"), format, {});
        makeArea(node.file("src"), format, {});
        ASSERT_TRUE(
            appendMessages(node.file("src"), format, {message("One", HALF_A_BATCH), message("Two", HALF_A_BATCH)}));
        makeArea(node.file("src"), format, {{"Bound", Size::AtBound}, {"Three"}});
        MoveJob job = defaultJob<MoveJob>("All", "SRC", 5);
        job.destination = "DST";
        node.writeConfig(node.config().record(TAG_MOVE_JOB, job));

        RunOptions options;
        options.addressSpaceLimit = TOO_LITTLE;
        RunResult run = node.run({"-m"}, options);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(run.err, "Operator new failed: no storage is available.\n");
        auto moved = [](const char* subject) {
            return "@ Moved Msg (All)\n" + std::string(20, ' ') + "Source: SRC\n" + std::string(20, ' ') +
                   "   FROM: Sender, 2:240/7.0\n" + std::string(20, ' ') + "     TO: Bob, 2:240/5.0\n" +
                   std::string(20, ' ') + "      S: " + subject + "\n" + std::string(20, ' ') + "Dest: DST\n";
        };
        EXPECT_EQ(node.log(), "@ Begin CORVANDER/2 0.95\n" + moved("One") + moved("Two") +
                                  "@ Operator new failed: no storage is available.\n@ End CORVANDER/2 0.95\n\n");
        EXPECT_EQ(areaSubjects(node.file("dst"), format), (std::vector<std::string>{"One", "Two"}));
        EXPECT_EQ(areaSubjects(node.file("src"), format), (std::vector<std::string>{"Bound", "Three"}));
    }
}
#endif
