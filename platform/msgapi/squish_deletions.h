// Deletions of a Squish base collected while its lock is held: positions in
// the index file, applied together so that deleting every message of a large
// base rewrites the index once rather than once per message.
#pragma once

#include "squish_format.h"

#include <cstdint>
#include <string>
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
    // with the deleted ones left out and as many blank records at the end;
    // the frames of the deleted ones go to `removed`.
    std::string compact(const std::vector<SquishIndexRecord>& records, std::vector<std::uint32_t>& removed) const;

private:
    std::vector<std::uint32_t> positions_;
};
