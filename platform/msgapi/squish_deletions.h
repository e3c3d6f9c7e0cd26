// Deletions of a Squish base collected while its lock is held: positions in
// the index file, applied together so that deleting every message of a large
// base rewrites the index once rather than once per message.
#pragma once

#include "squish_format.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class SquishDeletions {
public:
    bool empty() const { return positions_.empty(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(positions_.size()); }
    // The first index position deleted (the set is not empty).
    std::uint32_t first() const { return positions_.front(); }
    // The index position of message `position` as the pending deletions leave them.
    std::uint32_t indexPosition(std::uint32_t position) const;
    void add(std::uint32_t indexPosition);
    void clear() { positions_.clear(); }

    // The stored form of the index records `records` (read from first() on)
    // with the deleted ones left out and as many blank records at the end.
    // The frames of the deleted ones go to `removed`; each run of deleted
    // records goes to `gaps` as the frames of the kept records around it
    // (0 at either end of the index), `before` being the frame of the record
    // just before first().
    std::string compact(const std::vector<SquishIndexRecord>& records, std::uint32_t before,
                        std::vector<std::uint32_t>& removed,
                        std::vector<std::pair<std::uint32_t, std::uint32_t>>& gaps) const;

private:
    std::vector<std::uint32_t> positions_;
};
