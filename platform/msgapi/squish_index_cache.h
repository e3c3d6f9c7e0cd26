// Records of a Squish index read a chunk at a time, kept while the base is
// known not to have changed (its generation).
#pragma once

#include "squish_file.h"
#include "squish_format.h"

#include <cstdint>
#include <vector>

class SquishIndexCache {
public:
    // Records read at a time.
    static constexpr std::uint32_t CHUNK_RECORDS = 4096;

    // Record `position` of `index`, of the first `limit` records; the chunk
    // around it is read unless it is at hand for `generation`, or, with
    // `alone`, just that record.
    bool record(SquishFile& index, std::uint32_t position, std::uint32_t limit, std::uint64_t generation, bool alone,
                SquishIndexRecord& record);
    // Keeps a cached record true after its hash was rewritten.
    void setHash(std::uint32_t position, std::uint64_t generation, std::uint32_t hash);

private:
    bool holds(std::uint32_t position, std::uint64_t generation) const;
    bool load(SquishFile& index, std::uint32_t position, std::uint32_t limit);

    std::vector<SquishIndexRecord> records_;
    std::uint32_t first_ = 0;
    std::uint64_t generation_ = 0;
};

// Records read or written at a time when the index is gone through whole.
constexpr std::uint32_t INDEX_RECORDS_PER_PASS = 65536;

// Reads `count` records from `first` of `index`.
bool readIndexRecords(SquishFile& index, std::uint32_t first, std::uint32_t count,
                      std::vector<SquishIndexRecord>& records);
// The stored form of `count` records.
std::string encodeIndexRecords(const SquishIndexRecord* records, std::size_t count);
