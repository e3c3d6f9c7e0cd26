// Deletions of a Squish base collected while its lock is held: positions in
// the index file, applied together so that deleting every message of a large
// base rewrites the index once rather than once per message.
#pragma once

#include "squish_format.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class SquishDeletions {
public:
    // What a compaction has found so far, fed chunk by chunk from first() on.
    struct Compaction {
        // The frame of the last kept record before the records fed next.
        std::uint32_t before = 0;
        bool inGap = false;
        // The next pending deletion to meet.
        std::size_t next = 0;
        // The frames of the deleted records.
        std::vector<std::uint32_t> removed;
        // Each run of deleted records as the frames of the kept records
        // around it (0 at either end of the index).
        std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps;
    };

    bool empty() const { return positions_.empty(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(positions_.size()); }
    // The first index position deleted.
    std::uint32_t first() const {
        assert(!positions_.empty());
        return positions_.front();
    }
    // The index position of message `position` as the pending deletions leave them.
    std::uint32_t indexPosition(std::uint32_t position) const;
    void add(std::uint32_t indexPosition);
    void clear() { positions_.clear(); }

    // Compacts `bytes`, stored records read from index position `start` on,
    // in place: the deleted ones are left out, noted in `state`. Runs of kept
    // records move as they are, undecoded.
    void compact(std::string& bytes, std::uint32_t start, Compaction& state) const;
    // Closes the last run of deleted records.
    static void finish(Compaction& state);

private:
    std::vector<std::uint32_t> positions_;
};
