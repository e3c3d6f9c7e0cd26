/*
 * Converts Squish base headers, frame headers and index records between their little-endian stored
 * form and the structs, field by field at fixed offsets, and computes a 31-bit hash of a name.
 * Only the base header is checked as it is decoded; for frame headers SquishFrames::read checks
 * the id.
 */
#include "squish_format.h"

#include "msgapi.h"

#include "byte_order.h"

#include <cstring>

bool decodeSquishBaseHeader(const unsigned char* bytes, SquishBaseHeader& header) {
    // Every field is stored in `header` before the check, so on false it holds the unsound values.
    std::uint16_t length = decodeUInt16(bytes);
    header.messageCount = decodeUInt32(bytes + squish_header_offset::MESSAGE_COUNT);
    header.highMessage = decodeUInt32(bytes + squish_header_offset::HIGH_MESSAGE);
    header.skipMessages = decodeUInt32(bytes + squish_header_offset::SKIP_MESSAGES);
    header.highWater = decodeUInt32(bytes + squish_header_offset::HIGH_WATER);
    header.nextId = decodeUInt32(bytes + squish_header_offset::NEXT_ID);
    header.beginFrame = decodeUInt32(bytes + squish_header_offset::BEGIN_FRAME);
    header.lastFrame = decodeUInt32(bytes + squish_header_offset::LAST_FRAME);
    header.freeFrame = decodeUInt32(bytes + squish_header_offset::FREE_FRAME);
    header.lastFreeFrame = decodeUInt32(bytes + squish_header_offset::LAST_FREE_FRAME);
    header.endFrame = decodeUInt32(bytes + squish_header_offset::END_FRAME);
    header.maxMessages = decodeUInt32(bytes + squish_header_offset::MAX_MESSAGES);
    header.keepDays = decodeUInt16(bytes + squish_header_offset::KEEP_DAYS);
    std::uint16_t frameHeaderSize = decodeUInt16(bytes + squish_header_offset::FRAME_HEADER_SIZE);

    const SquishBaseHeader& h = header;
    // Formed in 64 bits so that nextId 0xFFFFFFFF does not wrap to 0 and reject every count.
    std::uint64_t idLimit = std::uint64_t(h.nextId) + 1;
    // Chain offsets are only checked against endFrame here; whether a frame lies there is left to
    // the frame reader.
    return length == SQUISH_BASE_HEADER_SIZE && frameHeaderSize == SQUISH_FRAME_HEADER_SIZE &&
           h.messageCount == h.highMessage && h.messageCount <= idLimit && h.messageCount <= SQUISH_MAX_MESSAGES &&
           h.endFrame >= SQUISH_BASE_HEADER_SIZE && h.beginFrame <= h.endFrame && h.lastFrame <= h.endFrame &&
           h.freeFrame <= h.endFrame && h.lastFreeFrame <= h.endFrame;
}

void encodeSquishBaseHeader(const SquishBaseHeader& header, unsigned char* bytes) {
    // Zeroing first leaves every byte no field covers at 0; both size words are written from the
    // constants, not from `header`.
    std::memset(bytes, 0, SQUISH_BASE_HEADER_SIZE);
    encodeUInt16(bytes, SQUISH_BASE_HEADER_SIZE);
    encodeUInt32(bytes + squish_header_offset::MESSAGE_COUNT, header.messageCount);
    encodeUInt32(bytes + squish_header_offset::HIGH_MESSAGE, header.highMessage);
    encodeUInt32(bytes + squish_header_offset::SKIP_MESSAGES, header.skipMessages);
    encodeUInt32(bytes + squish_header_offset::HIGH_WATER, header.highWater);
    encodeUInt32(bytes + squish_header_offset::NEXT_ID, header.nextId);
    encodeUInt32(bytes + squish_header_offset::BEGIN_FRAME, header.beginFrame);
    encodeUInt32(bytes + squish_header_offset::LAST_FRAME, header.lastFrame);
    encodeUInt32(bytes + squish_header_offset::FREE_FRAME, header.freeFrame);
    encodeUInt32(bytes + squish_header_offset::LAST_FREE_FRAME, header.lastFreeFrame);
    encodeUInt32(bytes + squish_header_offset::END_FRAME, header.endFrame);
    encodeUInt32(bytes + squish_header_offset::MAX_MESSAGES, header.maxMessages);
    encodeUInt16(bytes + squish_header_offset::KEEP_DAYS, header.keepDays);
    encodeUInt16(bytes + squish_header_offset::FRAME_HEADER_SIZE, SQUISH_FRAME_HEADER_SIZE);
}

void decodeSquishFrameHeader(const unsigned char* bytes, SquishFrameHeader& frame) {
    frame.id = decodeUInt32(bytes);
    frame.next = decodeUInt32(bytes + squish_frame_offset::NEXT);
    frame.prev = decodeUInt32(bytes + squish_frame_offset::PREV);
    frame.frameLength = decodeUInt32(bytes + squish_frame_offset::FRAME_LENGTH);
    frame.messageLength = decodeUInt32(bytes + squish_frame_offset::MESSAGE_LENGTH);
    frame.controlLength = decodeUInt32(bytes + squish_frame_offset::CONTROL_LENGTH);
    frame.type = decodeUInt16(bytes + squish_frame_offset::TYPE);
}

void encodeSquishFrameHeader(const SquishFrameHeader& frame, unsigned char* bytes) {
    encodeUInt32(bytes, frame.id);
    encodeUInt32(bytes + squish_frame_offset::NEXT, frame.next);
    encodeUInt32(bytes + squish_frame_offset::PREV, frame.prev);
    encodeUInt32(bytes + squish_frame_offset::FRAME_LENGTH, frame.frameLength);
    encodeUInt32(bytes + squish_frame_offset::MESSAGE_LENGTH, frame.messageLength);
    encodeUInt32(bytes + squish_frame_offset::CONTROL_LENGTH, frame.controlLength);
    encodeUInt16(bytes + squish_frame_offset::TYPE, frame.type);
    // The two bytes after the type are written as 0, filling the 28-byte frame header; decoding
    // ignores them.
    encodeUInt16(bytes + squish_frame_offset::TYPE + 2, 0);
}

void decodeSquishIndexRecord(const unsigned char* bytes, SquishIndexRecord& record) {
    record.offset = decodeUInt32(bytes);
    record.messageId = decodeUInt32(bytes + squish_index_offset::MESSAGE_ID);
    record.hash = decodeUInt32(bytes + squish_index_offset::HASH);
}

void encodeSquishIndexRecord(const SquishIndexRecord& record, unsigned char* bytes) {
    encodeUInt32(bytes, record.offset);
    encodeUInt32(bytes + squish_index_offset::MESSAGE_ID, record.messageId);
    encodeUInt32(bytes + squish_index_offset::HASH, record.hash);
}

std::uint32_t squishNameHash(const char* name, std::size_t size) {
    std::uint32_t hash = 0;
    // Stops after `size` bytes or at the first NUL, whichever comes first, so the name need not be
    // terminated.
    for (std::size_t i = 0; i < size && name[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Only ASCII capitals are folded, so the hash ignores their case; other bytes are used as
        // they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        hash = (hash << 4) + c;
        std::uint32_t top = hash & 0xF0000000u;
        // Once bits 28-31 are set they are ORed down into bits 4-7 on each later step. Example:
        // "Ab" gives 0x61, then 0x610 + 0x62 = 0x672.
        if (top != 0) hash |= top >> 24;
    }
    // The mask keeps the result to 31 bits, so it never sets the bit INDEX_HASH_RECEIVED uses.
    return hash & 0x7FFFFFFFu;
}
