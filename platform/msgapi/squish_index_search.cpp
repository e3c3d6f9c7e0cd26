// Finding a message of a Squish base by its unique id.
#include "squish_base.h"

namespace {

// Records at most a chunk of the index apart are read through the chunk at
// hand; farther ones one by one.
constexpr std::uint32_t NEAR_RECORDS = SquishIndexCache::CHUNK_RECORDS;

}  // namespace

// Narrows [low, high) to the positions between `near` and the first one whose
// id is at least `id`, stepping out from `near` by doubling strides: a message
// found near the last one costs a few records of one chunk, not a halving over
// the whole index.
void SquishBase::narrowAround(std::uint32_t id, std::uint32_t near, std::uint32_t& low, std::uint32_t& high) {
    SquishIndexRecord record;
    if (near >= high || !recordAt(near, record)) return;
    std::uint64_t step = 1;
    if (record.messageId < id) {
        low = near + 1;
        for (std::uint64_t probe = near + step; probe < high; probe = near + step) {
            if (!readRecord(static_cast<std::uint32_t>(probe), record, step > NEAR_RECORDS)) return;
            if (record.messageId >= id) {
                high = static_cast<std::uint32_t>(probe);
                return;
            }
            low = static_cast<std::uint32_t>(probe) + 1;
            step *= 2;
        }
        return;
    }
    high = near;
    while (step <= near) {
        auto probe = static_cast<std::uint32_t>(near - step);
        if (!readRecord(probe, record, step > NEAR_RECORDS)) return;
        if (record.messageId < id) {
            low = probe + 1;
            return;
        }
        high = probe;
        step *= 2;
    }
}

std::int64_t SquishBase::positionOfId(std::uint32_t id, bool orLower, std::uint32_t near) {
    if (id == 0) return -1;
    std::uint32_t count = messageCount();
    std::uint32_t low = 0;
    std::uint32_t high = count;
    narrowAround(id, near, low, high);
    SquishIndexRecord record;
    while (low < high) {
        std::uint32_t middle = low + (high - low) / 2;
        if (!readRecord(middle, record, high - low > NEAR_RECORDS)) break;
        if (record.messageId < id)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < count && recordAt(low, record) && record.messageId == id) return low;
    // Not found by halving: the index may be out of order, so look at every record.
    std::int64_t lower = -1;
    for (std::uint32_t position = 0; position < count; ++position) {
        if (!recordAt(position, record) || isBlankRecord(record)) continue;
        if (record.messageId == id) return position;
        if (record.messageId < id) lower = position;
    }
    return orLower ? lower : -1;
}
