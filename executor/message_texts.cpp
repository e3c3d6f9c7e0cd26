/*
 * Builds the texts of forwards, reject notices and text reports as IStrings. It works over raw
 * message text bounded both by its length and by its first NUL. Message texts use '\r' line ends
 * and byte 1 to open control lines. The report functions turn these into '\n' lines and drop
 * control and SEEN-BY lines.
 */
#include "message_texts.h"

#include "message_selection.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char CONTROL_BYTE = '\x01';
constexpr std::size_t REPORT_WRAP_COLUMN = 65;

// The length up to the first NUL, or `length` when there is none.
std::size_t textEnd(const char* text, std::size_t length) {
    const void* nul = std::memchr(text, '\0', length);
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length;
}

bool startsAt(const char* text, std::size_t at, std::size_t end, const char* what) {
    std::size_t size = std::strlen(what);
    // Checks the room left first, so the compare never reads past `end`.
    return end - at >= size && std::memcmp(text + at, what, size) == 0;
}

bool startsAtIgnoringCase(const char* text, std::size_t at, std::size_t end, const char* what) {
    std::size_t size = std::strlen(what);
    if (end - at < size) return false;
    for (std::size_t i = 0; i < size; ++i)
        if (asciiLower(text[at + i]) != asciiLower(what[i])) return false;
    return true;
}

IString controlLine(const IString& text) { return IString(CONTROL_BYTE) + text; }

}  // namespace

IString cutSourceText(const char* text, std::size_t length) {
    std::size_t end = textEnd(text, length);
    for (std::size_t at = 0; at < end; ++at) {
        if (text[at] == CONTROL_BYTE) return IString(text, at);
        // at + 1 keeps the '\r' before the tear line; for "\r\n--- " the '\n' is dropped too.
        if (startsAt(text, at, end, "\r--- ") || startsAt(text, at, end, "\r\n--- ")) return IString(text, at + 1);
    }
    return IString(text, end);
}

IString newMessageControl(std::int16_t format, const FidoAddress& origin, const FidoAddress& destination,
                          std::int16_t mainZone, const IString& replyLines, const IString& programId) {
    IString control;
    if (format == AREA_FORMAT_MSG) {
        if (mainZone == origin.zone)
            control += controlLine("INTL " + formatAddress(destination, true) + " " + formatAddress(origin, true));
        if (destination.point != 0)
            control += controlLine("TOPT " + IString::number(static_cast<std::uint16_t>(destination.point)));
        if (origin.point != 0)
            control += controlLine("FMPT " + IString::number(static_cast<std::uint16_t>(origin.point)));
        control += replyLines;
    }
    return control + controlLine("PID: " + programId);
}

IString replyControlLines(const IString& fromName, const FidoAddress& origin) {
    return controlLine("REPLYADDR " + fromName) + controlLine("REPLYTO " + formatAddress(origin, false));
}

IString dashLine() { return ">" + IString(std::string(65, '-')) + "\r"; }

IString quotedMessageBody(bool textOnTop, const IString& appendText, const IString& cutText, std::int16_t format,
                          const FidoAddress& origin, const IString& programId) {
    IString body;
    if (textOnTop) body += appendText + "\r";
    body += ">Original text:\r\r";
    body += cutText;
    // With the append text at the end, a blank '\r' separates it from the quote.
    if (!textOnTop) body += "\r" + appendText + "\r";
    body += "\r--- " + programId + "\r";
    if (format == AREA_FORMAT_SQUISH) body += " * Origin: (" + formatAddress(origin, false) + ")\r";
    return body;
}

DosStamp dosStamp(int year, int month, int day, std::int32_t secondsOfDay) {
    DosStamp stamp;
    // Day in bits 0-4, month in 5-8 and years since 1980 in 9-15, each masked so it cannot spill
    // into the next field.
    stamp.date = static_cast<std::uint16_t>((day & 0x1F) | ((month & 0x0F) << 5) | (((year - 1980) & 0x7F) << 9));
    int hours = secondsOfDay / 3600;
    int minutes = secondsOfDay % 3600 / 60;
    int seconds = secondsOfDay % 60;
    // Seconds are stored halved: 45296 s is 12:34:56, packed as 12<<11 | 34<<5 | 28 = 0x645C.
    stamp.time = static_cast<std::uint16_t>(((hours & 0x1F) << 11) | ((minutes & 0x3F) << 5) | ((seconds / 2) & 0x1F));
    return stamp;
}

IString reportHeading(const MessageHeader& header, const IString& areaTag) {
    IString rule(std::string(57, '-'));
    return rule + "\n" + "Message from :" + headerText(header.fromName) + ", " + formatAddress(header.origin, false) +
           "\n" + "        Area :" + areaTag + "\n" + "          to :" + headerText(header.toName) + ", " +
           formatAddress(header.destination, false) + "\n" + "     Subject :" + headerText(header.subject) + "\n" +
           rule + "\n\n";
}

IString reportBody(const char* text, std::size_t length) {
    std::size_t end = textEnd(text, length);
    std::string body;
    std::size_t column = 0;
    for (std::size_t at = 0; at < end; ++at) {
        char c = text[at];
        // Control and SEEN-BY lines are skipped up to their '\r', which the loop's ++ then steps
        // past; such a line with no '\r' ends the body.
        if (c == CONTROL_BYTE || startsAtIgnoringCase(text, at, end, "SEEN-BY:")) {
            const void* lineEnd = std::memchr(text + at, '\r', end - at);
            if (!lineEnd) break;
            at = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - text);
        } else if (c == '\r') {
            body += '\n';
            column = 0;
        } else {
            body += c;
            // Wraps only at a blank once 65 columns are reached, so a long word runs on past the
            // column until the next space.
            if (++column >= REPORT_WRAP_COLUMN && c == ' ') {
                body += '\n';
                column = 0;
            }
        }
    }
    return IString(std::move(body));
}

void setHeaderField(char* field, std::size_t size, const IString& text) {
    std::memset(field, 0, size);
    // The whole field is zero-filled first, so the text, cut to size-1 bytes, always ends in a
    // NUL.
    std::memcpy(field, text.c_str(), std::min(text.length(), size - 1));
}
