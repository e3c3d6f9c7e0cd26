// *.MSG area costs: builds areas of 1,000 and 10,000 messages of about 1.4 KB
// (header, a few control lines, 1,000 bytes of text), appending each through
// a fresh area handle as the executor does, then scans every header, moves
// every message into a second area and kills every message during a scan.
// Prints each time divided by the time to read the area's files once, and
// the per-message growth from the small to the large area.
#include "msgapi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time in seconds since `start`. It uses the steady clock, so changes to the system
// time do not skew the figures.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Three control lines, each led by a \x01 byte with no other separator between them. Every message
// gets this same control block.
const std::string benchControl = "\x01MSGID: 2:5020/1.3 12345678\x01PID: bench\x01TZUTC: 0100";
// Built once: the line is repeated until the text reaches 1,000 bytes, then cut to exactly 1,000,
// so the last line lacks its '\r'.
const std::string benchText = [] {
    std::string t;
    while (t.size() < 1000) t += "A line of echomail text, as long as lines usually are.\r";
    t.resize(1000);
    return t;
}();

MessageHeader benchHeader() {
    MessageHeader h;
    h.attributes = ATTR_LOCAL;
    std::strcpy(h.fromName, "Bench Writer");
    std::strcpy(h.toName, "All");
    std::strcpy(h.subject, "Benchmark message");
    h.origin = {2, 5020, 1, 3};
    h.destination = {2, 5020, 2, 0};
    std::strcpy(h.dateText, "01 Jan 03  10:20:30");
    return h;
}

// Opens the area anew for every message (AREA_CREATE makes it on the first call), so the append
// figure includes a handle opening per message. Passing the text length as both the total and the
// written length writes the whole text in one call.
bool appendOne(const std::string& path, const MessageHeader& header, const std::string& control,
               const std::string& text) {
    auto area = openMessageArea(path.c_str(), AREA_CREATE, AREA_FORMAT_MSG);
    if (!area) return false;
    auto message = area->openMessage(OPEN_CREATE, 0);
    return message &&
           message->writeMessage(0, &header, text.data(), static_cast<std::uint32_t>(text.size()),
                                 static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(control.size()),
                                 control.data()) == 0 &&
           message->closeMessage() == 0;
}

// The baseline: every directory entry is opened and read once in 64 KiB chunks, and the bytes are
// thrown away. The loop condition also takes the short last chunk, where read fails but gcount is
// still above zero.
double rawRead(const std::string& path) {
    Clock::time_point start = Clock::now();
    std::vector<char> buffer(1 << 16);
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        std::ifstream in(entry.path(), std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        }
    }
    return secondsSince(start);
}

// Opens every message of the area in turn, as a job's scan does, and hands it to `visit`.
template <class Visit>
void forEachMessage(const std::string& path, Visit visit) {
    auto area = openMessageArea(path.c_str(), AREA_EXISTING, AREA_FORMAT_MSG);
    if (!area) return;
    // Position 0 lies before the first message, so the first MESSAGE_NEXT opens message 1. The
    // loop stops at the highest message or at the first message that does not open.
    area->setCurrentMessage(0);
    while (area->currentMessage() < area->highestMessage()) {
        auto message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        if (!message) break;
        visit(*area, *message);
    }
}

struct Figures {
    double raw, append, scan, move, kill;
};

Figures measure(const std::string& root, int count) {
    std::string source = root + "/source" + std::to_string(count);
    std::string target = root + "/target" + std::to_string(count);
    MessageHeader header = benchHeader();
    Figures f{};
    Clock::time_point start = Clock::now();
    // The append time includes creating the area on the first call. Each result of appendOne is
    // ignored.
    for (int i = 0; i < count; ++i) appendOne(source, header, benchControl, benchText);
    f.append = secondsSince(start);
    // The raw read runs right after the append, when the files may still be cached. Every printed
    // ratio divides by this figure.
    f.raw = rawRead(source);

    start = Clock::now();
    // Reads the header only: zero lengths and null buffers read no text and no control.
    forEachMessage(source, [](AreaHandle&, MessageHandle& message) {
        MessageHeader h;
        message.readMessage(&h, 0, 0, nullptr, 0, nullptr);
    });
    f.scan = secondsSince(start);

    start = Clock::now();
    forEachMessage(source, [&target](AreaHandle& area, MessageHandle& message) {
        MessageHeader h;
        // The buffers are sized to this message's own text and control lengths, so one read takes
        // both whole.
        std::string t(message.messageTextLength(), '\0'), c(message.messageControlLength(), '\0');
        message.readMessage(&h, 0, static_cast<std::uint32_t>(t.size()), &t[0], static_cast<std::uint32_t>(c.size()),
                            &c[0]);
        // Order for each message: read it whole, close it, append the copy to the target, then
        // delete the source's current message, which is the one just read.
        message.closeMessage();
        appendOne(target, h, c, t);
        area.deleteMessage(area.currentMessage());
    });
    f.move = secondsSince(start);

    start = Clock::now();
    // The kill pass works on the target that the move filled. It reads each header before deleting
    // the message, as a job's scan does.
    forEachMessage(target, [](AreaHandle& area, MessageHandle& message) {
        MessageHeader h;
        message.readMessage(&h, 0, 0, nullptr, 0, nullptr);
        message.closeMessage();
        area.deleteMessage(area.currentMessage());
    });
    f.kill = secondsSince(start);
    return f;
}

// Times are printed as multiples of the raw read: 2.0x means twice as long as reading the files
// once.
void print(int count, const Figures& f) {
    std::printf("%6d messages: raw read %.3f s; append %.1fx, scan %.1fx, move %.1fx, kill %.1fx\n", count, f.raw,
                f.append / f.raw, f.scan / f.raw, f.move / f.raw, f.kill / f.raw);
}

}  // namespace

int main() {
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    // mkdtemp replaces the trailing XXXXXX in place and creates the directory. If it fails, the
    // run ends with status 1.
    std::string root = (std::filesystem::temp_directory_path() / "tulm-msg-bench-XXXXXX").string();
    if (!mkdtemp(&root[0])) return 1;
    // Both sizes share one root, and their area names include the count, so the two runs do not
    // collide.
    Figures small = measure(root, 1000);
    Figures large = measure(root, 10000);
    print(1000, small);
    print(10000, large);
    // Large divided by small for each operation. With ten times the messages, 10 means a constant
    // cost per message, and more means each message costs more in a larger area.
    std::printf("10,000 / 1,000 per operation: append %.1f, scan %.1f, move %.1f, kill %.1f (10 is linear)\n",
                large.append / small.append, large.scan / small.scan, large.move / small.move, large.kill / small.kill);
    std::filesystem::remove_all(root);
    stopMessageApi();
    return 0;
}
