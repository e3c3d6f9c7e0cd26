// SIGINT, SIGTERM and SIGHUP while the real tulmex waits for a lock that
// another process holds for good: the single-instance lock, the lock of its
// Squish source and that of its Squish destination. Each signal ends the run
// while the lock is still held (the wait bound is a day), with exit code
// 128 + its number and the line that says so; an open log gets the stop and
// its end; no message is lost and the log reports only what the bases hold.
#include "base_checker.h"
#include "node_builder.h"
#include "node_fixture.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

enum class Held { Instance, Source, Destination };

struct WaitCase {
    const char* name;
    Held held;
    std::int16_t destinationFormat;
};

const WaitCase WAITS[] = {
    {"single-instance lock", Held::Instance, AREA_FORMAT_SQUISH},
    {"Squish source, *.MSG destination", Held::Source, AREA_FORMAT_MSG},
    {"Squish source, Squish destination", Held::Source, AREA_FORMAT_SQUISH},
    {"Squish destination", Held::Destination, AREA_FORMAT_SQUISH},
};

struct StopCase {
    int signal;
    const char* name;
};

const StopCase STOPS[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

constexpr int MESSAGES = 3;

// A node whose Move job moves "Msg 1" to "Msg 3" from SRC (Squish) to DST.
void makeMoveNode(Node& node, std::int16_t destinationFormat) {
    node.writeSquishCfg("Address 2:240/5\n" + areaLine("SRC", "src", AREA_FORMAT_SQUISH) +
                        areaLine("DST", "dst", destinationFormat));
    std::vector<NodeMessage> messages;
    for (int i = 1; i <= MESSAGES; ++i) {
        NodeMessage message;
        message.header = messageHeader("Sender", FidoAddress{2, 240, 7, 0}, "All", FidoAddress{2, 240, 5, 0},
                                       "Msg " + IString::number(i), 0, DateTimeParts{2026, 11, 3, 14, 5, 30});
        message.text = "Text\r";
        messages.push_back(message);
    }
    ASSERT_TRUE(appendMessages(node.file("src"), AREA_FORMAT_SQUISH, messages));
    if (destinationFormat == AREA_FORMAT_MSG) std::filesystem::create_directories(node.file("dst"));
    ASSERT_TRUE(appendMessages(node.file("dst"), destinationFormat, {}));
    MoveJob job = defaultJob<MoveJob>("All", "SRC", 5);
    job.destination = "DST";
    node.writeConfig(node.config().record(TAG_MOVE_JOB, job));
}

// An exclusive flock on `path`, as a running tulmex holds its lock file.
class InstanceLockHolder {
public:
    explicit InstanceLockHolder(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        locked_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~InstanceLockHolder() {
        if (fd_ >= 0) close(fd_);
    }
    InstanceLockHolder(const InstanceLockHolder&) = delete;
    InstanceLockHolder& operator=(const InstanceLockHolder&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

std::vector<std::string> subjects(const BaseCheck& base) {
    std::vector<std::string> all;
    for (const CheckedMessage& message : base.messages) all.push_back(message.subject);
    return all;
}

}  // namespace

TEST(StoppedWaits, AStopSignalEndsEveryLockWait) {
    for (const WaitCase& wait : WAITS) {
        for (const StopCase& stop : STOPS) {
            SCOPED_TRACE(std::string(wait.name) + ", " + stop.name);
            Node node;
            makeMoveNode(node, wait.destinationFormat);
            const std::string lockFile = wait.held == Held::Instance ? node.file("SEM32_TULMEX.lock")
                                         : wait.held == Held::Source ? node.file("src.sqd")
                                                                     : node.file("dst.sqd");
            std::optional<InstanceLockHolder> instance;
            std::optional<SquishLockHolder> base;
            if (wait.held == Held::Instance)
                ASSERT_TRUE(instance.emplace(lockFile).locked());
            else
                ASSERT_TRUE(base.emplace(lockFile.substr(0, lockFile.size() - 4)).locked());

            RunOptions options;
            options.environment = {{"TULM_LOCK_WAIT_SECONDS", "86400"}};
            options.hangLimitSeconds = 60;
            RunResult run;
            {
                TulmexProcess process(node.path(), {"tulm2.cfg", "-m"}, options);
                const auto end = Clock::now() + std::chrono::seconds(30);
                while (!lockWaitedFor(lockFile) && process.running() && Clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ASSERT_TRUE(lockWaitedFor(lockFile)) << "tulmex never waited for the lock";
                process.signal(stop.signal);
                // Far longer than a tenth of a second, far shorter than the wait's bound.
                const auto stopped = Clock::now() + std::chrono::seconds(30);
                while (process.running() && Clock::now() < stopped)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_FALSE(process.running()) << "the signal did not end the wait";
                process.signal(SIGKILL);
                run = process.wait();
            }
            // The lock is still held here: the signal ended the wait.
            const std::string ended = "Run ended by signal " + std::to_string(stop.signal);
            EXPECT_EQ(run.exitCode, 128 + stop.signal) << run.out;
            EXPECT_NE(run.out.find(ended + "\n"), std::string::npos) << run.out;
            const std::string log = node.log();
            if (wait.held == Held::Instance) {
                EXPECT_NE(run.out.find("Waiting for it's termination ....\n" + ended + "\n"), std::string::npos)
                    << run.out;
                EXPECT_FALSE(std::filesystem::exists(node.file("tulm2.log"))) << log;
            } else {
                EXPECT_NE(log.find("@ !!" + ended + "\n@ End CORVANDER/2 0.95\n\n"), std::string::npos) << log;
            }
            EXPECT_EQ(log.find("Moved Msg"), std::string::npos) << "a move is reported:\n" << log;

            instance.reset();
            base.reset();
            const std::vector<std::string> all{"Msg 1", "Msg 2", "Msg 3"};
            BaseCheck source = checkSquishBase(node.file("src"));
            EXPECT_TRUE(source.consistent()) << source.describe();
            EXPECT_EQ(subjects(source), all) << "a message left the source";
            BaseCheck destination = wait.destinationFormat == AREA_FORMAT_SQUISH ? checkSquishBase(node.file("dst"))
                                                                                 : checkMsgDirectory(node.file("dst"));
            EXPECT_TRUE(destination.consistent()) << destination.describe();
            // Copies committed before the source could change are all or none.
            const std::vector<std::string> copied = subjects(destination);
            EXPECT_TRUE(copied.empty() || copied == all) << copied.size() << " copies";
        }
    }
}
