// Rewriting the 238-byte header of a Squish message in place (the received
// mark), and its index record's hash with it.
#include "squish_base.h"

#include "byte_order.h"
#include "msgapi.h"

#include <cstring>

bool SquishBase::rewriteHeader(std::uint32_t position, std::uint32_t id, const unsigned char* header,
                               std::uint32_t hash) {
    if (!locked_) return false;
    SquishIndexRecord record;
    std::int64_t at = position;
    if (!recordAt(position, record) || record.messageId != id) {
        at = positionOfId(id, false, position);
        if (at < 0 || !recordAt(static_cast<std::uint32_t>(at), record)) return false;
    }
    SquishFrameHeader frame;
    if (!loadFrame(record.offset, frame)) return false;
    unsigned char bytes[MESSAGE_HEADER_SIZE];
    std::memcpy(bytes, header, sizeof bytes);
    encodeUInt32(bytes + message_offset::ATTRIBUTES,
                 decodeUInt32(bytes + message_offset::ATTRIBUTES) | ATTR_UID_PRESENT);
    encodeUInt32(bytes + message_offset::MESSAGE_ID, id);
    // The header goes first: a reader that trusts the index's received bit
    // must never pass over a message whose header is not marked. When the
    // index record cannot follow, the header is put back, so that the two
    // agree after a single failed write.
    const std::uint64_t headerAt = std::uint64_t(record.offset) + SQUISH_FRAME_HEADER_SIZE;
    unsigned char before[MESSAGE_HEADER_SIZE];
    if (!data_.read(headerAt, before, sizeof before)) return false;
    if (!data_.write(headerAt, bytes, sizeof bytes)) return false;
    if (record.hash == hash) return true;
    record.hash = hash;
    unsigned char indexBytes[SQUISH_INDEX_RECORD_SIZE];
    encodeSquishIndexRecord(record, indexBytes);
    std::uint32_t disk = deletions_.indexPosition(static_cast<std::uint32_t>(at));
    if (!index_.write(std::uint64_t(disk) * SQUISH_INDEX_RECORD_SIZE, indexBytes, sizeof indexBytes)) {
        data_.write(headerAt, before, sizeof before);
        ++generation_;
        return false;
    }
    // The records read before stay true: only this one changed.
    cache_.setHash(disk, generation_, hash);
    return true;
}
