// The received mark of a Squish message lives twice: in its header (.sqd)
// and as the top bit of its index record's hash (.sqi). Marked with a fault
// at each file call in turn:
// - one failed call (EIO) leaves the two in agreement, marked or not, and
//   the write says whether the mark is there;
// - a kill or a disk that fails from that call on may leave the header
//   marked ahead of the index, never the index marked ahead of the header
//   (a reader that goes by the index bit would pass over an unmarked message).
#include "file_io.h"
#include "msgapi.h"

#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int MESSAGES = 3;
constexpr int MARKED = 2;
constexpr std::size_t INDEX_RECORD = 12;
constexpr std::size_t FRAME_HEADER = 28;
constexpr std::uint32_t HEADER_RECEIVED = 0x4;
constexpr std::uint32_t HASH_RECEIVED = 0x80000000;

struct MarkState {
    bool inHeader = false;
    bool inIndex = false;
};

// The received mark of every message, read from the raw files.
std::vector<MarkState> marksOnDisk(const std::string& base) {
    const std::string data = readFileBytes(base + ".sqd");
    const std::string index = readFileBytes(base + ".sqi");
    std::vector<MarkState> marks;
    for (std::size_t at = 0; at + INDEX_RECORD <= index.size() && marks.size() < MESSAGES; at += INDEX_RECORD) {
        std::uint32_t frame = fieldAt(index, at);
        MarkState mark;
        mark.inIndex = (fieldAt(index, at + 8) & HASH_RECEIVED) != 0;
        mark.inHeader = (fieldAt(data, frame + FRAME_HEADER) & HEADER_RECEIVED) != 0;
        marks.push_back(mark);
    }
    return marks;
}

// Marks message MARKED received; true when the library says it did.
bool markReceived(const std::string& base) {
    auto area = openMessageArea(IString(base), AREA_EXISTING, AREA_FORMAT_SQUISH);
    if (!area) return false;
    auto message = area->openMessage(OPEN_UPDATE, MARKED);
    if (!message) return false;
    MessageHeader header;
    if (message->readMessage(&header, 0, 0, nullptr, 0, nullptr) != 0) return false;
    header.attributes |= ATTR_RECEIVED;
    int written = message->writeMessage(0, &header, nullptr, 0, 0, 0, nullptr);
    int closed = message->closeMessage();
    return written == 0 && closed == 0 && area->closeMessageArea() == 0;
}

class ReceivedMark : public ::testing::TestWithParam<FileFault> {
protected:
    void SetUp() override {
        ApiInfo info;
        startMessageApi(info);
    }

    void makeBase() {
        std::filesystem::remove(base_ + ".sqd");
        std::filesystem::remove(base_ + ".sqi");
        auto area = openMessageArea(IString(base_), AREA_CREATE, AREA_FORMAT_SQUISH);
        ASSERT_TRUE(area);
        for (int i = 1; i <= MESSAGES; ++i)
            ASSERT_EQ(addMessage(*area, makeHeader("From", "To " + std::to_string(i), "Subject"), "", "Text\r"), 0);
        ASSERT_EQ(area->closeMessageArea(), 0);
    }

    // Marks with the fault at `call`; whether the fault fired, and whether
    // the library reported the mark written.
    bool markWithFault(std::uint64_t call, bool& reported) {
        if (GetParam() != FileFault::KILL) {
            setFileFault(GetParam(), call);
            reported = markReceived(base_);
            bool fired = fileFaultFired();
            setFileFault(FileFault::NONE, 0);
            return fired;
        }
        pid_t child = fork();
        if (child == 0) {
            setFileFault(FileFault::KILL, call);
            _exit(markReceived(base_) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        reported = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    TempDir dir_;
    std::string base_ = dir_.file("area");
};

TEST_P(ReceivedMark, HeaderAndIndexAgreeAfterAFaultAtEachCall) {
    std::uint64_t call = 1;
    for (;; ++call) {
        makeBase();
        bool reported = false;
        bool fired = markWithFault(call, reported);
        std::vector<MarkState> marks = marksOnDisk(base_);
        ASSERT_EQ(marks.size(), std::size_t(MESSAGES)) << "fault at call " << call;
        for (int i = 1; i <= MESSAGES; ++i) {
            const MarkState& mark = marks[i - 1];
            std::string where = "fault at call " + std::to_string(call) + ", message " + std::to_string(i);
            if (i != MARKED) {
                EXPECT_FALSE(mark.inHeader || mark.inIndex) << where << ": marked, yet not the one marked";
                continue;
            }
            EXPECT_TRUE(mark.inHeader || !mark.inIndex) << where << ": the index is marked, the header not";
            if (reported) {
                EXPECT_TRUE(mark.inHeader && mark.inIndex) << where << ": reported marked, yet not on disk";
            }
            if (GetParam() == FileFault::IO_ERROR) {
                EXPECT_EQ(mark.inHeader, mark.inIndex) << where << ": header and index disagree";
            }
        }
        if (HasFailure() || !fired) break;
    }
    EXPECT_GT(call, 2u) << "the mark made fewer than two file calls";
}

std::string faultName(FileFault fault) {
    return fault == FileFault::IO_ERROR   ? "OneFailedCall"
           : fault == FileFault::NO_SPACE ? "FailingFromThatCallOn"
                                          : "Killed";
}

INSTANTIATE_TEST_SUITE_P(EveryFault, ReceivedMark,
                         ::testing::Values(FileFault::IO_ERROR, FileFault::NO_SPACE, FileFault::KILL),
                         [](const ::testing::TestParamInfo<FileFault>& info) { return faultName(info.param); });

}  // namespace

void PrintTo(FileFault fault, std::ostream* out) { *out << faultName(fault); }
