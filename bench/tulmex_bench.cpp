// End-to-end figures of tulmex on a node with one large Squish area: a
// test-mode Kill of every message (with and without its log, and matching
// none: the scan alone), a Copy through the index shortcut and a
// Move of every message into a second area, each timed as a whole run of the
// program (console and log going to files) and divided by the time to read
// the area's files once. It only prints.
//
//   tulmex_bench            100,000 messages
//   tulmex_bench --million  100,000 and then 1,000,000 messages
#include "node_builder.h"
#include "scan_headers.h"
#include "temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t BOB_EVERY = 100;  // one message in BOB_EVERY is to Bob
constexpr std::size_t APPEND_BATCH = 10000;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<NodeMessage> batch(std::size_t first, std::size_t count) {
    std::vector<NodeMessage> messages;
    std::string text;
    for (int line = 0; text.size() < 1000; ++line)
        text += "This is line " + std::to_string(line) + " of a plain test message.\r";
    text.resize(1000);
    for (std::size_t i = first; i < first + count; ++i) {
        NodeMessage message;
        const char* to = i % BOB_EVERY == 0 ? "Bob" : "All";
        message.header = messageHeader("Sender " + IString::number(static_cast<long long>(i % 50)), {2, 240, 10, 0}, to,
                                       {2, 240, 5, 0}, "Subject " + IString::number(static_cast<long long>(i)), 0,
                                       DateTimeParts{2026, 12, 1 + static_cast<int>(i % 28), 12, 0, 0});
        message.control = "\x01MSGID: 2:240/10 " + std::to_string(0x10000000 + i) + "\x01PID: bench";
        message.text = text;
        messages.push_back(std::move(message));
    }
    return messages;
}

bool fillArea(const std::string& path, std::size_t count) {
    for (std::size_t first = 0; first < count; first += APPEND_BATCH)
        if (!appendMessages(path, AREA_FORMAT_SQUISH, batch(first, std::min(APPEND_BATCH, count - first))))
            return false;
    return true;
}

double readOnce(const std::vector<std::string>& files) {
    std::vector<char> buffer(1 << 20);
    Clock::time_point start = Clock::now();
    std::size_t total = 0;
    for (const std::string& name : files) {
        std::ifstream in(name, std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            total += static_cast<std::size_t>(in.gcount());
    }
    double seconds = secondsSince(start);
    if (total == 0) std::cerr << "nothing read\n";
    return seconds;
}

double runTulmex(const TempDir& node, const std::string& config, const std::string& switches) {
    std::string command = "cd '" + node.path().string() + "' && TULM_LOCK_DIR='" + node.path().string() + "' '" +
                          TULMEX_PATH + "' " + config + " " + switches + " >> console.txt 2>&1 < /dev/null";
    Clock::time_point start = Clock::now();
    int status = std::system(command.c_str());
    double seconds = secondsSince(start);
    if (status != 0) std::cerr << "tulmex " << switches << " ended with status " << status << "\n";
    return seconds;
}

// `logFile` in a directory that does not exist: a run without a log.
template <class Job>
void writeConfig(const TempDir& node, const std::string& name, int tag, const Job& job,
                 const std::string& logFile = "tulmex.log") {
    ConfigFileWriter config(node.file(name), "Hans Meier", ".");
    config.logFile(logFile);
    config.record(tag, job);
    if (!config.close()) std::cerr << "cannot write " << name << "\n";
}

void measure(std::size_t count) {
    TempDir node;
    std::ofstream(node.file("squish.cfg")) << "Address 2:240/5\n"
                                              "EchoArea BIG  big -$\n"
                                              "EchoArea DEST dest -$\n"
                                              "EchoArea COPY copy -$\n";
    Clock::time_point start = Clock::now();
    if (!fillArea(node.file("big"), count) || !appendMessages(node.file("dest"), AREA_FORMAT_SQUISH, {}) ||
        !appendMessages(node.file("copy"), AREA_FORMAT_SQUISH, {})) {
        std::cerr << "cannot build the area\n";
        return;
    }
    // On disk before the runs, as a real area is: else the first sync of the
    // source writes out the whole area just built.
    sync();
    std::printf("%zu messages: area built in %.2f s\n", count, secondsSince(start));

    KillJob kill = defaultJob<KillJob>("All", "BIG", 5);
    writeConfig(node, "kill.cfg", TAG_KILL_JOB, kill);
    writeConfig(node, "kill-nolog.cfg", TAG_KILL_JOB, kill, "missing/tulmex.log");
    KillJob none = kill;
    none.fromName = "Nobody";
    writeConfig(node, "kill-none.cfg", TAG_KILL_JOB, none);
    CopyJob copy = defaultJob<CopyJob>("Bob", "BIG", 5);
    copy.toName = "Bob";
    copy.destination = "COPY";
    writeConfig(node, "copy.cfg", TAG_COPY_JOB, copy);
    MoveJob move = defaultJob<MoveJob>("All", "BIG", 5);
    move.destination = "DEST";
    writeConfig(node, "move.cfg", TAG_MOVE_JOB, move);

    std::vector<std::string> files = {node.file("big.sqd"), node.file("big.sqi")};
    readOnce(files);
    double raw = readOnce(files);
    std::printf("  raw read of the area's files     %8.3f s\n", raw);
    double testKill = runTulmex(node, "kill.cfg", "-k -t");
    std::printf("  test-mode Kill of every message  %8.3f s  %6.2f x raw\n", testKill, testKill / raw);
    double withoutLog = runTulmex(node, "kill-nolog.cfg", "-k -t");
    std::printf("  the same without a log           %8.3f s  (the log costs %.3f s)\n", withoutLog,
                testKill - withoutLog);
    double noMatch = runTulmex(node, "kill-none.cfg", "-k -t");
    Clock::time_point scanStart = Clock::now();
    std::uint32_t scanned = scanHeaders(node.file("big"));
    double libraryScan = secondsSince(scanStart);
    if (scanned != count) std::cerr << "the library's scan read " << scanned << " headers\n";
    std::printf("  the same matching no message     %8.3f s  %6.2f x raw  %6.2f x the library's scan (%.3f s)\n",
                noMatch, noMatch / raw, noMatch / libraryScan, libraryScan);
    double indexCopy = runTulmex(node, "copy.cfg", "-c");
    std::printf("  Copy through the index (1 in %zu) %8.3f s  %6.2f x raw\n", BOB_EVERY, indexCopy, indexCopy / raw);
    double moveAll = runTulmex(node, "move.cfg", "-m");
    std::printf("  Move of every message            %8.3f s  %6.2f x raw\n", moveAll, moveAll / raw);
}

}  // namespace

int main(int argc, char** argv) {
    bool million = argc > 1 && std::strcmp(argv[1], "--million") == 0;
    measure(100000);
    if (million) measure(1000000);
    return 0;
}
