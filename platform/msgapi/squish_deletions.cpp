/*
 * Keeps positions_, every index position out of the view, and pending_, its subset not yet written
 * as tombstones, both ascending. add feeds both, addTombstone only positions_, and dropPending
 * takes pending_ out of positions_. Lookups binary-search positions_, and compact filters index
 * bytes chunk by chunk, the caller carrying `next` from one chunk to the following.
 */
#include "squish_deletions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

std::uint32_t SquishDeletions::indexPosition(std::uint32_t position) const {
    // The first pending deletion with more survivors before it than `position`.
    std::size_t low = 0;
    std::size_t high = positions_.size();
    while (low < high) {
        std::size_t middle = (low + high) / 2;
        // positions_[middle] - middle is the number of kept positions before that deletion and
        // never falls as middle grows, so the search finds the first one above `position`.
        if (positions_[middle] - middle > position)
            high = middle;
        else
            low = middle + 1;
    }
    // Each of the `low` deletions lies before the answer. With positions_ {1,3}, position 1 gives
    // low 1 and index position 2.
    return position + static_cast<std::uint32_t>(low);
}

namespace {

void insertSorted(std::vector<std::uint32_t>& positions, std::uint32_t position) {
    positions.insert(std::upper_bound(positions.begin(), positions.end(), position), position);
}

}  // namespace

bool SquishDeletions::contains(std::uint32_t indexPosition) const {
    return std::binary_search(positions_.begin(), positions_.end(), indexPosition);
}

std::uint32_t SquishDeletions::keptBefore(std::uint32_t indexPosition) const {
    auto below = std::lower_bound(positions_.begin(), positions_.end(), indexPosition) - positions_.begin();
    return indexPosition - static_cast<std::uint32_t>(below);
}

std::int64_t SquishDeletions::lastRecordBelow(std::uint32_t end) const {
    auto at = std::lower_bound(positions_.begin(), positions_.end(), end);
    std::int64_t position = std::int64_t(end) - 1;
    // Walks back over tombstones just below end; a pending deletion counts as a record and stops
    // the walk. With tombstones {4,5} and end 6 the result is 3; with 5 pending it is 5.
    while (at != positions_.begin() && *std::prev(at) == position &&
           !std::binary_search(pending_.begin(), pending_.end(), *std::prev(at))) {
        --at;
        --position;
    }
    return position;
}

void SquishDeletions::add(std::uint32_t indexPosition) {
    assert(!contains(indexPosition));
    insertSorted(positions_, indexPosition);
    insertSorted(pending_, indexPosition);
}

void SquishDeletions::addTombstone(std::uint32_t indexPosition) {
    assert(!contains(indexPosition));
    insertSorted(positions_, indexPosition);
}

void SquishDeletions::dropPending() {
    std::vector<std::uint32_t> kept;
    // set_difference needs both vectors ascending, which insertSorted keeps.
    std::set_difference(positions_.begin(), positions_.end(), pending_.begin(), pending_.end(),
                        std::back_inserter(kept));
    positions_ = std::move(kept);
    pending_.clear();
}

void SquishDeletions::compact(std::string& bytes, std::uint32_t start, std::size_t& next) const {
    auto* records = reinterpret_cast<unsigned char*>(bytes.data());
    std::size_t count = bytes.size() / SQUISH_INDEX_RECORD_SIZE;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count;) {
        std::uint32_t position = start + static_cast<std::uint32_t>(i);
        while (next < positions_.size() && positions_[next] < position) ++next;
        if (next < positions_.size() && positions_[next] == position) {
            ++i;
            continue;
        }
        // Records i up to the next deletion are kept.
        std::size_t end = count;
        // positions_[next] is above position, hence above start, so the run end is positive. With
        // start 10, five records and deletion 12, records 0-1 stay, 2 is skipped, 3-4 move down
        // and 48 bytes remain.
        if (next < positions_.size()) end = std::min<std::size_t>(count, positions_[next] - start);
        if (kept != i)
            std::memmove(records + kept * SQUISH_INDEX_RECORD_SIZE, records + i * SQUISH_INDEX_RECORD_SIZE,
                         (end - i) * SQUISH_INDEX_RECORD_SIZE);
        kept += end - i;
        i = end;
    }
    bytes.resize(kept * SQUISH_INDEX_RECORD_SIZE);
}
