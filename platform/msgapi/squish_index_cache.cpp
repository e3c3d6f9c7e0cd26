/*
 * Serves index records from one cached chunk, valid only while the caller's generation matches the
 * one it was read under. record() checks holds() first. On a miss it either reads just the one
 * record (alone) or calls load(), which empties the cache, clamps the limit to the records the
 * file holds and reads the aligned chunk around the position. setHash() patches a cached record
 * after an in-place rewrite, so the chunk need not be read again. The free functions decode and
 * encode runs of records for passes over the whole index.
 */
#include "squish_index_cache.h"

#include <algorithm>
#include <string>

bool readIndexRecords(SquishFile& index, std::uint32_t first, std::uint32_t count,
                      std::vector<SquishIndexRecord>& records) {
    // The buffer holds all `count` records at once; with a count of zero, records ends up empty.
    std::string bytes(std::size_t(count) * SQUISH_INDEX_RECORD_SIZE, '\0');
    if (!index.read(std::uint64_t(first) * SQUISH_INDEX_RECORD_SIZE, bytes.data(), bytes.size())) return false;
    records.resize(count);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::uint32_t i = 0; i < count; ++i) decodeSquishIndexRecord(in + i * SQUISH_INDEX_RECORD_SIZE, records[i]);
    return true;
}

std::string encodeIndexRecords(const SquishIndexRecord* records, std::size_t count) {
    std::string bytes(count * SQUISH_INDEX_RECORD_SIZE, '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < count; ++i) encodeSquishIndexRecord(records[i], out + i * SQUISH_INDEX_RECORD_SIZE);
    return bytes;
}

bool SquishIndexCache::holds(std::uint32_t position, std::uint64_t generation) const {
    // The subtraction runs only after position >= first_ has held, so it cannot wrap.
    return generation_ == generation && position >= first_ && position - first_ < records_.size();
}

bool SquishIndexCache::record(SquishFile& index, std::uint32_t position, std::uint32_t limit, std::uint64_t generation,
                              bool alone, SquishIndexRecord& record) {
    if (!holds(position, generation)) {
        // An alone read leaves the cached chunk and its generation as they were.
        if (alone) {
            unsigned char bytes[SQUISH_INDEX_RECORD_SIZE];
            if (position >= limit ||
                !index.read(std::uint64_t(position) * SQUISH_INDEX_RECORD_SIZE, bytes, sizeof bytes))
                return false;
            decodeSquishIndexRecord(bytes, record);
            return true;
        }
        if (!load(index, position, limit)) return false;
        // The generation is set only after a load succeeds. load() clears records_ first, so a
        // failed load leaves an empty cache that holds() rejects.
        generation_ = generation;
    }
    record = records_[position - first_];
    return true;
}

bool SquishIndexCache::load(SquishFile& index, std::uint32_t position, std::uint32_t limit) {
    records_.clear();
    generation_ = 0;
    // The known file size is refreshed only when the wanted record lies past it. For example,
    // position 10 needs 11 records' worth of bytes.
    if ((std::uint64_t(position) + 1) * SQUISH_INDEX_RECORD_SIZE > index.size()) index.refreshSize();
    limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, index.size() / SQUISH_INDEX_RECORD_SIZE));
    if (position >= limit) return false;
    // The chunk starts at the multiple of CHUNK_RECORDS at or below `position`. Position 5000
    // gives first_ 4096, which reads 4096 records, or 1904 when the limit is 6000.
    first_ = position - position % CHUNK_RECORDS;
    return readIndexRecords(index, first_, std::min(CHUNK_RECORDS, limit - first_), records_);
}

void SquishIndexCache::setHash(std::uint32_t position, std::uint64_t generation, std::uint32_t hash) {
    if (holds(position, generation)) records_[position - first_].hash = hash;
}
