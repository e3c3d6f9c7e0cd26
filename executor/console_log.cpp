#include "console_log.h"

#include "config_model.h"
#include "executor_globals.h"
#include "file_path.h"

#include <cstring>
#include <iostream>

namespace {

constexpr char CONTINUATION[] = "                    ";

void writeLogText(const char* text) {
    LogStream.write(text, static_cast<std::streamsize>(std::strlen(text)));
    LogStream.put('\n');
}

}  // namespace

void consoleLine(const char* text) {
    std::cout.write(text, static_cast<std::streamsize>(std::strlen(text)));
    std::cout.put('\n');
}

void openLog() { LogStream.open(nativePath(LogFile), std::ios::out | std::ios::app); }

void closeLog() {
    if (LogStream.is_open()) LogStream.close();
}

void logLine(const char* text) {
    if (!LogStream.is_open()) return;
    LocalDateTime now = localDateTimeNow();
    char stamp[32];
    std::size_t length = formatDateTimeInto(now, "%d.%m.%y ", stamp, sizeof stamp);
    length += formatDateTimeInto(now, "%H:%M:%S : ", stamp + length, sizeof stamp - length);
    LogStream.write(stamp, static_cast<std::streamsize>(length));
    writeLogText(text);
}

void logContinuation(const char* text) {
    if (!LogStream.is_open()) return;
    LogStream.write(CONTINUATION, sizeof CONTINUATION - 1);
    writeLogText(text);
}

void logEmptyLine() {
    if (LogStream.is_open()) LogStream.put('\n');
}

void reportLine(const char* text) {
    consoleLine(text);
    logLine(text);
}

void flushOutput() {
    if (LogStream.is_open()) LogStream.flush();
    std::cout.flush();
}
