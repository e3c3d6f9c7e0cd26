/*
 * Builds the bytes of one *.MSG file from a header, control lines and text. encodeMsgHeader fills
 * all 190 header bytes. Zones, points, the UTC offset, the message id and all reply slots but 0, 6
 * and 7 are not stored there. buildMsgFile adds each control line as ^A + line + CR, then the text
 * and a final NUL.
 */
#include "msg_writer.h"

#include "byte_order.h"
#include "dos_date.h"
#include "msg_control.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies a NUL-ended text into a zero-filled field, keeping the last byte NUL.
void putField(unsigned char* target, const char* source, std::size_t sourceSize, std::size_t fieldSize) {
    std::memset(target, 0, fieldSize);
    // Copies at most fieldSize - 1 bytes and stops at a NUL in the source, so the last byte of the
    // field stays 0.
    std::memcpy(target, source, strnlen(source, std::min(sourceSize, fieldSize - 1)));
}

// Keeps the low 16 bits: 70000 is stored as 4464.
std::uint16_t low16(std::uint32_t value) { return static_cast<std::uint16_t>(value); }

void appendLine(std::string& file, const std::string& item) {
    // An "AREA:" item is written without ^A; every other item gets one. Each line ends in CR.
    if (item.rfind("AREA:", 0) != 0) file += CONTROL_MARK;
    file += item;
    file += '\r';
}

}  // namespace

void encodeMsgHeader(const MessageHeader& header, unsigned char* bytes) {
    putField(bytes + msg_offset::FROM, header.fromName, sizeof header.fromName, 36);
    putField(bytes + msg_offset::TO, header.toName, sizeof header.toName, 36);
    putField(bytes + msg_offset::SUBJECT, header.subject, sizeof header.subject, 72);
    // Date text is made only when the header has none and the written stamp is not all zero;
    // otherwise the given text, possibly empty, is stored.
    if (header.dateText[0] == '\0' && (header.dateWritten.date != 0 || header.dateWritten.time != 0)) {
        std::string text = formatFidoDate(decodeDosStamp(header.dateWritten));
        // The size counts the NUL, so strnlen is bounded by the field (19 bytes), not the string.
        putField(bytes + msg_offset::DATE_TEXT, text.c_str(), text.size() + 1, 20);
    } else {
        putField(bytes + msg_offset::DATE_TEXT, header.dateText, sizeof header.dateText, 20);
    }
    encodeUInt16(bytes + msg_offset::TIMES_READ, low16(header.replies[TIMES_READ_SLOT]));
    encodeInt16(bytes + msg_offset::DEST_NODE, header.destination.node);
    encodeInt16(bytes + msg_offset::ORIG_NODE, header.origin.node);
    encodeUInt16(bytes + msg_offset::COST, low16(header.replies[COST_SLOT]));
    encodeInt16(bytes + msg_offset::ORIG_NET, header.origin.net);
    encodeInt16(bytes + msg_offset::DEST_NET, header.destination.net);
    storeDosStamp(header.dateWritten, bytes + msg_offset::DATE_WRITTEN);
    storeDosStamp(header.dateArrived, bytes + msg_offset::DATE_ARRIVED);
    encodeUInt16(bytes + msg_offset::REPLY_TO, low16(header.replyTo));
    encodeUInt16(bytes + msg_offset::ATTRIBUTES, low16(header.attributes));
    encodeUInt16(bytes + msg_offset::NEXT_REPLY, low16(header.replies[NEXT_REPLY_SLOT]));
}

std::string buildMsgFile(const MessageHeader& header, const std::string& control, const std::string& text,
                         std::uint16_t defaultZone) {
    std::string file(MSG_HEADER_SIZE, '\0');
    encodeMsgHeader(header, reinterpret_cast<unsigned char*>(&file[0]));
    std::vector<std::string> items = controlItems(control);
    // Address lines the header needs come before the caller's own control lines.
    for (const std::string& item : neededAddressLines(header, items, defaultZone)) appendLine(file, item);
    for (const std::string& item : items) appendLine(file, item);
    // find gives npos when the text has no NUL, and the whole text is appended.
    file.append(text, 0, text.find('\0'));
    file += '\0';
    return file;
}
