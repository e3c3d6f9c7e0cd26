// Squish areas of n messages of about 1.4 KB (header, a few control lines,
// 1,000 bytes of text): the time of each whole-area operation divided by the
// time to read the area's files once from start to end, and the peak
// resident memory of each operation. It only prints. New messages and
// deletions go in batches of BATCH_SIZE, each committed (and synced) before
// the next begins, as a Move must: a batch's copies are committed before its
// sources are deleted.
//
//   squish_bench [directory] [--sizes n,n,...] [--batch n]
//   (default sizes 100000,1000000; default batch 256)
#include "msgapi.h"
#include "scan_headers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The number of messages per batch. main may replace it from --batch.
std::uint32_t BATCH_SIZE = 256;
// Time spent in commitBatch (writing the batch and syncing it).
double commitSeconds = 0;

// Wall time of one call of `work`, in seconds, on the steady clock.
double secondsOf(const std::function<void()>& work) {
    Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reports on stderr and ends the process with status 1. A failure anywhere ends the whole run
// rather than skipping a figure.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "squish_bench: %s\n", what.c_str());
    std::exit(1);
}

// What varies between messages is kept cheap to make, so that the figures
// measure the library rather than the making of messages.
MessageHeader headerFor(std::uint32_t i) {
    // Built once, on the first call. Each memcpy length counts the terminating NUL, e.g. 17 for
    // the 16 characters of "Benchmark Sender".
    static const MessageHeader common = [] {
        MessageHeader header;
        std::memcpy(header.fromName, "Benchmark Sender", 17);
        std::memcpy(header.toName, "All", 4);
        header.attributes = ATTR_LOCAL;
        header.origin = {2, 5020, 100, 0};
        header.destination = {2, 5020, 1, 0};
        std::memcpy(header.dateText, "16 Dec 26  12:00:00", 20);
        return header;
    }();
    MessageHeader header = common;
    std::string subject = "Benchmark message " + std::to_string(i);
    // Copies the subject with its NUL. At most that is 18 characters of prefix, 10 digits of a
    // uint32 and the NUL, which makes 29 bytes.
    std::memcpy(header.subject, subject.c_str(), subject.size() + 1);
    return header;
}

// The MSGID serial is 0x10000000 + i, written in decimal, so each message gets its own. The
// literal is split before "CHRS" so that the \x01 escape does not absorb the 'C', which is a hex
// digit.
std::string controlFor(std::uint32_t i) {
    return "\x01MSGID: 2:5020/100 " + std::to_string(0x10000000u + i) +
           "\x01PID: squish_bench 1\x01TZUTC: 0100\x01"
           "CHRS: CP866 2";
}

// Every message shares this text, built once: the line is repeated and cut to exactly 1,000 bytes.
const std::string& text() {
    static const std::string text = [] {
        std::string lines;
        while (lines.size() < 1000) lines += "The quick brown fox jumps over the lazy dog.\r";
        lines.resize(1000);
        return lines;
    }();
    return text;
}

// AREA_CREATE opens the area or makes it. Failing to open ends the run.
std::unique_ptr<AreaHandle> openArea(const std::string& path) {
    auto area = openMessageArea(IString(path), AREA_CREATE, AREA_FORMAT_SQUISH);
    if (!area) fail("cannot open " + path);
    return area;
}

// Adds the commit's time to commitSeconds, whichever operation made the commit. runSize resets the
// sum before each operation it reports.
void commit(AreaHandle& area, const char* what) {
    int result = 0;
    commitSeconds += secondsOf([&] { result = area.commitBatch(); });
    if (result != 0) fail(std::string(what) + ": commit failed");
}

void appendAll(const std::string& path, std::uint32_t count) {
    auto area = openArea(path);
    for (std::uint32_t i = 1; i <= count; ++i) {
        // Batches begin at messages 1, BATCH_SIZE+1, 2*BATCH_SIZE+1 and so on. With 256 and count
        // 600, they begin at 1, 257 and 513 and commit at 256, 512 and 600; the last batch is
        // short.
        if (i % BATCH_SIZE == 1 && area->beginBatch() != 0) fail("append: no batch");
        MessageHeader header = headerFor(i);
        std::string control = controlFor(i);
        auto length = static_cast<std::uint32_t>(text().size());
        auto message = area->openMessage(OPEN_CREATE, 0);
        if (!message ||
            message->writeMessage(0, &header, text().data(), length, length, static_cast<std::uint32_t>(control.size()),
                                  control.data()) != 0 ||
            message->closeMessage() != 0)
            fail("append failed at " + std::to_string(i));
        if (i % BATCH_SIZE == 0 || i == count) commit(*area, "append");
    }
}

// Reads the file to its end in 1 MiB chunks and returns the byte count. The buffer is static, so
// every call reuses it. A read error ends the loop just as end of file does.
std::uint64_t readFileOnce(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) fail("cannot read " + name);
    static std::vector<char> buffer(1 << 20);
    std::uint64_t total = 0;
    ssize_t got;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<std::uint64_t>(got);
    close(fd);
    return total;
}

// Deletes the messages `numbers` (ascending) of `area` in one committed batch.
void deleteCommitted(AreaHandle& area, std::vector<std::uint32_t>& numbers, const char* what) {
    // Does nothing for an empty list. After the commit the list is cleared, so the caller can
    // gather the next batch in it.
    if (numbers.empty()) return;
    if (area.beginBatch() != 0) fail(std::string(what) + ": no batch");
    // Deletes from the highest number down. If numbers close up after a delete, the numbers still
    // to go stay valid.
    for (auto number = numbers.rbegin(); number != numbers.rend(); ++number)
        if (area.deleteMessage(*number) != 0) fail(std::string(what) + ": delete failed");
    commit(area, what);
    numbers.clear();
}

void moveAll(const std::string& from, const std::string& to) {
    auto source = openArea(from);
    auto destination = openArea(to);
    // Position 0 lies before message 1, so the first MESSAGE_NEXT opens message 1.
    source->setCurrentMessage(0);
    std::string text;
    std::string control;
    std::vector<std::uint32_t> moved;
    while (source->currentMessage() < source->highestMessage()) {
        auto message = source->openMessage(OPEN_READ, MESSAGE_NEXT);
        if (!message) fail("move: open failed");
        MessageHeader header;
        std::uint32_t textLength = message->messageTextLength();
        std::uint32_t controlLength = message->messageControlLength();
        // The buffers and the read allow one byte beyond each length, but only textLength and
        // controlLength bytes go to the copy. The strings keep their size between messages, so
        // they grow only for a longer message.
        text.resize(textLength + 1);
        control.resize(controlLength + 1);
        if (message->readMessage(&header, 0, textLength + 1, text.data(), controlLength + 1, control.data()) < 0)
            fail("move: read failed");
        message->closeMessage();
        // `moved` is empty at the first copy after each commit, which is when a new destination
        // batch opens.
        if (moved.empty() && destination->beginBatch() != 0) fail("move: no batch");
        auto copy = destination->openMessage(OPEN_CREATE, 0);
        if (!copy ||
            copy->writeMessage(0, &header, text.data(), textLength, textLength, controlLength, control.data()) != 0 ||
            copy->closeMessage() != 0)
            fail("move: write failed");
        // Records the source number of the message just copied, for the batch delete.
        moved.push_back(source->currentMessage());
        // Runs after BATCH_SIZE copies or at the source's last message. A failure between the
        // commit and the deletes leaves messages in both areas, never in neither.
        if (moved.size() == BATCH_SIZE || source->currentMessage() == source->highestMessage()) {
            commit(*destination, "move");
            deleteCommitted(*source, moved, "move");
        }
    }
}

void killAll(const std::string& path) {
    auto area = openArea(path);
    area->setCurrentMessage(0);
    std::vector<std::uint32_t> killed;
    while (area->currentMessage() < area->highestMessage()) {
        auto message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        MessageHeader header;
        // Reads the header only. A message that does not open or read ends the run.
        if (!message || message->readMessage(&header, 0, 0, nullptr, 0, nullptr) != 0) fail("kill: read failed");
        message->closeMessage();
        killed.push_back(area->currentMessage());
        // Runs after BATCH_SIZE messages or at the last one. deleteCommitted opens and commits its
        // own batch.
        if (killed.size() == BATCH_SIZE || area->currentMessage() == area->highestMessage())
            deleteCommitted(*area, killed, "kill");
    }
}

// The peak resident memory since the last call (Linux: VmHWM, reset through
// clear_refs; where the reset fails, since the start); 0 where it cannot be
// read.
long peakResidentKilobytesSinceLast() {
    // Returns 0 when the status file cannot be opened or has no VmHWM line. Writing "5" to
    // clear_refs resets the high-water mark to the current resident size, so the next call reports
    // the peak from this point on.
    long peak = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
        std::fclose(status);
    }
    if (FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", reset);
        std::fclose(reset);
    }
    return peak;
}

// Runs `work` and returns its time; `peak` gets the peak resident memory
// while it ran.
double measured(const std::function<void()>& work, long& peak) {
    // This first call only resets the mark, and its value is discarded.
    peakResidentKilobytesSinceLast();
    double seconds = secondsOf(work);
    peak = peakResidentKilobytesSinceLast();
    return seconds;
}

void runSize(const std::string& directory, std::uint32_t count) {
    std::string first = directory + "/bench_a_" + std::to_string(count);
    std::string second = directory + "/bench_b_" + std::to_string(count);
    // Removes files left by an earlier run with the same count, so appendAll starts from an empty
    // area.
    for (const std::string& base : {first, second})
        for (const char* extension : {".sqd", ".sqi"}) std::filesystem::remove(base + extension);

    long appendPeak = 0;
    long scanPeak = 0;
    long movePeak = 0;
    long killPeak = 0;
    commitSeconds = 0;
    // The order matters: append fills the first area, scan reads it, move empties it into the
    // second, and kill empties the second.
    double append = measured([&] { appendAll(first, count); }, appendPeak);
    double appendCommits = commitSeconds;
    std::uint64_t bytes = 0;
    // The raw read is the best of three passes, the one least disturbed by other activity. `bytes`
    // ends as the size of both files together.
    double raw = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt)
        raw = std::min(raw, secondsOf([&] { bytes = readFileOnce(first + ".sqd") + readFileOnce(first + ".sqi"); }));
    std::uint32_t seen = 0;
    double scan = measured([&] { seen = scanHeaders(first); }, scanPeak);
    // A scan that sees any other count ends the run, since every later figure assumes all count
    // messages are present.
    if (seen != count) fail("scan saw " + std::to_string(seen) + " messages");
    commitSeconds = 0;
    double move = measured([&] { moveAll(first, second); }, movePeak);
    double moveCommits = commitSeconds;
    commitSeconds = 0;
    double kill = measured([&] { killAll(second); }, killPeak);
    double killCommits = commitSeconds;

    // MB here means 10^6 bytes.
    std::printf("%u messages, %.1f MB, raw read %.3f s, batches of %u\n", count, static_cast<double>(bytes) / 1e6, raw,
                BATCH_SIZE);
    std::printf("                            time     x raw   in commits   peak resident\n");
    // Scan has no commits, so its commit column is blank.
    std::printf("  scan every header      %8.3f s  %6.2f x               %8ld KB\n", scan, scan / raw, scanPeak);
    std::printf("  append every message   %8.3f s  %6.2f x  %8.3f s  %8ld KB\n", append, append / raw, appendCommits,
                appendPeak);
    std::printf("  kill every message     %8.3f s  %6.2f x  %8.3f s  %8ld KB\n", kill, kill / raw, killCommits,
                killPeak);
    std::printf("  move every message     %8.3f s  %6.2f x  %8.3f s  %8ld KB\n", move, move / raw, moveCommits,
                movePeak);
    std::fflush(stdout);
    for (const std::string& base : {first, second})
        for (const char* extension : {".sqd", ".sqi"}) std::filesystem::remove(base + extension);
}

// Parses comma-separated decimals, each from 1 to 1,000,000. An empty list, a zero, a value over
// the limit, or text where a number should start ends the run. "100,5000" gives {100, 5000}, and a
// trailing comma is accepted.
std::vector<std::uint32_t> parseSizes(const char* text) {
    std::vector<std::uint32_t> sizes;
    if (*text == '\0') fail("an empty size list");
    for (const char* p = text; *p;) {
        char* end = nullptr;
        unsigned long value = std::strtoul(p, &end, 10);
        if (end == p || value == 0 || value > 1000000) fail(std::string("bad size list: ") + text);
        sizes.push_back(static_cast<std::uint32_t>(value));
        p = *end == ',' ? end + 1 : end;
    }
    return sizes;
}

}  // namespace

// --sizes and --batch take the next argument. Any other argument, including a flag left without a
// value, becomes the directory, and the last such argument wins.
int main(int argc, char** argv) {
    std::string directory = std::filesystem::temp_directory_path().string();
    std::vector<std::uint32_t> sizes = {100000, 1000000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc)
            sizes = parseSizes(argv[++i]);
        else if (std::strcmp(argv[i], "--batch") == 0 && i + 1 < argc)
            BATCH_SIZE = parseSizes(argv[++i]).front();
        else
            directory = argv[i];
    }
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    // The sizes run in turn, each in the same directory.
    for (std::uint32_t count : sizes) runSize(directory, count);
    stopMessageApi();
    return 0;
}
