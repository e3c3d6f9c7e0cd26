// The base lock against a peer process that uses it the way other Squish
// tools do: a peer that releases the lock and takes it again at once does not
// starve a writer, and a peer that locks two bases does not deadlock with a
// move between them.
#include "msgapi.h"
#include "squish_lock.h"

#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int MESSAGES = 60;

bool lockByte(int fd, short type) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_len = 1;
    return fcntl(fd, F_SETLKW, &request) == 0;
}

// A peer that locks every one of `paths` in order (waiting for each), lets
// them go and starts again, `rounds` times (0: until killed). It writes a
// byte to `ready` once it holds them all the first time.
pid_t startPeer(const std::vector<std::string>& paths, int rounds, int ready) {
    pid_t child = fork();
    if (child != 0) return child;
    std::vector<int> files;
    for (const std::string& path : paths) files.push_back(::open(path.c_str(), O_RDWR));
    for (int round = 0; rounds == 0 || round < rounds; ++round) {
        for (int fd : files)
            if (!lockByte(fd, F_WRLCK)) _exit(2);
        if (round == 0 && write(ready, "x", 1) != 1) _exit(3);
        usleep(1000);
        for (int fd : files) lockByte(fd, F_UNLCK);
    }
    _exit(0);
}

class SquishLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        wait_ = squishLockWaitSeconds();
        // Long enough for any load on the machine, short enough to end a hang.
        setSquishLockWaitSeconds(30);
        ASSERT_EQ(pipe(ready_), 0);
    }
    void TearDown() override {
        setSquishLockWaitSeconds(wait_);
        close(ready_[0]);
        close(ready_[1]);
    }

    std::string base(const char* name) const { return dir_.file(name); }

    void fill(const std::string& path, int count) {
        auto area = openMessageArea(IString(path), AREA_CREATE, AREA_FORMAT_SQUISH);
        ASSERT_TRUE(area);
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(addMessage(*area, makeHeader("F", "T", std::to_string(i)), "", "text " + std::to_string(i)), 0);
    }

    void waitUntilPeerHolds() {
        char c;
        ASSERT_EQ(read(ready_[0], &c, 1), 1);
    }

    // Moves every message of `from` into `to`; true when every call succeeded.
    bool moveAll(const std::string& from, const std::string& to) {
        auto source = openMessageArea(IString(from), AREA_EXISTING, AREA_FORMAT_SQUISH);
        auto destination = openMessageArea(IString(to), AREA_EXISTING, AREA_FORMAT_SQUISH);
        if (!source || !destination) return false;
        source->setCurrentMessage(0);
        while (source->currentMessage() < source->highestMessage()) {
            ReadBack message;
            if (!readWhole(*source, MESSAGE_NEXT, message) ||
                addMessage(*destination, message.header, message.control, message.text) != 0 ||
                source->deleteMessage(source->currentMessage()) != 0)
                return false;
        }
        return source->closeMessageArea() == 0 && destination->closeMessageArea() == 0;
    }

    std::uint32_t countOf(const std::string& path) {
        auto area = openMessageArea(IString(path), AREA_EXISTING, AREA_FORMAT_SQUISH);
        return area ? area->highestMessage() : 0;
    }

    TempDir dir_;
    int ready_[2] = {-1, -1};
    double wait_ = 0;
};

TEST_F(SquishLockTest, APeerRetakingTheLockAtOnceDoesNotStarveAMove) {
    fill(base("a"), MESSAGES);
    fill(base("b"), 0);
    pid_t peer = startPeer({base("b") + ".sqd"}, 0, ready_[1]);
    waitUntilPeerHolds();
    bool moved = moveAll(base("a"), base("b"));
    kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
    EXPECT_TRUE(moved);
    EXPECT_EQ(countOf(base("a")), 0u);
    EXPECT_EQ(countOf(base("b")), static_cast<std::uint32_t>(MESSAGES));
}

TEST_F(SquishLockTest, APeerLockingBothBasesDoesNotDeadlockAMove) {
    fill(base("a"), MESSAGES);
    fill(base("b"), 0);
    // The peer takes the destination first, then the source.
    pid_t peer = startPeer({base("b") + ".sqd", base("a") + ".sqd"}, 200, ready_[1]);
    waitUntilPeerHolds();
    bool moved = moveAll(base("a"), base("b"));
    int status = 0;
    waitpid(peer, &status, 0);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(countOf(base("a")), 0u);
    EXPECT_EQ(countOf(base("b")), static_cast<std::uint32_t>(MESSAGES));
}

}  // namespace
