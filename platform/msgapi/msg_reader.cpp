/*
 * Turns the bytes of one *.MSG file into a MsgContent. readMsgFile decodes the 190-byte header,
 * then splits the body up to its first NUL into the leading control lines and the text. It then
 * takes zones and points from those control lines. The order matters: applyAddressLines reads the
 * control lines that splitControlLines produced, and it compares against the nets and nodes that
 * decodeMsgHeader already set.
 */
#include "msg_reader.h"

#include "byte_order.h"
#include "dos_date.h"
#include "msg_control.h"

#include <cstring>

namespace {

// Copies a NUL-ended field of `size` bytes, keeping at most size - 1 bytes;
// control characters in names become blanks.
void copyField(char* target, const unsigned char* source, std::size_t size, bool blankControls) {
    // Zero-filling first makes the result NUL-ended. The loop stops at size - 1, so a 36-byte name
    // with no NUL keeps 35 bytes.
    std::memset(target, 0, size);
    for (std::size_t i = 0; i + 1 < size && source[i] != 0; ++i) {
        char c = static_cast<char>(source[i]);
        target[i] = (blankControls && source[i] < 0x20) ? ' ' : c;
    }
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Past one line ending (CR, LF, CR LF or LF CR) at `pos`.
std::size_t skipLineEnd(std::string_view body, std::size_t pos) {
    if (pos < body.size() && isLineEnd(body[pos])) {
        char first = body[pos++];
        // Two line-end characters form one ending only when they differ, so "\r\r" counts as two
        // endings (an empty line).
        if (pos < body.size() && isLineEnd(body[pos]) && body[pos] != first) ++pos;
    }
    return pos;
}

bool startsControlLine(std::string_view body, std::size_t pos) {
    // An "AREA:" line without ^A also counts as a control line.
    return pos < body.size() && (body[pos] == CONTROL_MARK || body.compare(pos, 5, "AREA:") == 0);
}

}  // namespace

void decodeMsgHeader(const unsigned char* bytes, MessageHeader& header) {
    // Zones, points and every field not stored in the 190 bytes start at 0.
    header = MessageHeader();
    copyField(header.fromName, bytes + msg_offset::FROM, sizeof header.fromName, true);
    copyField(header.toName, bytes + msg_offset::TO, sizeof header.toName, true);
    copyField(header.subject, bytes + msg_offset::SUBJECT, sizeof header.subject, true);
    copyField(header.dateText, bytes + msg_offset::DATE_TEXT, sizeof header.dateText, false);
    header.replies[TIMES_READ_SLOT] = decodeUInt16(bytes + msg_offset::TIMES_READ);
    header.destination.node = decodeInt16(bytes + msg_offset::DEST_NODE);
    header.origin.node = decodeInt16(bytes + msg_offset::ORIG_NODE);
    header.replies[COST_SLOT] = decodeUInt16(bytes + msg_offset::COST);
    header.origin.net = decodeInt16(bytes + msg_offset::ORIG_NET);
    header.destination.net = decodeInt16(bytes + msg_offset::DEST_NET);
    header.replyTo = decodeUInt16(bytes + msg_offset::REPLY_TO);
    header.attributes = decodeUInt16(bytes + msg_offset::ATTRIBUTES);
    header.replies[NEXT_REPLY_SLOT] = decodeUInt16(bytes + msg_offset::NEXT_REPLY);

    DosStamp written = loadDosStamp(bytes + msg_offset::DATE_WRITTEN);
    DosStamp arrived = loadDosStamp(bytes + msg_offset::DATE_ARRIVED);
    // The arrived stamp is taken only when the written stamp is plausible as well. Otherwise the
    // written stamp comes from the date text and the arrived stamp stays 0.
    if (isPlausibleDosStamp(written)) {
        header.dateWritten = written;
        if (isPlausibleDosStamp(arrived)) header.dateArrived = arrived;
    } else {
        header.dateWritten = dosStampOfFidoDate(header.dateText, sizeof header.dateText);
    }
}

void splitControlLines(std::string_view body, std::string& control, std::string& text) {
    control.clear();
    std::size_t textStart = 0;
    std::size_t pos = 0;
    while (pos < body.size() && isLineEnd(body[pos])) ++pos;
    while (startsControlLine(body, pos)) {
        if (body[pos] == CONTROL_MARK) ++pos;
        std::size_t end = pos;
        while (end < body.size() && !isLineEnd(body[end])) ++end;
        // Each line is stored with one ^A, whether the body had one (dropped above) or it was an
        // "AREA:" line.
        control += CONTROL_MARK;
        control.append(body, pos, end - pos);
        // The text starts after the single line end that closes the last control line. Blank lines
        // after it stay in the text. Example: "\x01MSGID: x\r\rHello" gives control "\x01MSGID: x"
        // and text "\rHello".
        textStart = skipLineEnd(body, end);
        pos = textStart;
        while (pos < body.size() && isLineEnd(body[pos])) ++pos;
    }
    text.assign(body.substr(textStart));
}

void applyAddressLines(const std::string& control, std::uint16_t defaultZone, MessageHeader& header) {
    // Both zones start at the default and both points at 0, so a missing line leaves them that
    // way.
    header.origin.zone = header.destination.zone = static_cast<std::int16_t>(defaultZone);
    header.origin.point = header.destination.point = 0;
    AddressLines lines = parseAddressLines(control);
    // INTL zones are used only when its destination and origin net/node both match the header's;
    // otherwise both zones keep the default.
    if (lines.hasIntl && lines.intlDestination.net == header.destination.net &&
        lines.intlDestination.node == header.destination.node && lines.intlOrigin.net == header.origin.net &&
        lines.intlOrigin.node == header.origin.node) {
        header.destination.zone = lines.intlDestination.zone;
        header.origin.zone = lines.intlOrigin.zone;
    }
    // Points are taken from FMPT and TOPT whether or not INTL was used.
    if (lines.hasFmpt) header.origin.point = lines.fmpt;
    if (lines.hasTopt) header.destination.point = lines.topt;
}

bool readMsgFile(const std::string& bytes, std::uint16_t defaultZone, MsgContent& content) {
    // A file shorter than the header is rejected before any field is read.
    if (bytes.size() < MSG_HEADER_SIZE) return false;
    decodeMsgHeader(reinterpret_cast<const unsigned char*>(bytes.data()), content.header);
    std::size_t bodyEnd = bytes.find('\0', MSG_HEADER_SIZE);
    // A body with no NUL runs to the end of the file.
    if (bodyEnd == std::string::npos) bodyEnd = bytes.size();
    // The body is split where it lies, so that no further copy of it is made.
    splitControlLines(std::string_view(bytes).substr(MSG_HEADER_SIZE, bodyEnd - MSG_HEADER_SIZE), content.control,
                      content.text);
    applyAddressLines(content.control, defaultZone, content.header);
    return true;
}
