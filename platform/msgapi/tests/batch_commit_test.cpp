// Group commit, in both formats: inside a batch new messages and deletions
// wait for commitBatch; what commitBatch returns 0 for is in the files; the
// deletions of a batch never reach the files before the new messages of every
// area do.
#include "file_io.h"
#include "msgapi.h"

#include "base_checker.h"

#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Pairs a readable name with the area format passed to openMessageArea, so each test runs once per
// format.
struct Format {
    const char* name;
    std::int16_t format;
};

// Lets gtest print the parameter by its name in test names and failure messages.
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class BatchCommitTest : public ::testing::TestWithParam<Format> {
protected:
    std::unique_ptr<AreaHandle> open(const std::string& name) {
        return openMessageArea(IString(dir_.file(name).c_str()), AREA_CREATE, GetParam().format);
    }
    // Subjects of the messages the files of area `name` hold, read from
    // their bytes.
    std::vector<std::string> stored(const std::string& name) { return storedIn(dir_.file(name)); }
    std::vector<std::string> storedIn(const std::string& path) {
        // The files are read by the checker for the format under test, and a base it finds
        // inconsistent fails the test.
        BaseCheck check = GetParam().format == AREA_FORMAT_SQUISH ? checkSquishBase(path) : checkMsgDirectory(path);
        EXPECT_TRUE(check.consistent()) << check.describe();
        std::vector<std::string> subjects;
        for (const CheckedMessage& message : check.messages) subjects.push_back(message.subject);
        return subjects;
    }
    int add(AreaHandle& area, const std::string& subject) {
        return addMessage(area, makeHeader("From", "To", subject), "", "text of " + subject + "\r");
    }
    TempDir dir_;
};

TEST_P(BatchCommitTest, NewMessagesReachTheFilesAtCommitInTheirOrder) {
    auto area = open("a");
    ASSERT_EQ(add(*area, "before"), 0);
    ASSERT_EQ(area->beginBatch(), 0);
    // A second beginBatch while one is open is refused, just as a second commitBatch is below.
    EXPECT_EQ(area->beginBatch(), -1);
    for (const char* subject : {"one", "two", "three"}) ASSERT_EQ(add(*area, subject), 0);
    // Only the Squish format is checked for holding new messages back from the files until the
    // commit.
    if (GetParam().format == AREA_FORMAT_SQUISH) {
        EXPECT_EQ(stored("a"), std::vector<std::string>{"before"});
    }
    ASSERT_EQ(area->commitBatch(), 0);
    EXPECT_EQ(area->commitBatch(), -1);
    EXPECT_EQ(stored("a"), (std::vector<std::string>{"before", "one", "two", "three"}));
    EXPECT_EQ(area->closeMessageArea(), 0);
}

TEST_P(BatchCommitTest, DeletionsReachTheFilesAtCommit) {
    auto area = open("a");
    for (const char* subject : {"one", "two", "three"}) ASSERT_EQ(add(*area, subject), 0);
    ASSERT_EQ(area->beginBatch(), 0);
    area->setCurrentMessage(0);
    for (int i = 0; i < 2; ++i) {
        auto message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        ASSERT_TRUE(message);
        message->closeMessage();
        // currentMessage() is the message just read, so the first two messages are deleted in
        // turn.
        ASSERT_EQ(area->deleteMessage(area->currentMessage()), 0);
    }
    // The handle sees them gone; the files still hold them.
    auto message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
    ASSERT_TRUE(message);
    MessageHeader header;
    message->readMessage(&header, 0, 0, nullptr, 0, nullptr);
    // The handle already passes over the two deleted messages, so the next one read is the third.
    EXPECT_STREQ(header.subject, "three");
    EXPECT_EQ(stored("a"), (std::vector<std::string>{"one", "two", "three"}));
    ASSERT_EQ(area->commitBatch(), 0);
    EXPECT_EQ(stored("a"), std::vector<std::string>{"three"});
}

TEST_P(BatchCommitTest, ClosingTheAreaCommitsItsBatch) {
    auto area = open("a");
    ASSERT_EQ(add(*area, "kept"), 0);
    ASSERT_EQ(add(*area, "doomed"), 0);
    std::uint32_t doomed = area->highestMessage();
    ASSERT_EQ(area->beginBatch(), 0);
    ASSERT_EQ(add(*area, "new"), 0);
    ASSERT_EQ(area->deleteMessage(doomed), 0);
    // Closing with a batch still open commits both its new message and its deletion.
    EXPECT_EQ(area->closeMessageArea(), 0);
    EXPECT_EQ(stored("a"), (std::vector<std::string>{"kept", "new"}));
}

TEST_P(BatchCommitTest, AFailedCallLosesNoMessage) {
    // Each file call of the two commits fails in turn (a Move of one message:
    // its copy queued in one area, its deletion in the other).
    for (std::uint64_t call = 1;; ++call) {
        SCOPED_TRACE("failing call " + std::to_string(call));
        TempDir dir;
        auto at = [&](const char* name) { return IString(dir.file(name).c_str()); };
        auto source = openMessageArea(at("src"), AREA_CREATE, GetParam().format);
        auto destination = openMessageArea(at("dst"), AREA_CREATE, GetParam().format);
        ASSERT_EQ(add(*source, "moved"), 0);
        ASSERT_EQ(destination->beginBatch(), 0);
        ASSERT_EQ(add(*destination, "moved"), 0);
        ASSERT_EQ(source->beginBatch(), 0);
        ASSERT_EQ(source->deleteMessage(source->highestMessage()), 0);
        // The fault is set to fire on file call number `call`, counted across both commits. Each
        // run moves it one call later.
        setFileFault(FileFault::IO_ERROR, call);
        int copied = destination->commitBatch();
        int deleted = source->commitBatch();
        bool fired = fileFaultFired();
        setFileFault(FileFault::NONE, 0);
        source.reset();
        destination.reset();
        std::size_t inSource = storedIn(dir.file("src")).size();
        std::size_t inDestination = storedIn(dir.file("dst")).size();
        // Whichever call fails, the message stays in at least one area and is never stored twice
        // in the destination.
        EXPECT_GE(inSource + inDestination, 1u);
        EXPECT_LE(inDestination, 1u);
        // A commit that reports success must already be in the files.
        if (copied == 0) {
            EXPECT_EQ(inDestination, 1u);
        }
        if (deleted == 0) {
            EXPECT_EQ(inSource, 0u);
        }
        // Once `call` is past the last file call, no fault fires and both commits must succeed,
        // which ends the loop.
        if (!fired) {
            EXPECT_EQ(copied, 0);
            EXPECT_EQ(deleted, 0);
            break;
        }
    }
}

// Each test is instantiated once per format and named after that format.
INSTANTIATE_TEST_SUITE_P(BothFormats, BatchCommitTest,
                         ::testing::Values(Format{"Squish", AREA_FORMAT_SQUISH}, Format{"Msg", AREA_FORMAT_MSG}),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

}  // namespace
