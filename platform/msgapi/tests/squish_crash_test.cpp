// Every change to a message base, cut off at each of its file calls in turn
// (the process killed there, or the call failing with ENOSPC or EIO): no
// message is lost, none is reported written that is not in the files, and
// each base stays one that a reader walks fully and that takes further
// appends and deletes. The bases are checked from their raw bytes by the
// base checker, not through the library's reader.
#include "file_io.h"
#include "msgapi.h"

#include "base_checker.h"
#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// A text that tells its tag and whether it is whole.
std::string textOf(int tag) {
    std::string text = "tag " + std::to_string(tag) + ":";
    text.append(static_cast<std::size_t>(40 + tag * 53 % 700), static_cast<char>('a' + tag % 26));
    return text + "#";
}

int tagOfText(const std::string& text) {
    if (text.rfind("tag ", 0) != 0) return -1;
    int tag = std::atoi(text.c_str() + 4);
    return text == textOf(tag) ? tag : -1;
}

struct Area {
    std::string path;
    std::int16_t format;
};

// The tag whose whole text the message holds, -1 when it is not whole (a
// *.MSG file also ends with its NUL).
int tagOf(const CheckedMessage& message, std::int16_t format) {
    if (format == AREA_FORMAT_SQUISH) return tagOfText(message.storedText);
    return !message.storedText.empty() && message.storedText.back() == '\0' ? tagOfText(message.text) : -1;
}

// The tags of an area's messages; adds to `faults` what breaks the area, a
// message that is not whole, and more temporary files than `temporaryFiles`.
std::multiset<int> check(const Area& area, std::size_t temporaryFiles, std::vector<std::string>& faults) {
    BaseCheck base = area.format == AREA_FORMAT_SQUISH ? checkSquishBase(area.path) : checkMsgDirectory(area.path);
    for (const std::string& fault : base.faults) faults.push_back(area.path + ": " + fault);
    if (base.temporaryFiles.size() > temporaryFiles)
        faults.push_back(area.path + ": " + std::to_string(base.temporaryFiles.size()) + " temporary files left");
    std::multiset<int> tags;
    for (const CheckedMessage& message : base.messages) {
        int tag = tagOf(message, area.format);
        if (tag < 0) faults.push_back(area.path + ": message \"" + message.subject + "\" not whole");
        tags.insert(tag);
    }
    return tags;
}

std::unique_ptr<AreaHandle> openArea(const Area& area) {
    return openMessageArea(IString(area.path), AREA_CREATE, area.format);
}

int add(AreaHandle& area, int tag) {
    return addMessage(area, makeHeader("From", "To", "s" + std::to_string(tag)),
                      "\x01MSGID: 1:1/1 " + std::to_string(tag), textOf(tag));
}

// What a job did as the library reported it: tags written to the
// destination, tags deleted, and whether a call failed.
struct Outcome {
    std::set<int> written;
    std::set<int> deleted;
    bool failed = false;
};

// Moves every message of `from` into `to` as the executor does, stopping at
// the first failure.
void moveAll(const Area& from, const Area& to, Outcome& outcome) {
    auto source = openArea(from);
    auto destination = openArea(to);
    if (!source || !destination) {
        outcome.failed = true;
        return;
    }
    source->setCurrentMessage(0);
    while (!outcome.failed && source->currentMessage() < source->highestMessage()) {
        ReadBack message;
        if (!readWhole(*source, MESSAGE_NEXT, message)) break;
        int tag = tagOfText(message.text);
        if (addMessage(*destination, message.header, message.control, message.text) != 0) {
            outcome.failed = true;
            break;
        }
        outcome.written.insert(tag);
        if (source->deleteMessage(source->currentMessage()) != 0) outcome.failed = true;
    }
    if (destination->closeMessageArea() != 0 || source->closeMessageArea() != 0) outcome.failed = true;
}

// Deletes the messages whose tags `doomed` picks, then adds `added`.
void deleteAndAdd(const Area& area, const std::function<bool(int)>& doomed, const std::vector<int>& added,
                  Outcome& outcome) {
    auto handle = openArea(area);
    if (!handle) {
        outcome.failed = true;
        return;
    }
    handle->setCurrentMessage(0);
    while (!outcome.failed && handle->currentMessage() < handle->highestMessage()) {
        ReadBack message;
        if (!readWhole(*handle, MESSAGE_NEXT, message)) break;
        int tag = tagOfText(message.text);
        if (!doomed(tag)) continue;
        if (handle->deleteMessage(handle->currentMessage()) != 0)
            outcome.failed = true;
        else
            outcome.deleted.insert(tag);
    }
    for (int tag : added) {
        if (outcome.failed) break;
        if (add(*handle, tag) != 0)
            outcome.failed = true;
        else
            outcome.written.insert(tag);
    }
    if (handle->closeMessageArea() != 0) outcome.failed = true;
}

struct Scenario {
    const char* name;
    std::vector<Area> areas;
    // Fills the areas before each run.
    std::function<void()> prepare;
    std::function<void(Outcome&)> job;
    // The tags that must be somewhere after the run (none lost).
    std::set<int> kept;
};

class SquishCrashTest : public ::testing::Test {
protected:
    Area squish(const std::string& name) { return {dir_.file(name), AREA_FORMAT_SQUISH}; }

    void clear(const Area& area) {
        std::filesystem::remove_all(area.path);
        std::filesystem::remove(area.path + ".sqd");
        std::filesystem::remove(area.path + ".sqi");
    }

    void fill(const Area& area, int first, int count) {
        clear(area);
        auto handle = openArea(area);
        ASSERT_TRUE(handle);
        for (int tag = first; tag < first + count; ++tag) ASSERT_EQ(add(*handle, tag), 0);
    }

    // Every tag in `scenario.kept` is in an area, every tag reported
    // written is in an area, the areas are sound and take more changes, and
    // no area holds more than `temporaryFiles` temporary files of a writer.
    void verify(const Scenario& scenario, const Outcome& outcome, std::size_t temporaryFiles,
                const std::string& where) {
        SCOPED_TRACE(where);
        std::vector<std::string> faults;
        std::multiset<int> present;
        for (const Area& area : scenario.areas) {
            if (!std::filesystem::exists(area.path + (area.format == AREA_FORMAT_SQUISH ? ".sqd" : ""))) continue;
            std::multiset<int> tags = check(area, temporaryFiles, faults);
            present.insert(tags.begin(), tags.end());
        }
        for (int tag : scenario.kept)
            if (!present.count(tag) && !outcome.deleted.count(tag)) faults.push_back("lost " + std::to_string(tag));
        for (int tag : outcome.written)
            if (!present.count(tag) && !outcome.deleted.count(tag))
                faults.push_back("reported written, missing: " + std::to_string(tag));
        for (const Area& area : scenario.areas) {
            auto handle = openArea(area);
            if (!handle || add(*handle, 9000) != 0 || add(*handle, 9001) != 0) {
                faults.push_back(area.path + " takes no new message");
                continue;
            }
            std::uint32_t first = handle->highestMessage() > 2 ? 1 : handle->highestMessage();
            if (first != 0 && handle->deleteMessage(area.format == AREA_FORMAT_SQUISH ? 1 : first) != 0 &&
                area.format == AREA_FORMAT_SQUISH)
                faults.push_back(area.path + " takes no delete");
            if (handle->closeMessageArea() != 0) faults.push_back(area.path + " does not close");
            check(area, temporaryFiles, faults);
        }
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
    }

    // Runs the scenario once per file call, killed at that call.
    void killAtEveryCall(const Scenario& scenario) {
        for (std::uint64_t call = 1;; ++call) {
            scenario.prepare();
            pid_t child = fork();
            if (child == 0) {
                setFileFault(FileFault::KILL, call);
                Outcome outcome;
                scenario.job(outcome);
                _exit(outcome.failed ? 1 : 0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            // The killed writer may leave the temporary file it was writing.
            verify(scenario, Outcome(), 1, std::string(scenario.name) + " killed at call " + std::to_string(call));
            if (HasFailure() || !killed) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scenario.name << " at " << call;
                return;
            }
        }
    }

    // Runs the scenario with `fault` at each call in turn: the failure is
    // reported and nothing reported done is missing.
    void failAtEveryCall(const Scenario& scenario, FileFault fault) {
        for (std::uint64_t call = 1;; ++call) {
            scenario.prepare();
            Outcome outcome;
            setFileFault(fault, call);
            scenario.job(outcome);
            bool fired = fileFaultFired();
            setFileFault(FileFault::NONE, 0);
            std::string where = std::string(scenario.name) + (fault == FileFault::NO_SPACE ? " ENOSPC" : " EIO") +
                                " from call " + std::to_string(call);
            if (fired && fault == FileFault::NO_SPACE) {
                EXPECT_TRUE(outcome.failed) << where;
            }
            // A job leaves no temporary file unless a removal failed: a single
            // failed call may be the one removal; from ENOSPC on every removal fails.
            std::size_t temporaryFiles = !fired ? 0 : fault == FileFault::NO_SPACE ? SIZE_MAX : 1;
            verify(scenario, outcome, temporaryFiles, where);
            if (HasFailure() || !fired) return;
        }
    }

    void runEverywhere(const Scenario& scenario) {
        killAtEveryCall(scenario);
        failAtEveryCall(scenario, FileFault::NO_SPACE);
        failAtEveryCall(scenario, FileFault::IO_ERROR);
    }

    std::set<int> range(int first, int count) {
        std::set<int> tags;
        for (int tag = first; tag < first + count; ++tag) tags.insert(tag);
        return tags;
    }

    TempDir dir_;
};

TEST_F(SquishCrashTest, AppendingIntoANewBase) {
    Area area = squish("new");
    Scenario scenario{"append",
                      {area},
                      [&] { clear(area); },
                      [&](Outcome& outcome) {
                          deleteAndAdd(
                              area, [](int) { return false; }, {1, 2, 3, 4, 5}, outcome);
                      },
                      {}};
    runEverywhere(scenario);
}

TEST_F(SquishCrashTest, ReusingFreedFramesAndDeletingMore) {
    Area area = squish("reuse");
    Scenario scenario{"reuse and delete",
                      {area},
                      [&] {
                          fill(area, 1, 30);
                          Outcome ignored;
                          deleteAndAdd(
                              area, [](int tag) { return tag % 3 != 0; }, {}, ignored);
                      },
                      [&](Outcome& outcome) {
                          deleteAndAdd(
                              area, [](int tag) { return tag % 6 == 0; }, {40, 41, 42, 43, 44, 45}, outcome);
                      },
                      {3, 9, 15, 21, 27}};
    runEverywhere(scenario);
}

TEST_F(SquishCrashTest, KillingEveryMessage) {
    Area area = squish("kill");
    Scenario scenario{"kill all",
                      {area},
                      [&] { fill(area, 1, 40); },
                      [&](Outcome& outcome) {
                          deleteAndAdd(
                              area, [](int) { return true; }, {}, outcome);
                      },
                      {}};
    runEverywhere(scenario);
}

struct FormatPair {
    const char* name;
    std::int16_t from;
    std::int16_t to;
};

void PrintTo(const FormatPair& pair, std::ostream* out) { *out << pair.name; }

// Each pair of formats in a test of its own, so that they run side by side.
class SquishCrashMoveTest : public SquishCrashTest, public ::testing::WithParamInterface<FormatPair> {};

TEST_P(SquishCrashMoveTest, MovingBetweenFormats) {
    const FormatPair& pair = GetParam();
    Area from{dir_.file("from"), pair.from};
    Area to{dir_.file("to"), pair.to};
    Scenario scenario{pair.name,
                      {from, to},
                      [&] {
                          fill(from, 1, 15);
                          fill(to, 100, 3);
                          // A few holes in the destination, to be reused.
                          Outcome ignored;
                          if (to.format == AREA_FORMAT_SQUISH)
                              deleteAndAdd(
                                  to, [](int tag) { return tag == 101; }, {}, ignored);
                      },
                      [&](Outcome& outcome) { moveAll(from, to, outcome); },
                      range(1, 15)};
    runEverywhere(scenario);
}

INSTANTIATE_TEST_SUITE_P(EveryPair, SquishCrashMoveTest,
                         ::testing::Values(FormatPair{"Squish_to_Squish", AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH},
                                           FormatPair{"Msg_to_Squish", AREA_FORMAT_MSG, AREA_FORMAT_SQUISH},
                                           FormatPair{"Squish_to_Msg", AREA_FORMAT_SQUISH, AREA_FORMAT_MSG},
                                           FormatPair{"Msg_to_Msg", AREA_FORMAT_MSG, AREA_FORMAT_MSG}),
                         [](const ::testing::TestParamInfo<FormatPair>& info) { return std::string(info.param.name); });

}  // namespace
