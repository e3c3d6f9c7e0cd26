/*
 * Builds and writes the new messages of Forward and Reject jobs. Each gets a header made from the
 * job and the source header, control lines for the destination's format, and a text of note lines
 * above the quoted source body. writeNewMessage is the shared way into the DestinationArea: it
 * opens the area on first use, writes inside the open batch and counts the bytes. Any create or
 * write error marks the area failed, so the run's later messages for it fail at once. Forwards
 * read their source text here; reject notices get it from the caller.
 */
#include "forward_notice.h"

#include "clock.h"
#include "console_log.h"
#include "message_selection.h"
#include "message_texts.h"

#include <cstring>

namespace {

const char* const GENERATED_FROM_NAME = "Corvander/2";
const FidoAddress NO_ADDRESS{0, 0, 0, 0};

// What the two writers say when the new message cannot be made or written;
// an empty text is not shown.
struct WriteFailureTexts {
    const char* createConsole;
    const char* createLog;
    const char* writeConsole;
    const char* writeLog;
};

// The reject texts have an empty console write line, so a failed reject write shows only in the
// log.
const WriteFailureTexts FORWARD_FAILURES = {"\aCan't create message!", "\aCan't create message !",
                                            "\aError while forwarding", "!!Error while forwarding"};
const WriteFailureTexts REJECT_FAILURES = {"\aCan't create message !", "\aCan't create message !", "",
                                           "!!Error while rejecting"};

// A new message as the writers build it before it goes to its area.
struct NewMessage {
    MessageHeader header;
    IString control;
    IString text;
};

template <class Job>
std::uint32_t jobAttributes(const Job& job) {
    std::uint32_t attributes = 0;
    if (job.killSent) attributes |= ATTR_KILL_SENT;
    if (job.crash) attributes |= ATTR_CRASH;
    if (job.isPrivate) attributes |= ATTR_PRIVATE;
    if (job.hold) attributes |= ATTR_HOLD;
    return attributes;
}

// The first own address, 0:0/0.0 when squish.cfg names none.
FidoAddress mainAddress() {
    return OwnAddressList.first != OwnAddressList.end ? OwnAddressList.first->address : NO_ADDRESS;
}

// The first own address in `zone`, else the main address.
FidoAddress ownAddressForZone(std::int16_t zone) {
    // Example: with own addresses in zones 2 and 1, a message to zone 1 comes from the zone-1
    // address, and one to zone 3 comes from the first (main) address.
    for (OwnAddressNode* own = OwnAddressList.first; own != OwnAddressList.end; own = own->next)
        if (own->address.zone == zone) return own->address;
    return mainAddress();
}

// Messages built by one run all carry the start-up time.
void setStartupDates(MessageHeader& header) {
    // The written and arrived dates are both the start-up stamp, so every message of one run
    // carries the same time.
    header.dateWritten = header.dateArrived = dosStamp(StartDate.year, StartDate.month, StartDate.day, StartSeconds);
    setHeaderField(header.dateText, sizeof header.dateText, formatDateTime(StartDate, "%d %b %y  %H:%M:%S"));
}

IString fromLine(const MessageHeader& header) {
    return headerText(header.fromName) + ", " + formatAddress(header.origin, false);
}

IString toLine(const MessageHeader& header) {
    return headerText(header.toName) + ", " + formatAddress(header.destination, false);
}

void reportBoth(const IString& consoleText, const IString& logText) {
    if (!consoleText.isEmpty()) consoleLine(consoleText);
    logLine(logText);
}

bool writeNewMessage(DestinationArea& destination, const NewMessage& message, const WriteFailureTexts& failures) {
    // A destination that failed earlier is not tried again; the message fails at once with the
    // write failure lines.
    if (destination.failed()) {
        reportBoth(failures.writeConsole, failures.writeLog);
        return false;
    }
    AreaHandle* area = destination.open();
    if (!area) {
        const IString& tag = destination.area().tag;
        reportBoth("Can't open area " + tag, "Can't open area" + tag);
        return false;
    }
    std::unique_ptr<MessageHandle> created = area->openMessage(OPEN_CREATE, 0);
    if (!created) {
        // A failed create also marks the area failed, so the rest of the run skips writing to it.
        destination.markFailed();
        reportBoth(failures.createConsole, failures.createLog);
        return false;
    }
    auto textLength = static_cast<std::uint32_t>(message.text.length());
    // The whole text goes in one call, so its length is passed both as the part written now and as
    // the total.
    int written = created->writeMessage(0, &message.header, message.text.c_str(), textLength, textLength,
                                        static_cast<std::uint32_t>(message.control.length()), message.control.c_str());
    // The message is closed even after a failed write, and either failure marks the area failed.
    if (created->closeMessage() != 0 || written != 0) {
        destination.markFailed();
        reportBoth(failures.writeConsole, failures.writeLog);
        return false;
    }
    // This count feeds the scan's batch limit. Example: 200 bytes of control and 1000 of text add
    // MESSAGE_HEADER_SIZE + 1200.
    destination.noteWritten(MESSAGE_HEADER_SIZE + message.control.length() + textLength);
    return true;
}

// The source text for a forward; the empty text when it cannot be read.
bool readSourceText(AreaHandle& sourceArea, std::uint32_t number, std::string& text) {
    std::unique_ptr<MessageHandle> message = sourceArea.openMessage(OPEN_READ, number);
    if (!message) {
        reportBoth("\aCan't open message #" + IString::number(number),
                   "\aCan't open message #" + IString::number(number));
        return false;
    }
    // The buffer is sized from the stored text length, and the read fetches only the text, without
    // header or control.
    text.assign(message->messageTextLength(), '\0');
    std::int64_t read =
        message->readMessage(nullptr, 0, static_cast<std::uint32_t>(text.size()), text.data(), 0, nullptr);
    message->closeMessage();
    // A failed read still forwards, with an empty body; only a message that does not open stops
    // the forward. A short read trims the buffer, so its unused zero bytes stay out of the text.
    if (read < 0) {
        reportBoth("Can't read message", "Can't read message");
        text.clear();
    } else if (static_cast<std::uint64_t>(read) < text.size()) {
        text.resize(static_cast<std::size_t>(read));
    }
    return true;
}

MessageHeader forwardHeader(const ForwardJob& job, const MessageHeader& source) {
    MessageHeader header;
    // A direct forward keeps the source's sender, origin and dates and is marked in transit.
    // Otherwise the program is the sender, the origin is an own address in the recipient's zone,
    // the message is local, and it carries the start-up dates.
    if (job.directForward) {
        std::memcpy(header.fromName, source.fromName, sizeof header.fromName);
        header.origin = source.origin;
        header.attributes = ATTR_IN_TRANSIT;
        header.dateWritten = source.dateWritten;
        header.dateArrived = source.dateArrived;
        std::memcpy(header.dateText, source.dateText, sizeof header.dateText);
    } else {
        setHeaderField(header.fromName, sizeof header.fromName, GENERATED_FROM_NAME);
        header.origin = ownAddressForZone(job.forwardToAddress.zone);
        header.attributes = ATTR_LOCAL;
        setStartupDates(header);
    }
    setHeaderField(header.toName, sizeof header.toName, job.forwardToName);
    header.destination = job.forwardToAddress;
    std::memcpy(header.subject, source.subject, sizeof header.subject);
    // The job's attributes are added on top of the in-transit or local bit.
    header.attributes |= jobAttributes(job);
    return header;
}

MessageHeader rejectHeader(const RejectJob& job, const MessageHeader& source) {
    MessageHeader header;
    setHeaderField(header.fromName, sizeof header.fromName, GENERATED_FROM_NAME);
    // The notice goes back to the source's sender, from an own address in the sender's zone.
    header.origin = ownAddressForZone(source.origin.zone);
    std::memcpy(header.toName, source.fromName, sizeof header.toName);
    header.destination = source.origin;
    setHeaderField(header.subject, sizeof header.subject, "Message rejected to you");
    header.attributes = ATTR_LOCAL | jobAttributes(job);
    setStartupDates(header);
    return header;
}

}  // namespace

bool forwardMessage(ForwardJob& job, AreaHandle& sourceArea, std::uint32_t number, const MessageHeader& header,
                    DestinationArea& destination, const SquishArea& source) {
    std::string sourceText;
    if (!readSourceText(sourceArea, number, sourceText)) return false;
    NewMessage forward;
    forward.header = forwardHeader(job, header);
    // Only a forward that is not direct gets reply lines built from the original sender's name and
    // address.
    IString replyLines = job.directForward ? IString() : replyControlLines(headerText(header.fromName), header.origin);
    forward.control = newMessageControl(destination.area().format, forward.header.origin, forward.header.destination,
                                        mainAddress().zone, replyLines, ProgramId);
    // The note names the source area's tag and the program. The original from and to lines follow
    // between dash lines, then the quoted body, and '\r' ends each line.
    forward.text =
        ">Note: Message forwarded (from " + source.tag + ") by " + ProgramId + "\r" + dashLine() +
        ">Originally from: " + fromLine(header) + "\r>             to: " + toLine(header) + "\r" + dashLine() +
        quotedMessageBody(job.textOnTop != 0, job.appendText, cutSourceText(sourceText.data(), sourceText.size()),
                          destination.area().format, forward.header.origin, ProgramId);
    return writeNewMessage(destination, forward, FORWARD_FAILURES);
}

bool writeRejectNotice(RejectJob& job, const MessageHeader& header, const std::string& text,
                       DestinationArea& destination) {
    NewMessage notice;
    notice.header = rejectHeader(job, header);
    notice.control = newMessageControl(destination.area().format, notice.header.origin, notice.header.destination,
                                       mainAddress().zone, IString(), ProgramId);
    // The notice names the original recipient and subject, because its own recipient is the sender
    // and its subject is fixed.
    notice.text = ">Note: Message rejected by " + ProgramId + "\r" + dashLine() +
                  ">   Originally to: " + toLine(header) + "\r" + ">Original Subject: " + headerText(header.subject) +
                  "\r" + dashLine() +
                  quotedMessageBody(job.textOnTop != 0, job.appendText, cutSourceText(text.data(), text.size()),
                                    destination.area().format, notice.header.origin, ProgramId);
    return writeNewMessage(destination, notice, REJECT_FAILURES);
}
