/*
 * Converts a MessageHeader to and from its fixed byte layout, placing each field at its
 * message_offset position. Encode and decode visit the same fields at the same offsets in the same
 * order. Integers go through the byte-order helpers and dates through the DOS stamp helpers, while
 * text arrays are copied raw.
 */
#include "msgapi.h"

#include "byte_order.h"
#include "dos_date.h"
#include "squish_format.h"

#include <cstring>

void encodeMessageHeader(const MessageHeader& header, unsigned char* bytes) {
    encodeUInt32(bytes + message_offset::ATTRIBUTES, header.attributes);
    // Name and subject arrays are copied at their full declared sizes with no terminator check, so
    // any bytes after a shorter string are stored too.
    std::memcpy(bytes + message_offset::FROM, header.fromName, sizeof header.fromName);
    std::memcpy(bytes + message_offset::TO, header.toName, sizeof header.toName);
    std::memcpy(bytes + message_offset::SUBJECT, header.subject, sizeof header.subject);
    encodeFidoAddress(bytes + message_offset::ORIGIN, header.origin);
    encodeFidoAddress(bytes + message_offset::DESTINATION, header.destination);
    storeDosStamp(header.dateWritten, bytes + message_offset::DATE_WRITTEN);
    storeDosStamp(header.dateArrived, bytes + message_offset::DATE_ARRIVED);
    encodeInt16(bytes + message_offset::UTC_OFFSET, header.utcOffset);
    encodeUInt32(bytes + message_offset::REPLY_TO, header.replyTo);
    // The nine reply numbers are stored back to back, four bytes apart: replies[2] lands at
    // REPLIES + 8.
    for (int i = 0; i < 9; ++i) encodeUInt32(bytes + message_offset::REPLIES + 4 * i, header.replies[i]);
    encodeUInt32(bytes + message_offset::MESSAGE_ID, header.messageId);
    std::memcpy(bytes + message_offset::DATE_TEXT, header.dateText, sizeof header.dateText);
}

// The inverse of encodeMessageHeader. `bytes` must hold a whole header, because every offset is
// read without a bounds check.
void decodeMessageHeader(const unsigned char* bytes, MessageHeader& header) {
    header.attributes = decodeUInt32(bytes + message_offset::ATTRIBUTES);
    std::memcpy(header.fromName, bytes + message_offset::FROM, sizeof header.fromName);
    std::memcpy(header.toName, bytes + message_offset::TO, sizeof header.toName);
    std::memcpy(header.subject, bytes + message_offset::SUBJECT, sizeof header.subject);
    header.origin = decodeFidoAddress(bytes + message_offset::ORIGIN);
    header.destination = decodeFidoAddress(bytes + message_offset::DESTINATION);
    header.dateWritten = loadDosStamp(bytes + message_offset::DATE_WRITTEN);
    header.dateArrived = loadDosStamp(bytes + message_offset::DATE_ARRIVED);
    header.utcOffset = decodeInt16(bytes + message_offset::UTC_OFFSET);
    header.replyTo = decodeUInt32(bytes + message_offset::REPLY_TO);
    // Reads the same nine four-byte slots that encodeMessageHeader wrote.
    for (int i = 0; i < 9; ++i) header.replies[i] = decodeUInt32(bytes + message_offset::REPLIES + 4 * i);
    header.messageId = decodeUInt32(bytes + message_offset::MESSAGE_ID);
    std::memcpy(header.dateText, bytes + message_offset::DATE_TEXT, sizeof header.dateText);
}
