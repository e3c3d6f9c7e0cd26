// Finding a message of a Squish base by its unique id.
#include "squish_base.h"

std::int64_t SquishBase::positionOfId(std::uint32_t id, bool orLower) {
    if (id == 0) return -1;
    std::uint32_t count = messageCount();
    std::uint32_t low = 0;
    std::uint32_t high = count;
    SquishIndexRecord record;
    // Halving reads single records, not chunks of the index.
    while (low < high) {
        std::uint32_t middle = low + (high - low) / 2;
        if (!readRecord(middle, record, true)) break;
        if (record.messageId < id)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < count && readRecord(low, record, true) && record.messageId == id) return low;
    // Not found by halving: the index may be out of order, so look at every record.
    std::int64_t lower = -1;
    for (std::uint32_t position = 0; position < count; ++position) {
        if (!recordAt(position, record) || isBlankRecord(record)) continue;
        if (record.messageId == id) return position;
        if (record.messageId < id) lower = position;
    }
    return orLower ? lower : -1;
}
