#include "msgapi.h"

#include "byte_order.h"

#include <cstring>

namespace {

void encodeAddress(const FidoAddress& address, unsigned char* bytes) {
    encodeInt16(bytes, address.zone);
    encodeInt16(bytes + 2, address.net);
    encodeInt16(bytes + 4, address.node);
    encodeInt16(bytes + 6, address.point);
}

FidoAddress decodeAddress(const unsigned char* bytes) {
    return {decodeInt16(bytes), decodeInt16(bytes + 2), decodeInt16(bytes + 4), decodeInt16(bytes + 6)};
}

void encodeStamp(const DosStamp& stamp, unsigned char* bytes) {
    encodeUInt16(bytes, stamp.date);
    encodeUInt16(bytes + 2, stamp.time);
}

DosStamp decodeStamp(const unsigned char* bytes) { return {decodeUInt16(bytes), decodeUInt16(bytes + 2)}; }

}  // namespace

void encodeMessageHeader(const MessageHeader& header, unsigned char* bytes) {
    encodeUInt32(bytes, header.attributes);
    std::memcpy(bytes + 4, header.fromName, sizeof header.fromName);
    std::memcpy(bytes + 40, header.toName, sizeof header.toName);
    std::memcpy(bytes + 76, header.subject, sizeof header.subject);
    encodeAddress(header.origin, bytes + 148);
    encodeAddress(header.destination, bytes + 156);
    encodeStamp(header.dateWritten, bytes + 164);
    encodeStamp(header.dateArrived, bytes + 168);
    encodeInt16(bytes + 172, header.utcOffset);
    encodeUInt32(bytes + 174, header.replyTo);
    for (int i = 0; i < 9; ++i) encodeUInt32(bytes + 178 + 4 * i, header.replies[i]);
    encodeUInt32(bytes + 214, header.messageId);
    std::memcpy(bytes + 218, header.dateText, sizeof header.dateText);
}

void decodeMessageHeader(const unsigned char* bytes, MessageHeader& header) {
    header.attributes = decodeUInt32(bytes);
    std::memcpy(header.fromName, bytes + 4, sizeof header.fromName);
    std::memcpy(header.toName, bytes + 40, sizeof header.toName);
    std::memcpy(header.subject, bytes + 76, sizeof header.subject);
    header.origin = decodeAddress(bytes + 148);
    header.destination = decodeAddress(bytes + 156);
    header.dateWritten = decodeStamp(bytes + 164);
    header.dateArrived = decodeStamp(bytes + 168);
    header.utcOffset = decodeInt16(bytes + 172);
    header.replyTo = decodeUInt32(bytes + 174);
    for (int i = 0; i < 9; ++i) header.replies[i] = decodeUInt32(bytes + 178 + 4 * i);
    header.messageId = decodeUInt32(bytes + 214);
    std::memcpy(header.dateText, bytes + 218, sizeof header.dateText);
}
