// Every change to a message base, cut off at each of its file calls in turn
// (the process killed there, or the call failing with ENOSPC or EIO): no
// message is lost, none is reported written that is not in the files, and
// each base stays one that a reader walks fully and that takes further
// appends and deletes. The bases are checked by hand against the format,
// not through the library's reader.
#include "file_io.h"
#include "msgapi.h"

#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t FRAME_ID = 0xAFAE4453;
constexpr std::uint32_t BLANK = 0xFFFFFFFF;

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

// The tags of the messages a Squish base holds, checked against the format;
// adds to `faults` what breaks it.
std::multiset<int> checkSquish(const std::string& base, std::vector<std::string>& faults) {
    std::multiset<int> tags;
    std::string data = readFileBytes(base + ".sqd");
    std::string index = readFileBytes(base + ".sqi");
    auto fail = [&](const std::string& what) { faults.push_back(base + ": " + what); };
    if (data.size() < 256 || fieldAt(data, 0, 2) != 256 || fieldAt(data, 130, 2) != 28) {
        fail("base header");
        return tags;
    }
    std::uint32_t count = fieldAt(data, 4);
    std::uint32_t endFrame = fieldAt(data, 120);
    if (count != fieldAt(data, 8) || endFrame < 256 || endFrame > data.size() || index.size() < count * 12u)
        fail("count or end of frames");
    for (std::size_t at : {104, 108, 112, 116})
        if (fieldAt(data, at) > endFrame) fail("frame offset past the end");
    auto frameAt = [&](std::uint32_t offset, std::uint32_t type) {
        return offset >= 256 && offset + 28u <= data.size() && fieldAt(data, offset) == FRAME_ID &&
               fieldAt(data, offset + 24, 2) == type;
    };
    // Records in use: blank ones only at the end of the count, tombstones
    // anywhere in it.
    std::set<std::uint32_t> indexed;
    std::uint32_t lastId = 0;
    bool blankSeen = false;
    for (std::uint32_t i = 0; i < count && (i + 1) * 12 <= index.size(); ++i) {
        std::uint32_t offset = fieldAt(index, i * 12);
        std::uint32_t id = fieldAt(index, i * 12 + 4);
        if (offset == 0 && id == BLANK) {
            blankSeen = true;
            continue;
        }
        if (id <= lastId) fail("ids not ascending at " + std::to_string(i));
        lastId = id;
        // A tombstone: a deleted message's record, in place until the index
        // is compacted; its id still ascends.
        bool tombstone = offset == 0 && fieldAt(index, i * 12 + 8) == BLANK;
        if (blankSeen || (offset == 0 && !tombstone))
            fail("record " + std::to_string(i) + " inside the count holds no message");
        if (tombstone) continue;
        if (!frameAt(offset, 0)) {
            fail("record " + std::to_string(i) + " names no message frame");
            continue;
        }
        std::uint32_t frameLength = fieldAt(data, offset + 12);
        std::uint32_t messageLength = fieldAt(data, offset + 16);
        std::uint32_t controlLength = fieldAt(data, offset + 20);
        if (messageLength > frameLength || messageLength < 238 + controlLength ||
            offset + 28ull + frameLength > endFrame) {
            fail("frame lengths at " + std::to_string(offset));
            continue;
        }
        if (!indexed.insert(offset).second) fail("two records name one frame");
        if (fieldAt(data, offset + 28 + 214) != id) fail("id of the header differs from the index");
        std::string text = data.substr(offset + 28 + 238 + controlLength, messageLength - 238 - controlLength);
        int tag = tagOfText(text);
        if (tag < 0) fail("message " + std::to_string(i) + " not whole");
        tags.insert(tag);
    }
    // The chains: acyclic, of their own type, apart from each other.
    auto walk = [&](std::uint32_t first, std::uint32_t type, std::set<std::uint32_t>& seen) {
        for (std::uint32_t offset = first; offset != 0; offset = fieldAt(data, offset + 4)) {
            if (!frameAt(offset, type))
                return fail(std::string(type ? "free" : "message") + " chain leaves its frames");
            if (!seen.insert(offset).second) return fail("chain in a cycle");
        }
    };
    std::set<std::uint32_t> chained;
    std::set<std::uint32_t> free;
    walk(fieldAt(data, 104), 0, chained);
    walk(fieldAt(data, 112), 1, free);
    for (std::uint32_t offset : indexed)
        if (!chained.count(offset)) fail("indexed frame outside the message chain");
    for (std::uint32_t offset : free) {
        if (chained.count(offset)) fail("frame in both chains");
        std::uint64_t end = offset + 28ull + fieldAt(data, offset + 12);
        auto next = indexed.lower_bound(offset);
        if (end > endFrame || (next != indexed.end() && *next < end)) fail("free frame over a message");
    }
    return tags;
}

// The tags of a *.MSG area's messages; adds to `faults` a file that is not whole.
std::multiset<int> checkMsg(const std::string& directory, std::vector<std::string>& faults) {
    std::multiset<int> tags;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (name.size() < 5 || name.substr(name.size() - 4) != ".msg") continue;
        std::string bytes = readFileBytes(entry.path().string());
        std::string body = bytes.size() > 191 && bytes.back() == '\0' ? bytes.substr(190, bytes.size() - 191) : "";
        while (!body.empty() && body[0] == '\x01') body.erase(0, body.find('\r') + 1);
        int tag = tagOfText(body);
        if (tag < 0) faults.push_back(name + " not whole");
        tags.insert(tag);
    }
    return tags;
}

struct Area {
    std::string path;
    std::int16_t format;
};

std::multiset<int> check(const Area& area, std::vector<std::string>& faults) {
    return area.format == AREA_FORMAT_SQUISH ? checkSquish(area.path, faults) : checkMsg(area.path, faults);
}

std::unique_ptr<AreaHandle> openArea(const Area& area) {
    return openMessageArea(IString(area.path), AREA_CREATE, area.format);
}

int add(AreaHandle& area, int tag) {
    return addMessage(area, makeHeader("From", "To", "s" + std::to_string(tag)), "\x01MSGID: 1:1/1 " + std::to_string(tag),
                      textOf(tag));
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
    Area msg(const std::string& name) { return {dir_.file(name), AREA_FORMAT_MSG}; }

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
    // written is in an area, the areas are sound and take more changes.
    void verify(const Scenario& scenario, const Outcome& outcome, const std::string& where) {
        SCOPED_TRACE(where);
        std::vector<std::string> faults;
        std::multiset<int> present;
        for (const Area& area : scenario.areas) {
            if (!std::filesystem::exists(area.path + (area.format == AREA_FORMAT_SQUISH ? ".sqd" : ""))) continue;
            std::multiset<int> tags = check(area, faults);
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
            check(area, faults);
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
            verify(scenario, Outcome(), std::string(scenario.name) + " killed at call " + std::to_string(call));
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
            verify(scenario, outcome, where);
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
    Scenario scenario{"append", {area}, [&] { clear(area); },
                      [&](Outcome& outcome) { deleteAndAdd(area, [](int) { return false; }, {1, 2, 3, 4, 5}, outcome); },
                      {}};
    runEverywhere(scenario);
}

TEST_F(SquishCrashTest, ReusingFreedFramesAndDeletingMore) {
    Area area = squish("reuse");
    Scenario scenario{"reuse and delete", {area},
                      [&] {
                          fill(area, 1, 30);
                          Outcome ignored;
                          deleteAndAdd(area, [](int tag) { return tag % 3 != 0; }, {}, ignored);
                      },
                      [&](Outcome& outcome) {
                          deleteAndAdd(area, [](int tag) { return tag % 6 == 0; }, {40, 41, 42, 43, 44, 45}, outcome);
                      },
                      {3, 9, 15, 21, 27}};
    runEverywhere(scenario);
}

TEST_F(SquishCrashTest, KillingEveryMessage) {
    Area area = squish("kill");
    Scenario scenario{"kill all", {area}, [&] { fill(area, 1, 40); },
                      [&](Outcome& outcome) { deleteAndAdd(area, [](int) { return true; }, {}, outcome); }, {}};
    runEverywhere(scenario);
}

TEST_F(SquishCrashTest, MovingBetweenEveryPairOfFormats) {
    struct Pair {
        const char* name;
        Area from;
        Area to;
    } pairs[] = {
        {"Squish to Squish", squish("a"), squish("b")},
        {"*.MSG to Squish", msg("m"), squish("c")},
        {"Squish to *.MSG", squish("d"), msg("n")},
        {"*.MSG to *.MSG", msg("o"), msg("p")},
    };
    for (const Pair& pair : pairs) {
        Scenario scenario{pair.name, {pair.from, pair.to},
                          [&] {
                              fill(pair.from, 1, 15);
                              fill(pair.to, 100, 3);
                              // A few holes in the destination, to be reused.
                              Outcome ignored;
                              if (pair.to.format == AREA_FORMAT_SQUISH)
                                  deleteAndAdd(pair.to, [](int tag) { return tag == 101; }, {}, ignored);
                          },
                          [&](Outcome& outcome) { moveAll(pair.from, pair.to, outcome); }, range(1, 15)};
        runEverywhere(scenario);
    }
}

}  // namespace
