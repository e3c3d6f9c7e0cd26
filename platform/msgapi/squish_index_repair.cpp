// An index left with tombstones (a process that did not compact them), or by
// a compaction cut off inside its writes: records that hold no message
// (tombstones, blank records), that repeat one (the same id again), or that
// were torn between two records (their frame holds another id) are taken
// out, in the same crash-safe order as any deletion.
#include "squish_base.h"

#include "byte_order.h"
#include "msgapi.h"

#include <algorithm>
#include <unordered_set>

bool SquishBase::frameHoldsId(std::uint32_t offset, std::uint32_t id) {
    SquishFrameHeader frame;
    if (!loadFrame(offset, frame)) return false;
    const unsigned char* header = data_.view(std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE, MESSAGE_HEADER_SIZE);
    if (!header) return false;
    // Older writers leave the id out of the header; then the index is trusted.
    return !(decodeUInt32(header + message_offset::ATTRIBUTES) & ATTR_UID_PRESENT) ||
           decodeUInt32(header + message_offset::MESSAGE_ID) == id;
}

bool SquishBase::repairIndex() {
    if (repairing_) return false;
    repairing_ = true;
    bool wasLocked = locked_;
    bool ok = wasLocked || beginChange();
    if (ok) {
        std::vector<SquishIndexRecord> all;
        std::vector<SquishIndexRecord> records;
        for (std::uint32_t first = 0; first < diskCount_ && ok; first += INDEX_RECORDS_PER_PASS) {
            ok = readIndexRecords(index_, first, std::min(INDEX_RECORDS_PER_PASS, diskCount_ - first), records);
            all.insert(all.end(), records.begin(), records.end());
        }
        // Frames named by more than one record: each record must be the frame's own.
        std::vector<std::uint32_t> offsets;
        for (const SquishIndexRecord& record : all)
            if (record.offset != 0) offsets.push_back(record.offset);
        std::sort(offsets.begin(), offsets.end());
        std::vector<std::uint32_t> shared;
        for (std::size_t i = 1; i < offsets.size(); ++i)
            if (offsets[i] == offsets[i - 1] && (shared.empty() || shared.back() != offsets[i]))
                shared.push_back(offsets[i]);
        std::unordered_set<std::uint32_t> ids;
        for (std::uint32_t position = 0; position < all.size() && ok; ++position) {
            const SquishIndexRecord& record = all[position];
            if (deletions_.contains(position)) continue;
            bool drop = record.offset == 0 ||
                        (std::binary_search(shared.begin(), shared.end(), record.offset) &&
                         !frameHoldsId(record.offset, record.messageId)) ||
                        !ids.insert(record.messageId).second;
            if (!drop) continue;
            if (!deletions_.hasPending()) failuresBeforeDeletions_ = newMessageFailures();
            deletions_.add(position);
        }
        ok = ok && applyDeletions(true);
        if (!wasLocked) endChange();
    }
    repairing_ = false;
    return ok;
}

bool SquishBase::loadTombstones(std::uint32_t count) {
    deletions_.clear();
    loadedIndexSound_ = true;
    std::uint32_t lastId = 0;
    std::vector<SquishIndexRecord> records;
    for (std::uint32_t first = 0; first < count; first += INDEX_RECORDS_PER_PASS) {
        if (!readIndexRecords(index_, first, std::min(INDEX_RECORDS_PER_PASS, count - first), records)) return false;
        for (std::uint32_t i = 0; i < records.size(); ++i) {
            if (records[i].offset == 0) deletions_.addTombstone(first + i);
            if (records[i].offset == 0 || records[i].messageId <= lastId) loadedIndexSound_ = false;
            lastId = records[i].messageId;
        }
    }
    return true;
}
