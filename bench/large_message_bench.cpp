// Peak resident memory of tulmex on the longest messages it reads: for each
// job type and pair of formats, one run over a source that holds a message
// at the bound (LARGEST_MESSAGE, which the job handles) and one over it
// (which the run names and leaves), with its peak resident set as the
// system counts it (wait4's ru_maxrss) beside the bound. An empty run gives
// the program's own share. It only prints.
#include "node_builder.h"
#include "temp_dir.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t MSG_FILLING = 8192;  // a *.MSG text this much short of the bound, filled up with NULs

std::string areaLine(const char* keyword, const char* tag, const char* path, std::int16_t format) {
    return std::string(keyword) + " " + tag + " " + path + (format == AREA_FORMAT_SQUISH ? " -$\n" : "\n");
}

NodeMessage message(const IString& subject, std::size_t textLength) {
    NodeMessage stored;
    stored.header = messageHeader("Sender", {2, 240, 7, 0}, "All", {2, 240, 5, 0}, subject, 0,
                                  DateTimeParts{2026, 12, 1, 12, 0, 0});
    stored.text.assign(textLength, 'x');
    for (std::size_t at = 79; at < textLength; at += 80) stored.text[at] = '\r';
    return stored;
}

// Adds a message whose stored length is `length` (at most the bound + 1).
bool addMessage(const std::string& path, std::int16_t format, const IString& subject, std::uint64_t length) {
    if (format == AREA_FORMAT_SQUISH)
        return appendMessages(path, format, {message(subject, length - MESSAGE_HEADER_SIZE)});
    if (!appendMessages(path, format, {message(subject, LARGEST_MESSAGE - MSG_FILLING)})) return false;
    std::unique_ptr<AreaHandle> area = openMessageArea(path.c_str(), AREA_EXISTING, format);
    if (!area) return false;
    fs::resize_file(path + "/" + std::to_string(area->highestMessage()) + ".msg", length);
    return true;
}

struct Job {
    const char* name;
    const char* switchText;
    std::int16_t source;
    std::int16_t destination;
};

const Job JOBS[] = {
    {"Move, Squish to Squish", "-m", AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH},
    {"Move, Squish to *.MSG", "-m", AREA_FORMAT_SQUISH, AREA_FORMAT_MSG},
    {"Move, *.MSG to Squish", "-m", AREA_FORMAT_MSG, AREA_FORMAT_SQUISH},
    {"Move, *.MSG to *.MSG", "-m", AREA_FORMAT_MSG, AREA_FORMAT_MSG},
    {"Copy to an area, Squish", "-c", AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH},
    {"Copy to a file, Squish", "-c", AREA_FORMAT_SQUISH, 0},
    {"Forward, Squish", "-f", AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH},
    {"Reject, *.MSG", "-r", AREA_FORMAT_MSG, AREA_FORMAT_MSG},
};

// A node whose job of `job`'s type takes every message of SRC.
bool makeNode(const TempDir& node, const Job& job, bool empty) {
    const std::string src = node.file("src");
    const std::string dst = node.file("dst");
    const std::int16_t destination = job.destination == 0 ? AREA_FORMAT_SQUISH : job.destination;
    std::ofstream(node.file("squish.cfg"))
        << "Address 2:240/5\n"
        << areaLine("EchoArea", "SRC", "src", job.source) << areaLine("EchoArea", "DST", "dst", destination);
    for (const auto& [path, format] : {std::pair{src, job.source}, std::pair{dst, destination}}) {
        if (format == AREA_FORMAT_MSG) fs::create_directories(path);
        if (!appendMessages(path, format, {})) return false;
    }
    if (!empty && (!addMessage(src, job.source, "At the bound", LARGEST_MESSAGE) ||
                   !addMessage(src, job.source, "Over the bound", std::uint64_t(LARGEST_MESSAGE) + 1)))
        return false;
    ConfigFileWriter config(node.file("tulm2.cfg"), "Joe Sysop", node.path().string().c_str());
    const std::string kind = job.switchText;
    if (kind == "-m") {
        MoveJob move = defaultJob<MoveJob>("All", "SRC", 5);
        move.destination = "DST";
        config.record(TAG_MOVE_JOB, move);
    } else if (kind == "-c") {
        CopyJob copy = defaultJob<CopyJob>("All", "SRC", 5);
        copy.destinationKind = job.destination == 0 ? DESTINATION_FILE : DESTINATION_AREA;
        copy.destination = job.destination == 0 ? "report.txt" : "DST";
        config.record(TAG_COPY_JOB, copy);
    } else if (kind == "-f") {
        ForwardJob forward = defaultJob<ForwardJob>("All", "SRC", 5);
        forward.destination = "DST";
        forward.forwardToName = "Peter";
        forward.forwardToAddress = FidoAddress{2, 240, 1, 0};
        config.record(TAG_FORWARD_JOB, forward);
    } else {
        RejectJob reject = defaultJob<RejectJob>("All", "SRC", 5);
        reject.destination = "DST";
        config.record(TAG_REJECT_JOB, reject);
    }
    return config.close();
}

// The peak resident set of one run of tulmex in `node`, in KiB; -1 when it failed.
long peakOfRun(const TempDir& node, const char* switchText) {
    pid_t child = fork();
    if (child == 0) {
        int none = open("/dev/null", O_RDWR);
        if (none < 0 || chdir(node.path().c_str()) != 0) _exit(201);
        dup2(none, STDIN_FILENO);
        dup2(none, STDOUT_FILENO);
        setenv("TULM_LOCK_DIR", node.path().c_str(), 1);
        execl(TULMEX_PATH, TULMEX_PATH, "tulm2.cfg", switchText, static_cast<char*>(nullptr));
        _exit(203);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main() {
    startMessageApi(ApiInfo{});
    const double bound = LARGEST_MESSAGE / 1048576.0;
    std::printf("Peak resident memory of tulmex (MiB); the bound is %.0f MiB\n", bound);
    std::printf("%-26s %10s %12s %12s\n", "job", "empty run", "two messages", "x the bound");
    for (const Job& job : JOBS) {
        long peaks[2] = {-1, -1};
        for (int empty = 1; empty >= 0; --empty) {
            TempDir node;
            if (makeNode(node, job, empty == 1)) peaks[empty] = peakOfRun(node, job.switchText);
        }
        if (peaks[0] < 0 || peaks[1] < 0) {
            std::printf("%-26s failed\n", job.name);
            continue;
        }
        const double full = peaks[0] / 1024.0;
        std::printf("%-26s %10.1f %12.1f %12.2f\n", job.name, peaks[1] / 1024.0, full, full / bound);
    }
    stopMessageApi();
    return 0;
}
