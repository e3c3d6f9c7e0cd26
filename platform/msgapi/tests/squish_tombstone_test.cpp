// Deletions committed in batches are written as tombstones in place (offset
// 0, the record's own id) and the index is compacted later: when tombstones
// are at least half of it, or when the base is closed. Killed at each file
// call in turn, a Kill of some messages leaves a base that the checker takes
// as sound, that our reader numbers without the tombstones (ids found at
// their numbers), with every kept message once; the next writer compacts the
// tombstones away and a next run completes the Kill.
// Forked children read and write the base as other processes do.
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
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::size_t batch;
    // Messages whose tag leaves this remainder by 3 are killed: one in three
    // (tombstones stay until the close) or two in three (they pass half of
    // the index and are compacted while the Kill runs).
    bool killMost;
    int messages = 40;
    // When not 0, the messages 1..killedRun are killed instead: one run of
    // tombstones, compacted in more than one write when it is long.
    int killedRun = 0;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string subjectOf(int tag) { return "message " + std::to_string(tag); }

int tagOf(const char* subject) { return std::atoi(subject + 8); }

// Index records in use that are tombstones.
int tombstonesIn(const std::string& base) {
    std::string data = readFileBytes(base + ".sqd");
    std::string index = readFileBytes(base + ".sqi");
    int found = 0;
    for (std::uint32_t i = 0; i < fieldAt(data, 4) && (i + 1) * 12 <= index.size(); ++i)
        if (fieldAt(index, i * 12) == 0 && fieldAt(index, i * 12 + 4) != 0xFFFFFFFFu) ++found;
    return found;
}

// The subjects of every message of `area` by number, each message found
// again by its id at its number.
std::vector<std::string> readAll(AreaHandle& area, std::vector<std::string>& faults) {
    std::vector<std::string> read;
    for (std::uint32_t number = 1; number <= area.highestMessage(); ++number) {
        ReadBack message;
        if (!readWhole(area, number, message)) {
            faults.push_back("message " + std::to_string(number) + " does not read");
            continue;
        }
        read.push_back(message.header.subject);
        if (area.messageNumberOfId(message.header.messageId, ID_EXACT) != number)
            faults.push_back("id of message " + std::to_string(number) + " found elsewhere");
    }
    return read;
}

std::vector<std::string> subjectsOf(int first, int last) {
    std::vector<std::string> subjects;
    for (int tag = first; tag <= last; ++tag) subjects.push_back(subjectOf(tag));
    return subjects;
}

class SquishTombstoneTest : public ::testing::TestWithParam<Case> {
protected:
    std::string base() const { return dir_.file("area"); }

    std::unique_ptr<AreaHandle> open() {
        return openMessageArea(IString(base().c_str()), AREA_CREATE, AREA_FORMAT_SQUISH);
    }

    bool killed(int tag) const {
        if (GetParam().killedRun > 0) return tag <= GetParam().killedRun;
        return (tag % 3 == 0) != GetParam().killMost;
    }

    // The base before the Kill: made once, then copied for every run.
    void prepare() {
        const std::string made = dir_.file("made");
        if (!std::filesystem::exists(made + ".sqd")) {
            auto area = openMessageArea(IString(made), AREA_CREATE, AREA_FORMAT_SQUISH);
            ASSERT_TRUE(area);
            ASSERT_EQ(area->beginBatch(), 0);
            for (int tag = 1; tag <= GetParam().messages; ++tag)
                ASSERT_EQ(addMessage(*area, makeHeader("From", "To", subjectOf(tag)), "", "text"), 0);
            ASSERT_EQ(area->commitBatch(), 0);
            ASSERT_EQ(area->closeMessageArea(), 0);
        }
        for (const char* extension : {".sqd", ".sqi"})
            std::filesystem::copy_file(made + extension, base() + extension,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // The Kill, a batch committed every `batch` deletions; 0 when all went well.
    int kill(AreaHandle& area) {
        std::size_t inBatch = 0;
        area.setCurrentMessage(0);
        while (area.currentMessage() < area.highestMessage()) {
            ReadBack message;
            if (!readWhole(area, MESSAGE_NEXT, message)) return 1;
            if (!killed(tagOf(message.header.subject))) continue;
            if (inBatch == 0 && area.beginBatch() != 0) return 1;
            if (area.deleteMessage(area.currentMessage()) != 0) return 1;
            if (++inBatch < GetParam().batch) continue;
            if (area.commitBatch() != 0) return 1;
            inBatch = 0;
        }
        return inBatch > 0 && area.commitBatch() != 0 ? 1 : 0;
    }

    // The subjects of the base's messages as the checker reads its bytes;
    // with `twiceAllowed`, records listed twice (and the count they swell)
    // are not faults.
    std::vector<std::string> checked(std::vector<std::string>& faults, bool twiceAllowed = false) {
        BaseCheck check = checkSquishBase(base());
        auto fromRecordsTwice = [](const std::string& fault) {
            for (const char* kind : {"frame referenced twice", "ids not ascending", "the message chain holds"})
                if (fault.find(kind) != std::string::npos) return true;
            return false;
        };
        for (const std::string& fault : check.faults)
            if (!twiceAllowed || !fromRecordsTwice(fault)) faults.push_back(fault);
        std::vector<std::string> subjects;
        for (const CheckedMessage& message : check.messages) subjects.push_back(message.subject);
        return subjects;
    }

    // A compaction of more records than one write takes (65,536) cut off
    // after its first write may leave kept records listed twice: not lost,
    // and mended by the next writer.
    bool mayListTwice() const { return GetParam().messages > 65536; }

    void verify(const std::string& where, bool& tombstonesSeen) {
        SCOPED_TRACE(where);
        std::vector<std::string> faults;
        tombstonesSeen = tombstonesSeen || tombstonesIn(base()) > 0;
        std::vector<std::string> before = checked(faults, mayListTwice());
        const int messages = GetParam().messages;
        std::vector<int> count(messages + 1, 0);
        std::vector<std::string> once;
        for (const std::string& subject : before)
            if (++count[tagOf(subject.c_str())] == 1) once.push_back(subject);
        for (int tag = 1; tag <= messages; ++tag) {
            if (count[tag] > 1 && !mayListTwice()) faults.push_back(subjectOf(tag) + " twice");
            if (!killed(tag) && count[tag] == 0) faults.push_back("lost " + subjectOf(tag));
        }
        // The next writer mends and compacts the index; it reads what the
        // checker read, each message once.
        auto area = open();
        if (!area) faults.push_back("the next writer cannot open the base");
        if (area && readAll(*area, faults) != once) faults.push_back("our reader sees other messages");
        if (area && area->closeMessageArea() != 0) faults.push_back("the next writer failed");
        if (tombstonesIn(base()) != 0) faults.push_back("tombstones left after the next writer");
        if (checked(faults) != once) faults.push_back("the next writer changed the messages");
        // And a next run completes the Kill.
        area = open();
        if (!area || kill(*area) != 0 || area->closeMessageArea() != 0) faults.push_back("the next run failed");
        std::vector<std::string> after = checked(faults);
        for (const std::string& subject : after)
            if (killed(tagOf(subject.c_str()))) faults.push_back(subject + " left after the next run");
        int kept = 0;
        for (int tag = 1; tag <= messages; ++tag) kept += killed(tag) ? 0 : 1;
        if (static_cast<int>(after.size()) != kept) faults.push_back("not every kept message after the next run");
        if (tombstonesIn(base()) != 0) faults.push_back("tombstones left after a whole run");
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }

    TempDir dir_;
};

TEST_P(SquishTombstoneTest, KilledAtEveryCallLosesNothing) {
#ifdef TULM_SANITIZE
    if (GetParam().messages > 1000) GTEST_SKIP() << "too slow under the sanitizers; run in the normal build";
#endif
    bool tombstonesSeen = false;
    for (std::uint64_t call = 1;; ++call) {
        prepare();
        pid_t child = fork();
        if (child == 0) {
            auto area = open();
            setFileFault(FileFault::KILL, call);
            int result = area ? kill(*area) : 1;
            if (area && area->closeMessageArea() != 0) result = 1;
            _exit(result);
        }
        int status = 0;
        waitpid(child, &status, 0);
        bool wasKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        verify("killed at call " + std::to_string(call), tombstonesSeen);
        if (HasFailure() || !wasKilled) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "at call " << call;
            break;
        }
    }
    // Some kills fell where tombstones were in the index.
    EXPECT_TRUE(tombstonesSeen);
}

// Tombstones of committed batches, read while the handle that wrote them is
// open: by the checker, by that handle and another of the process, by another
// process (which, as the next writer, compacts them), and by the first
// handle again after that change under it.
TEST(SquishTombstones, EveryReaderSkipsThemAndTheViewSurvivesACompactionElsewhere) {
    TempDir dir;
    std::string base = dir.file("area");
    auto open = [&] { return openMessageArea(IString(base.c_str()), AREA_CREATE, AREA_FORMAT_SQUISH); };
    // The other process starts before this one opens the base and waits for
    // a byte: it knows nothing of the base before it reads it.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    if (child == 0) {
        char byte;
        close(go[1]);
        if (read(go[0], &byte, 1) != 1) _exit(2);
        std::vector<std::string> childFaults;
        auto next = open();
        bool ok = next && readAll(*next, childFaults) == subjectsOf(11, 30) && childFaults.empty() &&
                  addMessage(*next, makeHeader("From", "To", subjectOf(31)), "", "text") == 0 &&
                  next->closeMessageArea() == 0;
        _exit(ok ? 0 : 1);
    }
    close(go[0]);
    auto area = open();
    ASSERT_TRUE(area);
    for (int tag = 1; tag <= 30; ++tag)
        ASSERT_EQ(addMessage(*area, makeHeader("From", "To", subjectOf(tag)), "", "text"), 0);
    ASSERT_EQ(area->beginBatch(), 0);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(area->deleteMessage(1), 0);
    ASSERT_EQ(area->commitBatch(), 0);
    EXPECT_EQ(tombstonesIn(base), 10);

    std::vector<std::string> faults;
    BaseCheck check = checkSquishBase(base);
    EXPECT_TRUE(check.consistent()) << check.describe();
    std::vector<std::string> checkedSubjects;
    for (const CheckedMessage& message : check.messages) checkedSubjects.push_back(message.subject);
    EXPECT_EQ(checkedSubjects, subjectsOf(11, 30));
    EXPECT_EQ(readAll(*area, faults), subjectsOf(11, 30));
    auto other = open();
    ASSERT_TRUE(other);
    EXPECT_EQ(readAll(*other, faults), subjectsOf(11, 30));

    EXPECT_EQ(write(go[1], "!", 1), 1);
    close(go[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tombstonesIn(base), 0);
    // The change is seen once the header is read again.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (area->highestMessage() != 21 && std::chrono::steady_clock::now() < deadline) usleep(1000);
    EXPECT_EQ(readAll(*area, faults), subjectsOf(11, 31));
    ASSERT_EQ(area->beginBatch(), 0);
    ASSERT_EQ(area->deleteMessage(1), 0);
    ASSERT_EQ(area->commitBatch(), 0);
    EXPECT_EQ(readAll(*other, faults), subjectsOf(12, 31));
    EXPECT_EQ(area->closeMessageArea(), 0);
    EXPECT_EQ(other->closeMessageArea(), 0);
    EXPECT_EQ(tombstonesIn(base), 0);
    check = checkSquishBase(base);
    EXPECT_TRUE(check.consistent()) << check.describe();
    EXPECT_EQ(check.messages.size(), 20u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// Another process commits a deletion while this one has the base open: its
// tombstone leaves the count as it was, yet this process's numbers leave it out.
TEST(SquishTombstones, TombstonesOfAnotherProcessLeaveThisOnesNumbers) {
    TempDir dir;
    std::string base = dir.file("area");
    auto open = [&] { return openMessageArea(IString(base.c_str()), AREA_CREATE, AREA_FORMAT_SQUISH); };
    int go[2];
    int done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    if (child == 0) {
        char byte;
        close(go[1]);
        close(done[0]);
        if (read(go[0], &byte, 1) != 1) _exit(2);
        auto other = open();
        bool ok = other && other->beginBatch() == 0 && other->deleteMessage(1) == 0 && other->commitBatch() == 0;
        // Told, it waits with the base open (its tombstone not compacted), then closes.
        if (write(done[1], ok ? "y" : "n", 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
        _exit(ok && other->closeMessageArea() == 0 ? 0 : 1);
    }
    close(go[0]);
    close(done[1]);
    auto area = open();
    ASSERT_TRUE(area);
    for (int tag = 1; tag <= 10; ++tag)
        ASSERT_EQ(addMessage(*area, makeHeader("From", "To", subjectOf(tag)), "", "text"), 0);
    // Closed and opened again: this process holds no lock, only its view.
    ASSERT_EQ(area->closeMessageArea(), 0);
    area = open();
    ASSERT_TRUE(area);
    std::vector<std::string> faults;
    EXPECT_EQ(readAll(*area, faults), subjectsOf(1, 10));
    char answer = 0;
    EXPECT_EQ(write(go[1], "!", 1), 1);
    EXPECT_EQ(read(done[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(tombstonesIn(base), 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (area->highestMessage() != 9 && std::chrono::steady_clock::now() < deadline) usleep(1000);
    EXPECT_EQ(readAll(*area, faults), subjectsOf(2, 10));
    EXPECT_EQ(write(go[1], "!", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tombstonesIn(base), 0);
    EXPECT_EQ(area->closeMessageArea(), 0);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    close(go[1]);
    close(done[0]);
}

INSTANTIATE_TEST_SUITE_P(Batches, SquishTombstoneTest,
                         ::testing::Values(Case{"few_by_1", 1, false}, Case{"few_by_4", 4, false},
                                           Case{"few_by_64", 64, false}, Case{"most_by_1", 1, true},
                                           Case{"most_by_5", 5, true},
                                           // One batch of 67,000: a compaction of several writes.
                                           Case{"long_run", 67000, false, 70000, 67000}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Compactions of an index longer than one write (65,536 records): every kept
// message stays, in order, and the index holds them alone.
TEST(SquishTombstones, ACompactionLongerThanOneWriteKeepsEveryMessage) {
    constexpr int COUNT = 70000;
    struct Deletion {
        const char* name;
        int first;  // the tags first..last are deleted
        int last;
    } deletions[] = {
        {"all but the last 4,000: more blanks than one write", 1, 66000},
        {"every message: nothing moves", 1, COUNT},
        {"a run in the middle", 1000, 68000},
    };
    for (const Deletion& deletion : deletions) {
        SCOPED_TRACE(deletion.name);
        TempDir dir;
        std::string base = dir.file("area");
        auto area = openMessageArea(IString(base), AREA_CREATE, AREA_FORMAT_SQUISH);
        ASSERT_TRUE(area);
        ASSERT_EQ(area->beginBatch(), 0);
        for (int tag = 1; tag <= COUNT; ++tag)
            ASSERT_EQ(addMessage(*area, makeHeader("From", "To", subjectOf(tag)), "", "t"), 0);
        ASSERT_EQ(area->commitBatch(), 0);
        ASSERT_EQ(area->beginBatch(), 0);
        for (int tag = deletion.last; tag >= deletion.first; --tag) ASSERT_EQ(area->deleteMessage(tag), 0);
        ASSERT_EQ(area->commitBatch(), 0);
        ASSERT_EQ(area->closeMessageArea(), 0);

        std::vector<std::string> expected = subjectsOf(1, deletion.first - 1);
        std::vector<std::string> after = subjectsOf(deletion.last + 1, COUNT);
        expected.insert(expected.end(), after.begin(), after.end());
        BaseCheck check = checkSquishBase(base);
        EXPECT_TRUE(check.consistent()) << check.describe();
        std::vector<std::string> subjects;
        for (const CheckedMessage& message : check.messages) subjects.push_back(message.subject);
        EXPECT_EQ(subjects, expected);
        EXPECT_EQ(readFileBytes(base + ".sqi").size(), expected.size() * 12);
        area = openMessageArea(IString(base), AREA_EXISTING, AREA_FORMAT_SQUISH);
        ASSERT_TRUE(area);
        std::vector<std::string> faults;
        EXPECT_EQ(readAll(*area, faults), expected);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }
}

}  // namespace
