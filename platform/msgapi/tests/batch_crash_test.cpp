// A Move done in committed batches (each batch's copies committed, then its
// sources' deletions committed), killed at each file call in turn: no
// message is lost, none is in both areas but those of the one batch that was
// cut, neither area holds a message twice, both bases are sound as their
// bytes show, and a next run completes the Move (copying again only those
// in both areas) and takes a new message.
#include "file_io.h"
#include "msgapi.h"

#include "base_checker.h"
#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int MESSAGES = 20;

struct Case {
    const char* name;
    std::int16_t from;
    std::int16_t to;
    std::size_t batch;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string subjectOf(int tag) { return "message " + std::to_string(tag); }

class BatchCrashTest : public ::testing::TestWithParam<Case> {
protected:
    // Each area's base path sits in the test's temporary directory; a Squish base adds .sqd and
    // .sqi to it, while a *.MSG area is a directory of that name.
    std::string source() const { return dir_.file("src"); }
    std::string destination() const { return dir_.file("dst"); }

    // AREA_CREATE makes a missing area, so the destination comes into being on its first open and
    // an existing one is opened as it stands.
    std::unique_ptr<AreaHandle> open(const std::string& path, std::int16_t format) {
        return openMessageArea(IString(path.c_str()), AREA_CREATE, format);
    }

    // Every kill point starts from the same state: 20 messages in the source and no destination.
    // Both the directory form and the .sqd/.sqi form of each path are removed, whichever format
    // the case uses.
    void prepare() {
        for (const std::string& path : {source(), destination()}) {
            std::filesystem::remove_all(path);
            std::filesystem::remove(path + ".sqd");
            std::filesystem::remove(path + ".sqi");
        }
        auto area = open(source(), GetParam().from);
        ASSERT_TRUE(area);
        for (int tag = 1; tag <= MESSAGES; ++tag)
            ASSERT_EQ(addMessage(*area, makeHeader("From", "To", subjectOf(tag)), "", "text " + std::to_string(tag)),
                      0);
    }

    // The Move in batches; exits 0 when every commit succeeded.
    static int moveInBatches(AreaHandle& from, AreaHandle& to, std::size_t batch) {
        // Resetting the current number makes the first MESSAGE_NEXT read the lowest message. Later
        // reads carry on from each message just copied.
        from.setCurrentMessage(0);
        std::vector<std::uint32_t> numbers;
        while (from.currentMessage() < from.highestMessage()) {
            ReadBack message;
            if (!readWhole(from, MESSAGE_NEXT, message)) return 1;
            // A destination batch opens only on the first copy of each batch, because numbers is
            // empty only then.
            if (numbers.empty() && to.beginBatch() != 0) return 1;
            if (addMessage(to, message.header, message.control, message.text) != 0) return 1;
            numbers.push_back(from.currentMessage());
            // A batch is committed when it is full or the last message has been read. With 20
            // messages in batches of 3 that gives six batches of 3 and a last one of 2; in batches
            // of 17, one of 17 and one of 3.
            if (numbers.size() < batch && from.currentMessage() < from.highestMessage()) continue;
            // The copies are committed before any source deletion starts. A kill between the two
            // commits therefore leaves the batch in both areas, never in neither.
            if (to.commitBatch() != 0 || from.beginBatch() != 0) return 1;
            // Deleting from the highest recorded number down means that, where a deletion
            // renumbers later messages, the numbers still to delete have not moved.
            for (auto number = numbers.rbegin(); number != numbers.rend(); ++number)
                if (from.deleteMessage(*number) != 0) return 1;
            if (from.commitBatch() != 0) return 1;
            numbers.clear();
        }
        return 0;
    }

    BaseCheck check(const std::string& path, std::int16_t format) {
        return format == AREA_FORMAT_SQUISH ? checkSquishBase(path) : checkMsgDirectory(path);
    }

    // Counts of each subject in the area at `path`, read from its bytes.
    std::map<std::string, int> subjects(const std::string& path, std::int16_t format,
                                        std::vector<std::string>& faults) {
        std::map<std::string, int> found;
        // An area that does not exist yields no subjects and no fault, since an early kill may
        // leave the destination uncreated. A Squish base counts as present only when its .sqd is
        // there.
        bool exists = std::filesystem::exists(format == AREA_FORMAT_SQUISH ? path + ".sqd" : path);
        if (!exists) return found;
        BaseCheck result = check(path, format);
        // Faults are gathered rather than asserted, so one kill point reports every problem at
        // once.
        if (!result.consistent()) faults.push_back(path + ": " + result.describe());
        for (const CheckedMessage& message : result.messages) ++found[message.subject];
        return found;
    }

    // A Squish base's last message frame links on only to a whole frame in
    // the file: nothing points at bytes that were never written.
    static void checkChainEnd(const std::string& path, std::vector<std::string>& faults) {
        std::string data = readFileBytes(path + ".sqd");
        // A .sqd shorter than 256 bytes is not examined; the checks read fields up to offset 108 +
        // 4 and the frames after it.
        if (data.size() < 256) return;
        // The 32-bit value at offset 108 is taken as the offset of the last frame. A zero, or a
        // frame whose 28-byte header would pass the end of the file, ends the check.
        std::uint32_t last = fieldAt(data, 108);
        if (last == 0 || last + 28u > data.size()) return;
        std::uint32_t next = fieldAt(data, last + 4);
        if (next == 0) return;
        // A fault is any link to a frame whose 28-byte header does not fit, whose first field is
        // not the compared signature, or whose header plus the length at +16 runs past the end.
        // For example, next = 900 with length 200 in a 1000-byte file gives 1128 > 1000. The
        // widening to 64 bits keeps that sum from wrapping.
        if (next + 28u > data.size() || fieldAt(data, next) != 0xAFAE4453u ||
            next + 28u + std::uint64_t(fieldAt(data, next + 16)) > data.size())
            faults.push_back(path + ": the last frame links to " + std::to_string(next) + ", where no whole frame is");
    }

    void verify(const std::string& where) {
        // Each failure carries the kill-point text, so a report names the call that was cut.
        SCOPED_TRACE(where);
        std::vector<std::string> faults;
        for (const auto& [path, format] :
             {std::pair(source(), GetParam().from), std::pair(destination(), GetParam().to)})
            if (format == AREA_FORMAT_SQUISH) checkChainEnd(path, faults);
        std::map<std::string, int> inSource = subjects(source(), GetParam().from, faults);
        std::map<std::string, int> inDestination = subjects(destination(), GetParam().to, faults);
        int inBoth = 0;
        for (int tag = 1; tag <= MESSAGES; ++tag) {
            std::string subject = subjectOf(tag);
            int here = inSource[subject];
            int there = inDestination[subject];
            if (here + there == 0) faults.push_back("lost " + subject);
            if (here > 1 || there > 1) faults.push_back(subject + " twice in one area");
            // A message counts as in both areas only when each area holds exactly one copy; more
            // copies are reported by the line above instead.
            if (here == 1 && there == 1) ++inBoth;
        }
        // Only the batch cut between its two commits may sit in both areas, so more than one
        // batch's worth is a fault.
        if (static_cast<std::size_t>(inBoth) > GetParam().batch)
            faults.push_back(std::to_string(inBoth) + " messages in both areas");
        // The next run finishes the Move and the areas take more changes.
        auto from = open(source(), GetParam().from);
        auto to = open(destination(), GetParam().to);
        // This run is in the test process, which never called setFileFault, so it runs without the
        // kill. It must finish the Move that the child left.
        if (!from || !to || moveInBatches(*from, *to, GetParam().batch) != 0) faults.push_back("next run failed");
        if (to && addMessage(*to, makeHeader("From", "To", "later"), "", "later") != 0)
            faults.push_back("takes no new message");
        // Both areas are closed before their bytes are read again below.
        if (from) from->closeMessageArea();
        if (to) to->closeMessageArea();
        std::map<std::string, int> left = subjects(source(), GetParam().from, faults);
        std::map<std::string, int> moved = subjects(destination(), GetParam().to, faults);
        for (const auto& [subject, count] : left)
            if (count > 0) faults.push_back(subject + " left in the source after the next run");
        // Those in both areas after the kill are copied once more: no others.
        int extra = 0;
        for (int tag = 1; tag <= MESSAGES; ++tag) {
            int count = moved[subjectOf(tag)];
            if (count == 0) faults.push_back(subjectOf(tag) + " not in the destination");
            // A message still in both areas after the kill is copied once more by the next run.
            // Each copy beyond the first counts as extra, and extras may not exceed inBoth.
            extra += std::max(count - 1, 0);
        }
        if (extra > inBoth) faults.push_back(std::to_string(extra) + " copies more than were in both areas");
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }

    TempDir dir_;
};

TEST_P(BatchCrashTest, KilledAtEveryCallLosesNothing) {
    // call counts up from 1 with no bound. The loop ends at the first failure, or at the first
    // call number the child never reaches.
    for (std::uint64_t call = 1;; ++call) {
        prepare();
        // The Move runs in a forked child, so the kill ends only that process and the parent can
        // inspect what the files hold.
        pid_t child = fork();
        if (child == 0) {
            auto from = open(source(), GetParam().from);
            auto to = open(destination(), GetParam().to);
            // Injected after both opens, so the opens are not counted toward call.
            setFileFault(FileFault::KILL, call);
            int result = from && to ? moveInBatches(*from, *to, GetParam().batch) : 1;
            if (from && from->closeMessageArea() != 0) result = 1;
            if (to && to->closeMessageArea() != 0) result = 1;
            // _exit leaves the child without running the parent's test teardown or flushing shared
            // stdio state.
            _exit(result);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Only SIGKILL counts as the injected kill; any other end means call passed the number of
        // file calls the Move makes.
        bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        verify("killed at call " + std::to_string(call));
        // Once the child was not killed, the whole Move and both closes must have exited 0. That
        // run is the last one checked.
        if (HasFailure() || !killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "at call " << call;
            return;
        }
    }
}

// Each case is named after Case::name, the same text PrintTo shows.
INSTANTIATE_TEST_SUITE_P(Batches, BatchCrashTest,
                         ::testing::Values(Case{"Squish_to_Squish_by_1", AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH, 1},
                                           Case{"Squish_to_Squish_by_3", AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH, 3},
                                           Case{"Squish_to_Squish_by_17", AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH, 17},
                                           Case{"Squish_to_Msg_by_3", AREA_FORMAT_SQUISH, AREA_FORMAT_MSG, 3},
                                           Case{"Msg_to_Squish_by_3", AREA_FORMAT_MSG, AREA_FORMAT_SQUISH, 3},
                                           Case{"Msg_to_Squish_by_17", AREA_FORMAT_MSG, AREA_FORMAT_SQUISH, 17},
                                           Case{"Msg_to_Msg_by_3", AREA_FORMAT_MSG, AREA_FORMAT_MSG, 3}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
