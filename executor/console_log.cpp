#include "console_log.h"

#include "config_model.h"
#include "executor_globals.h"
#include "file_path.h"
#include "safe_open.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

constexpr char CONTINUATION[] = "                    ";
// Room for what a batch of changes reports, and far more.
constexpr std::size_t OUTPUT_BUFFER_SIZE = 1 << 20;
// Room for what one message's action says.
constexpr std::size_t HELD_BUFFER_SIZE = 1 << 16;

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Hands `text` to `sink` in pieces: the bells it opens with as they are, then
// every control character as '^' and a letter ("^J", "^?" for DEL).
template <class Sink>
void putVisible(const char* text, Sink sink) {
    const char* from = text;
    while (*from == '\a') ++from;
    sink(text, static_cast<std::size_t>(from - text));
    for (const char* run = from;; ++from) {
        unsigned char c = static_cast<unsigned char>(*from);
        if (c != 0 && !isControl(c)) continue;
        sink(run, static_cast<std::size_t>(from - run));
        if (c == 0) return;
        const char shown[2] = {'^', static_cast<char>(c == 0x7F ? '?' : c + '@')};
        sink(shown, 2);
        run = from + 1;
    }
}

// Lines gathered for one output until flushOutput writes them in one piece;
// while output is held, they gather apart and join the rest when released.
class OutputBuffer {
public:
    explicit OutputBuffer(std::ostream& out) : out_(out) {}

    void put(const char* text, std::size_t length) {
        if (held) {
            if (heldUsed_ + length <= sizeof heldBytes_) {
                std::memcpy(heldBytes_ + heldUsed_, text, length);
                heldUsed_ += length;
                return;
            }
            release();
        }
        if (used_ + length > sizeof bytes_) flush();  // more than any batch reports
        if (length > sizeof bytes_) {
            out_.write(text, static_cast<std::streamsize>(length));
            return;
        }
        std::memcpy(bytes_ + used_, text, length);
        used_ += length;
    }
    // `text` with its control characters made visible, and a line end.
    void putLine(const char* text) {
        putVisible(text, [this](const char* piece, std::size_t length) { put(piece, length); });
        put("\n", 1);
    }
    // Joins what was held to the rest.
    void release() {
        std::size_t count = heldUsed_;
        heldUsed_ = 0;
        bool wasHeld = held;
        held = false;
        put(heldBytes_, count);
        held = wasHeld;
    }
    void flush() {
        if (used_ > 0) out_.write(bytes_, static_cast<std::streamsize>(used_));
        used_ = 0;
        out_.flush();
    }

    static bool held;

private:
    std::ostream& out_;
    char bytes_[OUTPUT_BUFFER_SIZE];
    std::size_t used_ = 0;
    char heldBytes_[HELD_BUFFER_SIZE];
    std::size_t heldUsed_ = 0;
};

bool OutputBuffer::held = false;

OutputBuffer consoleBuffer(std::cout);
OutputBuffer logBuffer(LogStream);

// The log stamp, formatted again only when the clock's second has changed.
class LogStamp {
public:
    void putTo(OutputBuffer& buffer) {
        std::int64_t now = currentSecond();
        if (now != second_ || length_ == 0) format(now);
        buffer.put(text_, length_);
    }

private:
    void format(std::int64_t now) {
        LocalDateTime moment = localDateTimeAt(now);
        length_ = formatDateTimeInto(moment, "%d.%m.%y ", text_, sizeof text_);
        length_ += formatDateTimeInto(moment, "%H:%M:%S : ", text_ + length_, sizeof text_ - length_);
        second_ = now;
    }

    std::int64_t second_ = 0;
    char text_[32] = {};
    std::size_t length_ = 0;
};

LogStamp logStamp;

}  // namespace

void consoleLine(const char* text) { consoleBuffer.putLine(text); }

void openLog() { openForAppending(LogStream, nativePath(LogFile)); }

void closeLog() {
    if (!LogStream.is_open()) return;
    logBuffer.flush();
    LogStream.close();
}

void logLine(const char* text) {
    if (!LogStream.is_open()) return;
    logStamp.putTo(logBuffer);
    logBuffer.putLine(text);
}

void logContinuation(const char* text) {
    if (!LogStream.is_open()) return;
    logBuffer.put(CONTINUATION, sizeof CONTINUATION - 1);
    logBuffer.putLine(text);
}

void logEmptyLine() {
    if (LogStream.is_open()) logBuffer.put("\n", 1);
}

void reportLine(const char* text) {
    consoleLine(text);
    logLine(text);
}

void reportFailure(const char* action) {
    char text[64];
    std::snprintf(text, sizeof text, "\aError while %s", action);
    consoleLine(text);
    std::snprintf(text, sizeof text, "!!Error while %s", action);
    logLine(text);
}

void holdOutput() { OutputBuffer::held = true; }

void stopHoldingOutput() { OutputBuffer::held = false; }

void releaseHeldOutput() {
    OutputBuffer::held = false;
    logBuffer.release();
    consoleBuffer.release();
}

void flushOutput() {
    if (LogStream.is_open()) logBuffer.flush();
    consoleBuffer.flush();
}
