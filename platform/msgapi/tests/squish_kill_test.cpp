// A child process moves messages between two Squish bases, adds and marks
// messages, and is killed with SIGKILL at a random one of its file calls.
// Afterwards both bases must open and be consistent in their raw bytes, every
// message in them must be whole, and no message that was being moved may be
// missing from both.
#include "file_io.h"
#include "msgapi.h"

#include "base_checker.h"
#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

namespace {

constexpr int MOVED_MESSAGES = 60;

std::string textOf(int tag) {
    return "tag " + std::to_string(tag) + "\r" + std::string(static_cast<std::size_t>(tag * 37 % 1500), 'a' + tag % 26);
}

std::string controlOf(int tag) { return "\x01MSGID: 1:1/1 " + std::to_string(tag); }

int add(AreaHandle& area, int tag) {
    return addMessage(area, makeHeader("From", "To", std::to_string(tag)), controlOf(tag), textOf(tag));
}

// Moves every message of `from` into `to`, as a scan with deletes does.
void moveAll(AreaHandle& from, AreaHandle& to) {
    from.setCurrentMessage(0);
    while (from.currentMessage() < from.highestMessage()) {
        ReadBack message;
        if (!readWhole(from, MESSAGE_NEXT, message)) return;
        if (addMessage(to, message.header, message.control, message.text) != 0) return;
        from.deleteMessage(from.currentMessage());
    }
}

[[noreturn]] void runChild(const std::string& first, const std::string& second, unsigned seed) {
    std::mt19937 random(seed);
    int nextTag = 100000 + static_cast<int>(seed % 1000) * 1000;
    for (int round = 0; round < 1000; ++round) {
        auto a = openMessageArea(IString(first), AREA_CREATE, AREA_FORMAT_SQUISH);
        auto b = openMessageArea(IString(second), AREA_CREATE, AREA_FORMAT_SQUISH);
        if (!a || !b) _exit(2);
        switch (random() % 4) {
        case 0: moveAll(*a, *b); break;
        case 1: moveAll(*b, *a); break;
        case 2:
            for (int i = 0; i < 20 && a->highestMessage() < 200; ++i) add(*a, nextTag++);
            break;
        default:
            if (a->highestMessage() > MOVED_MESSAGES) {
                // Added messages (never the moved ones) may go again.
                ReadBack message;
                std::uint32_t number = a->highestMessage();
                if (readWhole(*a, number, message) && std::atoi(message.header.subject) >= 100000)
                    a->deleteMessage(number);
            }
            if (auto message = b->openMessage(OPEN_UPDATE, 1)) {
                MessageHeader header;
                if (message->readMessage(&header, 0, 0, nullptr, 0, nullptr) == 0) {
                    header.attributes ^= ATTR_RECEIVED;
                    message->writeMessage(0, &header, nullptr, 0, 0, 0, nullptr);
                }
            }
            break;
        }
    }
    _exit(0);
}

// Reads every message of the base; false when the base does not open. Adds
// the tags found to `tags`; counts messages that are not whole.
bool collect(const std::string& path, std::multiset<int>& tags, int& broken) {
    auto area = openMessageArea(IString(path), AREA_EXISTING, AREA_FORMAT_SQUISH);
    if (!area) return false;
    area->setCurrentMessage(0);
    while (area->currentMessage() < area->highestMessage()) {
        ReadBack message;
        if (!readWhole(*area, MESSAGE_NEXT, message)) break;
        int tag = std::atoi(message.header.subject);
        if (message.text != textOf(tag) || message.control != controlOf(tag)) ++broken;
        tags.insert(tag);
    }
    return true;
}

TEST(SquishKillTest, EveryMessageIsWholeOrAbsentAndNoMovedMessageIsLost) {
    TempDir dir;
    std::string first = dir.file("first");
    std::string second = dir.file("second");
    {
        auto a = openMessageArea(IString(first), AREA_CREATE, AREA_FORMAT_SQUISH);
        ASSERT_TRUE(a);
        for (int tag = 1; tag <= MOVED_MESSAGES; ++tag) ASSERT_EQ(add(*a, tag), 0);
    }
    std::mt19937 random(20261216);
    for (unsigned round = 0; round < 20; ++round) {
        // Killed at a file call of its own, picked at random.
        std::uint64_t call = 1 + random() % 3000;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setFileFault(FileFault::KILL, call);
            runChild(first, second, round);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself in round " << round;

        std::multiset<int> tags;
        int broken = 0;
        for (const std::string& path : {first, second}) {
            ASSERT_TRUE(collect(path, tags, broken)) << "round " << round;
            BaseCheck raw = checkSquishBase(path);
            EXPECT_TRUE(raw.consistent()) << "round " << round << "\n" << raw.describe();
        }
        EXPECT_EQ(broken, 0) << "round " << round;
        for (int tag = 1; tag <= MOVED_MESSAGES; ++tag) ASSERT_GE(tags.count(tag), 1u) << "round " << round;
    }
}

}  // namespace
