// Index positions of a Squish base that are no messages of the view:
// deletions collected while its lock is held, written together as tombstones
// in place, and those tombstones until the index is compacted without them
// (once, when they are many or the base is closed), so that deleting every
// message of a large base rewrites the index a bounded number of times.
#pragma once

#include "squish_format.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

class SquishDeletions {
public:
    // Every index position out of the view: pending deletions and records
    // already written as tombstones.
    bool empty() const { return positions_.empty(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(positions_.size()); }
    // Deletions not yet written as tombstones.
    bool hasPending() const { return !pending_.empty(); }
    const std::vector<std::uint32_t>& pending() const { return pending_; }
    bool contains(std::uint32_t indexPosition) const;
    // Messages of the view before index position `indexPosition`.
    std::uint32_t keptBefore(std::uint32_t indexPosition) const;
    // The last index position below `end` that is no tombstone (pending
    // deletions count as records); -1 when there is none.
    std::int64_t lastRecordBelow(std::uint32_t end) const;
    // The first index position deleted.
    std::uint32_t first() const {
        assert(!positions_.empty());
        return positions_.front();
    }
    // The index position of message `position` without the positions out of the view.
    std::uint32_t indexPosition(std::uint32_t position) const;
    // A pending deletion.
    void add(std::uint32_t indexPosition);
    // A tombstone found in the index file.
    void addTombstone(std::uint32_t indexPosition);
    // The pending deletions are tombstones now.
    void markWritten() { pending_.clear(); }
    // Drops the pending deletions (the messages stay).
    void dropPending();
    void clear() {
        positions_.clear();
        pending_.clear();
    }

    // Compacts `bytes`, stored records read from index position `start` on,
    // in place: the records out of the view are left out. Runs of kept
    // records move as they are, undecoded. `next` is the first position not
    // yet met, 0 for the first chunk.
    void compact(std::string& bytes, std::uint32_t start, std::size_t& next) const;

private:
    std::vector<std::uint32_t> positions_;
    std::vector<std::uint32_t> pending_;
};
