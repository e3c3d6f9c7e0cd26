// What the real tulmex shows and what it refuses to repeat: its first lines
// on a terminal before a lock wait ends, the terminal mode after Ctrl+C at
// the key wait, control characters from messages and squish.cfg made
// visible, one lock wait per destination, no copy of a message whose source
// cannot be marked, and no base lock held while the console blocks.
#include "base_checker.h"
#include "node_builder.h"
#include "node_fixture.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// tulmex with a pseudo terminal as its controlling terminal, standard input
// and output.
class TerminalRun {
public:
    TerminalRun(const std::string& directory, const std::vector<std::string>& arguments) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
        std::string slaveName = ptsname(master_);
        // Kept open here, so that the terminal's mode can be read after the run.
        slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        std::vector<std::string> argv{TULMEX_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            int terminal = open(slaveName.c_str(), O_RDWR);
            if (terminal < 0 || chdir(directory.c_str()) != 0) _exit(201);
            dup2(terminal, STDIN_FILENO);
            dup2(terminal, STDOUT_FILENO);
            dup2(terminal, STDERR_FILENO);
            setenv("TULM_LOCK_DIR", directory.c_str(), 1);
            std::vector<char*> pointers;
            for (std::string& argument : argv) pointers.push_back(argument.data());
            pointers.push_back(nullptr);
            execv(TULMEX_PATH, pointers.data());
            _exit(203);
        }
    }
    ~TerminalRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        close(slave_);
    }

    // Reads the terminal until it shows `text`; false when `seconds` pass first.
    bool readUntil(const std::string& text, double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (shown.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[4096];
            ssize_t count = read(master_, buffer, sizeof buffer);
            if (count <= 0) return false;
            shown.append(buffer, static_cast<std::size_t>(count));
        }
        return true;
    }
    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    bool running() { return pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0; }

    // The exit code (128 + signal when killed); -1 when the run did not end
    // within `seconds`.
    int wait(double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            pid_t done = waitpid(pid_, &status_, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                break;
            }
            if (done < 0 || Clock::now() > end) return -1;
            readUntil("\x01never", 0.05);
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    termios mode() const {
        termios value{};
        tcgetattr(slave_, &value);
        return value;
    }

    std::string shown;

private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    int status_ = 0;
};

NodeMessage plainMessage(const std::string& subject, const std::string& toName = "All") {
    NodeMessage message;
    message.header = messageHeader("Sender", FidoAddress{2, 240, 7, 0}, toName, FidoAddress{2, 240, 5, 0}, subject, 0,
                                   DateTimeParts{2026, 11, 3, 14, 5, 30});
    message.text = "Text of " + subject + "\r";
    return message;
}

void makeArea(const std::string& path, std::int16_t format, const std::vector<NodeMessage>& messages) {
    if (format == AREA_FORMAT_MSG) std::filesystem::create_directories(path);
    ASSERT_TRUE(appendMessages(path, format, messages)) << path;
}

BaseCheck checkArea(const std::string& path, std::int16_t format) {
    return format == AREA_FORMAT_SQUISH ? checkSquishBase(path) : checkMsgDirectory(path);
}

// squish.cfg with SRC and DST of the given formats, SRC holding `messages`
// and DST empty.
void makeAreas(Node& node, std::int16_t sourceFormat, std::int16_t destinationFormat,
               const std::vector<NodeMessage>& messages) {
    node.writeSquishCfg("Address 2:240/5\n" + areaLine("SRC", "src", sourceFormat) +
                        areaLine("DST", "dst", destinationFormat));
    makeArea(node.file("src"), sourceFormat, messages);
    makeArea(node.file("dst"), destinationFormat, {});
}

// Messages "Msg 1" to "Msg `count`".
std::vector<NodeMessage> numberedMessages(int count) {
    std::vector<NodeMessage> messages;
    for (int i = 1; i <= count; ++i) messages.push_back(plainMessage("Msg " + std::to_string(i)));
    return messages;
}

}  // namespace

// The program's first lines reach the terminal while it waits for the lock
// of a destination that a peer holds; the run then finishes.
TEST(RunOutputs, TerminalShowsTheFirstLinesBeforeALockWaitEnds) {
    Node node;
    makeAreas(node, AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH, {plainMessage("One"), plainMessage("Two")});
    MoveJob job = defaultJob<MoveJob>("All", "SRC", 5);
    job.destination = "DST";
    node.writeConfig(node.config().record(TAG_MOVE_JOB, job));
    {
        std::optional<SquishLockHolder> lock(std::in_place, node.file("dst"));
        ASSERT_TRUE(lock->locked());
        setenv("TULM_LOCK_WAIT_SECONDS", "60", 1);
        TerminalRun run(node.path(), {"tulm2.cfg", "-m"});
        unsetenv("TULM_LOCK_WAIT_SECONDS");
        ASSERT_TRUE(run.readUntil("Working, please wait ....", 20)) << run.shown;
        EXPECT_NE(run.shown.find("CORVANDER/2 0.95"), std::string::npos);
        EXPECT_TRUE(run.running()) << "the run did not wait for the lock";
        // The peer lets go; the run then moves both messages.
        lock.reset();
        ASSERT_TRUE(run.readUntil("      S: Two", 30)) << run.shown;
        EXPECT_EQ(run.wait(30), 0);
    }
    EXPECT_TRUE(checkSquishBase(node.file("src")).messages.empty());
    EXPECT_EQ(checkSquishBase(node.file("dst")).messages.size(), 2u);
}

// Ctrl+C at the "-w" key wait ends the run with the terminal's mode restored.
TEST(RunOutputs, CtrlCAtTheKeyWaitRestoresTheTerminal) {
    Node node;
    node.writeSquishCfg("Address 2:240/5\n" + areaLine("SRC", "src", AREA_FORMAT_SQUISH));
    makeArea(node.file("src"), AREA_FORMAT_SQUISH, {plainMessage("One")});
    node.writeConfig(node.config());
    TerminalRun run(node.path(), {"tulm2.cfg", "-w"});
    termios before = run.mode();
    ASSERT_TRUE(before.c_lflag & ECHO);
    ASSERT_TRUE(run.readUntil("Press any key", 20)) << run.shown;
    // The key wait has switched echo off before it polls.
    auto end = Clock::now() + std::chrono::seconds(20);
    while ((run.mode().c_lflag & ECHO) && Clock::now() < end) run.readUntil("\x01never", 0.05);
    ASSERT_FALSE(run.mode().c_lflag & ECHO) << "the key wait never began";
    run.type("\x03");
    EXPECT_EQ(run.wait(20), 128 + SIGINT);
    termios after = run.mode();
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON), before.c_lflag & (ECHO | ICANON));
    std::string log = readFileBytes(node.file("tulm2.log"));
    EXPECT_NE(log.find("!!Run ended by signal 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("End CORVANDER/2 0.95\n"), std::string::npos) << log;
}

// A control character in any field of a message, and in an area tag of
// squish.cfg, is shown as ^ and a letter: every log line is one event.
TEST(RunOutputs, ControlCharactersFromMessagesAndSquishCfgAreShownVisibly) {
    const std::string tag = "EC\x1bHO";
    Node node;
    node.writeSquishCfg("Address 2:240/5\n" + areaLine(tag, "src", AREA_FORMAT_SQUISH) +
                        areaLine("DST", "dst", AREA_FORMAT_MSG));
    NodeMessage message = plainMessage("hi\nroot2::0:0:pwned:/root:/bin/sh\nx", "To\rName\x07");
    std::strcpy(message.header.fromName,
                "From\x7f\x01"
                "Me\x0c");
    makeArea(node.file("src"), AREA_FORMAT_SQUISH, {message});
    makeArea(node.file("dst"), AREA_FORMAT_MSG, {});
    MoveJob job = defaultJob<MoveJob>("All", tag, 5);
    job.destination = "DST";
    node.writeConfig(node.config().record(TAG_MOVE_JOB, job));

    RunResult run = node.run({"-m"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::string log = readFileBytes(node.file("tulm2.log"));
    for (const std::string* output : {&run.out, &log}) {
        EXPECT_NE(output->find("      S: hi^Jroot2::0:0:pwned:/root:/bin/sh^Jx\n"), std::string::npos) << *output;
        EXPECT_NE(output->find("     TO: To^MName^G, 2:240/5.0\n"), std::string::npos) << *output;
        EXPECT_NE(output->find("   FROM: From^?^AMe^L, 2:240/7.0\n"), std::string::npos) << *output;
        EXPECT_NE(output->find("Source: EC^[HO\n"), std::string::npos) << *output;
        for (char c : *output)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << "control byte " << int(c);
    }
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.empty() || line.rfind(std::string(20, ' '), 0) == 0 ||
                    std::regex_search(
                        line, std::regex("^[0-3][0-9]\\.[01][0-9]\\.[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] : ")))
            << "a log line that is no event: " << line;
    EXPECT_EQ(checkMsgDirectory(node.file("dst")).messages.size(), 1u);
}

// A Forward into a destination whose lock a peer holds waits once; the
// rest of the job's messages get the error at once.
TEST(RunOutputs, OneLockWaitPerDestination) {
    constexpr int MATCHES = 6;
    constexpr int WAIT_SECONDS = 3;
    Node node;
    makeAreas(node, AREA_FORMAT_MSG, AREA_FORMAT_SQUISH, numberedMessages(MATCHES));
    ForwardJob job = defaultJob<ForwardJob>("Fwd", "SRC", 5);
    job.destination = "DST";
    job.forwardToName = "Peter";
    job.forwardToAddress = FidoAddress{2, 240, 1, 0};
    job.setReceived = 1;
    node.writeConfig(node.config().record(TAG_FORWARD_JOB, job));

    SquishLockHolder lock(node.file("dst"));
    ASSERT_TRUE(lock.locked());
    setenv("TULM_LOCK_WAIT_SECONDS", std::to_string(WAIT_SECONDS).c_str(), 1);
    auto start = Clock::now();
    RunResult run = node.run({"-f"});
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    unsetenv("TULM_LOCK_WAIT_SECONDS");
    EXPECT_EQ(run.exitCode, 0);
    // One wait and a little; a wait per message would take MATCHES times as long.
    EXPECT_LT(seconds, 2.0 * WAIT_SECONDS) << run.out;
    std::string log = readFileBytes(node.file("tulm2.log"));
    std::size_t failures = 0;
    for (std::size_t at = log.find("Can't create message"); at != std::string::npos;
         at = log.find("Can't create message", at + 1))
        ++failures;
    for (std::size_t at = log.find("!!Error while forwarding"); at != std::string::npos;
         at = log.find("!!Error while forwarding", at + 1))
        ++failures;
    EXPECT_GE(failures, static_cast<std::size_t>(MATCHES)) << log;
    EXPECT_EQ(run.out.find("Forwarded Msg ("), std::string::npos) << run.out;
    for (const CheckedMessage& m : checkMsgDirectory(node.file("src")).messages)
        EXPECT_EQ(m.attributes & ATTR_RECEIVED, 0u) << m.subject;
}

namespace {

struct MarkCase {
    const char* name;
    const char* switchText;
    std::int16_t format;
};

// Runs tulmex with a user that may read the source but not change it: as
// root, the user nobody on a node it owns but for the source (root's); as
// another user, the same user with the source's write bits removed.
RunResult runWithoutWriteRights(Node& node, const std::vector<std::string>& switches) {
    RunOptions options;
    if (geteuid() == 0) {
        passwd* nobody = getpwnam("nobody");
        if (!nobody) return RunResult{};
        options.user = nobody->pw_uid;
        options.group = nobody->pw_gid;
        // The build directory may be closed to that user: a copy in the node.
        options.program = node.file("tulmex");
        std::filesystem::copy_file(TULMEX_PATH, options.program, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(node.path(), std::filesystem::perms::all);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(node.path())) {
            if (entry.path().filename().string().rfind("src", 0) == 0) continue;
            if (entry.path().parent_path().filename() == "src") continue;
            chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
        }
        chown(node.path().c_str(), nobody->pw_uid, nobody->pw_gid);
    } else {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(node.path()))
            if (entry.path().string().find("/src") != std::string::npos)
                std::filesystem::permissions(entry.path(),
                                             std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                 std::filesystem::perms::others_write,
                                             std::filesystem::perm_options::remove);
        if (std::filesystem::is_directory(node.file("src")))
            std::filesystem::permissions(node.file("src"), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
    }
    return node.run(switches, options);
}

}  // namespace

// A job that must delete or mark its source writes no copy, forward or
// notice when the source cannot be changed, says so once, and a second run
// does the same: no message is ever copied twice.
TEST(RunOutputs, NoCopyWhenTheSourceCannotBeChanged) {
    const MarkCase cases[] = {
        {"Copy", "-c", AREA_FORMAT_SQUISH}, {"Copy", "-c", AREA_FORMAT_MSG},      {"Forward", "-f", AREA_FORMAT_SQUISH},
        {"Forward", "-f", AREA_FORMAT_MSG}, {"Reject", "-r", AREA_FORMAT_SQUISH}, {"Reject", "-r", AREA_FORMAT_MSG},
        {"Move", "-m", AREA_FORMAT_SQUISH}, {"Move", "-m", AREA_FORMAT_MSG},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + (c.format == AREA_FORMAT_SQUISH ? "Squish" : "*.MSG"));
        Node node;
        makeAreas(node, c.format, AREA_FORMAT_SQUISH, {plainMessage("One"), plainMessage("Two")});
        ConfigFileBuilder config = node.config("Hans Meier");
        std::string name = c.name;
        if (name == "Copy") {
            CopyJob job = defaultJob<CopyJob>("Job", "SRC", 5);
            job.destination = "DST";
            job.setReceived = 1;
            config.record(TAG_COPY_JOB, job);
        } else if (name == "Forward") {
            ForwardJob job = defaultJob<ForwardJob>("Job", "SRC", 5);
            job.destination = "DST";
            job.forwardToName = "Peter";
            job.forwardToAddress = FidoAddress{2, 240, 1, 0};
            job.setReceived = 1;
            config.record(TAG_FORWARD_JOB, job);
        } else if (name == "Reject") {
            RejectJob job = defaultJob<RejectJob>("Job", "SRC", 5);
            job.destination = "DST";
            config.record(TAG_REJECT_JOB, job);
        } else {
            MoveJob job = defaultJob<MoveJob>("Job", "SRC", 5);
            job.destination = "DST";
            config.record(TAG_MOVE_JOB, job);
        }
        node.writeConfig(config);
        for (int runNumber = 1; runNumber <= 2; ++runNumber) {
            SCOPED_TRACE("run " + std::to_string(runNumber));
            std::remove(node.file("tulm2.log").c_str());
            RunResult run = runWithoutWriteRights(node, {c.switchText});
            ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_NE(run.out.find("Can't open area \"SRC\" for writing!\n"), std::string::npos) << run.out;
            std::string log = readFileBytes(node.file("tulm2.log"));
            std::size_t said = log.find("!!Can't open area \"SRC\" for writing\n");
            EXPECT_NE(said, std::string::npos) << log;
            EXPECT_EQ(log.find("!!Can't open area", said + 1), std::string::npos) << "said twice:\n" << log;
            EXPECT_EQ(run.out.find(" Msg ("), std::string::npos) << "a message is reported:\n" << run.out;
            EXPECT_TRUE(checkSquishBase(node.file("dst")).messages.empty()) << "a copy was written";
            EXPECT_EQ(checkArea(node.file("src"), c.format).messages.size(), 2u);
        }
    }
}

// With its console a pipe that nobody reads, tulmex blocks in a console
// write; it holds no base lock then, so a tosser can have both bases.
TEST(RunOutputs, ABlockedConsoleHoldsNoBaseLock) {
    constexpr int COUNT = 2000;  // reports far beyond what a pipe holds
    Node node;
    makeAreas(node, AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH, numberedMessages(COUNT));
    MoveJob job = defaultJob<MoveJob>("All", "SRC", 5);
    job.destination = "DST";
    node.writeConfig(node.config().record(TAG_MOVE_JOB, job));

    TulmexProcess process(node.path(), {"tulm2.cfg", "-m"});
    // Nothing reads the console: once the pipe is full, tulmex blocks in its
    // next console write.
    const int capacity = fcntl(process.outputDescriptor(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    auto end = Clock::now() + std::chrono::seconds(30);
    // The pipe counts as full when it holds more than half its capacity and
    // stays the same for ten looks in a row.
    int waiting = 0;
    for (int same = 0; same < 10 && Clock::now() < end;) {
        int before = waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ioctl(process.outputDescriptor(), FIONREAD, &waiting) != 0) break;
        same = waiting > capacity / 2 && waiting == before ? same + 1 : 0;
    }
    ASSERT_GT(waiting, capacity / 2) << "the console pipe never filled";
    // Both locks must come free within the bound.
    std::optional<SquishLockHolder> source;
    std::optional<SquishLockHolder> destination;
    while (Clock::now() < end && !(source && source->locked() && destination && destination->locked())) {
        source.reset();
        destination.reset();
        source.emplace(node.file("src"));
        destination.emplace(node.file("dst"));
        if (!source->locked() || !destination->locked()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(source->locked() && destination->locked()) << "a base lock was held all along";
    EXPECT_TRUE(process.running()) << "the run ended without blocking on its console";
    source.reset();
    destination.reset();
    RunResult run = process.wait();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(checkSquishBase(node.file("src")).messages.empty());
    EXPECT_EQ(checkSquishBase(node.file("dst")).messages.size(), static_cast<std::size_t>(COUNT));
}
