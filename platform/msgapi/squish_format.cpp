#include "squish_format.h"

#include "msgapi.h"

#include "byte_order.h"

#include <cstring>

bool decodeSquishBaseHeader(const unsigned char* bytes, SquishBaseHeader& header) {
    std::uint16_t length = decodeUInt16(bytes);
    header.messageCount = decodeUInt32(bytes + 4);
    header.highMessage = decodeUInt32(bytes + 8);
    header.skipMessages = decodeUInt32(bytes + 12);
    header.highWater = decodeUInt32(bytes + 16);
    header.nextId = decodeUInt32(bytes + 20);
    header.beginFrame = decodeUInt32(bytes + 104);
    header.lastFrame = decodeUInt32(bytes + 108);
    header.freeFrame = decodeUInt32(bytes + 112);
    header.lastFreeFrame = decodeUInt32(bytes + 116);
    header.endFrame = decodeUInt32(bytes + 120);
    header.maxMessages = decodeUInt32(bytes + 124);
    header.keepDays = decodeUInt16(bytes + 128);
    std::uint16_t frameHeaderSize = decodeUInt16(bytes + 130);

    const SquishBaseHeader& h = header;
    std::uint64_t idLimit = std::uint64_t(h.nextId) + 1;
    return length == SQUISH_BASE_HEADER_SIZE && frameHeaderSize == SQUISH_FRAME_HEADER_SIZE &&
           h.messageCount == h.highMessage && h.messageCount <= idLimit &&
           h.messageCount <= SQUISH_MAX_MESSAGES && h.endFrame >= SQUISH_BASE_HEADER_SIZE &&
           h.beginFrame <= h.endFrame && h.lastFrame <= h.endFrame && h.freeFrame <= h.endFrame &&
           h.lastFreeFrame <= h.endFrame;
}

void encodeSquishBaseHeader(const SquishBaseHeader& header, unsigned char* bytes) {
    std::memset(bytes, 0, SQUISH_BASE_HEADER_SIZE);
    encodeUInt16(bytes, SQUISH_BASE_HEADER_SIZE);
    encodeUInt32(bytes + 4, header.messageCount);
    encodeUInt32(bytes + 8, header.highMessage);
    encodeUInt32(bytes + 12, header.skipMessages);
    encodeUInt32(bytes + 16, header.highWater);
    encodeUInt32(bytes + 20, header.nextId);
    encodeUInt32(bytes + 104, header.beginFrame);
    encodeUInt32(bytes + 108, header.lastFrame);
    encodeUInt32(bytes + 112, header.freeFrame);
    encodeUInt32(bytes + 116, header.lastFreeFrame);
    encodeUInt32(bytes + 120, header.endFrame);
    encodeUInt32(bytes + 124, header.maxMessages);
    encodeUInt16(bytes + 128, header.keepDays);
    encodeUInt16(bytes + 130, SQUISH_FRAME_HEADER_SIZE);
}

void decodeSquishFrameHeader(const unsigned char* bytes, SquishFrameHeader& frame) {
    frame.id = decodeUInt32(bytes);
    frame.next = decodeUInt32(bytes + 4);
    frame.prev = decodeUInt32(bytes + 8);
    frame.frameLength = decodeUInt32(bytes + 12);
    frame.messageLength = decodeUInt32(bytes + 16);
    frame.controlLength = decodeUInt32(bytes + 20);
    frame.type = decodeUInt16(bytes + 24);
}

void encodeSquishFrameHeader(const SquishFrameHeader& frame, unsigned char* bytes) {
    encodeUInt32(bytes, frame.id);
    encodeUInt32(bytes + 4, frame.next);
    encodeUInt32(bytes + 8, frame.prev);
    encodeUInt32(bytes + 12, frame.frameLength);
    encodeUInt32(bytes + 16, frame.messageLength);
    encodeUInt32(bytes + 20, frame.controlLength);
    encodeUInt16(bytes + 24, frame.type);
    encodeUInt16(bytes + 26, 0);
}

void decodeSquishIndexRecord(const unsigned char* bytes, SquishIndexRecord& record) {
    record.offset = decodeUInt32(bytes);
    record.messageId = decodeUInt32(bytes + 4);
    record.hash = decodeUInt32(bytes + 8);
}

void encodeSquishIndexRecord(const SquishIndexRecord& record, unsigned char* bytes) {
    encodeUInt32(bytes, record.offset);
    encodeUInt32(bytes + 4, record.messageId);
    encodeUInt32(bytes + 8, record.hash);
}

std::uint32_t squishNameHash(const char* name, std::size_t size) {
    std::uint32_t hash = 0;
    for (std::size_t i = 0; i < size && name[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        hash = (hash << 4) + c;
        std::uint32_t top = hash & 0xF0000000u;
        if (top != 0) hash |= top >> 24;
    }
    return hash & 0x7FFFFFFFu;
}
