/*
 * Copies one stored message either into a destination area or as a text report appended to a file.
 * Both paths first read the whole source message through readSource. The area path reuses the
 * destination's message buffer and gets the area from DestinationArea. It then writes the header
 * and control, the optional note and the text, and records the size written. Each failure is
 * reported on the console and in the log through failCopy and returns FATAL.
 */
#include "message_copy.h"

#include "console_log.h"
#include "executor_globals.h"
#include "file_path.h"
#include "message_texts.h"
#include "safe_open.h"
#include "stored_message.h"

#include <fstream>

namespace {

// Reports one failure in both places; callers return its FATAL directly.
int failCopy(const IString& consoleText, const IString& logText) {
    consoleLine(consoleText);
    logLine(logText);
    return FATAL;
}

// Reads the source message whole; a read that fails counts as not opened, so
// that nothing is copied from a header or text that was never read.
bool readSource(AreaHandle& source, std::uint32_t number, StoredMessage& message) {
    if (readStoredMessage(source, number, message) == ReadResult::Read) return true;
    failCopy("\aCan't open message", "!!Error: Can't open message");
    return false;
}

// totalLength counts note plus text, so each of the three writes declares the same final size. The
// header and control go first, the note next and the text last, which puts the note ahead of the
// text. Returns -1 on the first failing write, else the last write's result.
int writeCopy(MessageHandle& copy, const StoredMessage& message, const IString& note) {
    auto textLength = static_cast<std::uint32_t>(message.text.size());
    auto totalLength = static_cast<std::uint32_t>(textLength + note.length());
    if (copy.writeMessage(0, &message.header, nullptr, 0, totalLength,
                          static_cast<std::uint32_t>(message.control.size()), message.control.data()) != 0)
        return -1;
    if (!note.isEmpty() && copy.writeMessage(1, nullptr, note.c_str(), static_cast<std::uint32_t>(note.length()),
                                             totalLength, 0, nullptr) != 0)
        return -1;
    return copy.writeMessage(1, nullptr, message.text.data(), textLength, totalLength, 0, nullptr);
}

}  // namespace

int copyMessageToArea(AreaHandle& source, std::uint32_t number, DestinationArea& destination, const IString& note) {
    StoredMessage& message = destination.messageBuffer();
    if (!readSource(source, number, message)) return FATAL;
    // The copy starts with received, sent and processed cleared; only the buffer is changed, not
    // the source.
    message.header.attributes &= ~(ATTR_RECEIVED | ATTR_SENT | ATTR_PROCESSED);

    // A destination that failed an earlier write is refused before it is opened again.
    if (destination.failed()) return failCopy("Error while writing message", "!!Error while writing message");
    const IString& tag = destination.area().tag;
    AreaHandle* area = destination.open();
    if (!area) return failCopy("\aCan't open area " + tag, "!!Error: Can't open area " + tag);
    std::unique_ptr<MessageHandle> copy = area->openMessage(OPEN_CREATE, 0);
    if (!copy) return failCopy("\aCan't create message", "!!Error: Can't create message");
    int written = writeCopy(*copy, message, note);
    // The message is closed even after a failed write; either error marks the destination failed,
    // so later copies stop at the check above.
    if (copy->closeMessage() != 0 || written != 0) {
        destination.markFailed();
        return failCopy("Error while writing message", "!!Error while writing message");
    }
    // Adds header, control, note and text bytes to the destination's written count.
    destination.noteWritten(MESSAGE_HEADER_SIZE + message.control.size() + note.length() + message.text.size());
    return 0;
}

int copyMessageToFile(AreaHandle& source, std::uint32_t number, const IString& fileName, const IString& areaTag) {
    StoredMessage message;
    if (!readSource(source, number, message)) return FATAL;
    std::ofstream report;
    // A report file that does not open gives FATAL with nothing written.
    if (!openForAppending(report, nativePath(fileName))) return FATAL;
    report << reportHeading(message.header, areaTag) << reportBody(message.text.data(), message.text.size()) << '\n';
    report.close();
    // The stream is tested after close, so a failed write or flush also gives FATAL.
    return report ? 0 : FATAL;
}
