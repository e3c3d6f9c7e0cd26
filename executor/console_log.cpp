#include "console_log.h"

#include <cstdio>

#include "config_model.h"
#include "executor_globals.h"
#include "file_path.h"
#include "safe_open.h"

#include <cstring>
#include <iostream>

namespace {

constexpr char CONTINUATION[] = "                    ";
constexpr std::size_t OUTPUT_BUFFER_SIZE = 1 << 16;

// Lines gathered for one output and written to its stream in large pieces.
class OutputBuffer {
public:
    void put(const char* text, std::size_t length, std::ostream& out) {
        if (used_ + length > sizeof bytes_) {
            flushTo(out);
            if (length > sizeof bytes_) {
                out.write(text, static_cast<std::streamsize>(length));
                return;
            }
        }
        std::memcpy(bytes_ + used_, text, length);
        used_ += length;
    }
    void putLine(const char* text, std::ostream& out) {
        put(text, std::strlen(text), out);
        put("\n", 1, out);
    }
    void flushTo(std::ostream& out) {
        if (used_ > 0) out.write(bytes_, static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    char bytes_[OUTPUT_BUFFER_SIZE];
    std::size_t used_ = 0;
};

OutputBuffer consoleBuffer;
OutputBuffer logBuffer;

// The log stamp, formatted again only when the clock's second has changed.
class LogStamp {
public:
    void putTo(OutputBuffer& buffer) {
        std::int64_t now = currentSecond();
        if (now != second_ || length_ == 0) format(now);
        buffer.put(text_, length_, LogStream);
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

void consoleLine(const char* text) { consoleBuffer.putLine(text, std::cout); }

void openLog() { openForAppending(LogStream, nativePath(LogFile)); }

void closeLog() {
    if (!LogStream.is_open()) return;
    logBuffer.flushTo(LogStream);
    LogStream.close();
}

void logLine(const char* text) {
    if (!LogStream.is_open()) return;
    logStamp.putTo(logBuffer);
    logBuffer.putLine(text, LogStream);
}

void logContinuation(const char* text) {
    if (!LogStream.is_open()) return;
    logBuffer.put(CONTINUATION, sizeof CONTINUATION - 1, LogStream);
    logBuffer.putLine(text, LogStream);
}

void logEmptyLine() {
    if (LogStream.is_open()) logBuffer.put("\n", 1, LogStream);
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

void flushOutput() {
    if (LogStream.is_open()) {
        logBuffer.flushTo(LogStream);
        LogStream.flush();
    }
    consoleBuffer.flushTo(std::cout);
    std::cout.flush();
}
