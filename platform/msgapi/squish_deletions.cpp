#include "squish_deletions.h"

#include <algorithm>

std::uint32_t SquishDeletions::indexPosition(std::uint32_t position) const {
    // The first pending deletion with more survivors before it than `position`.
    std::size_t low = 0;
    std::size_t high = positions_.size();
    while (low < high) {
        std::size_t middle = (low + high) / 2;
        if (positions_[middle] - middle > position)
            high = middle;
        else
            low = middle + 1;
    }
    return position + static_cast<std::uint32_t>(low);
}

void SquishDeletions::add(std::uint32_t indexPosition) {
    assert(!std::binary_search(positions_.begin(), positions_.end(), indexPosition));
    positions_.insert(std::upper_bound(positions_.begin(), positions_.end(), indexPosition), indexPosition);
}

void SquishDeletions::compact(const std::vector<SquishIndexRecord>& records, std::uint32_t start, Compaction& state,
                              std::vector<SquishIndexRecord>& kept) const {
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::uint32_t position = start + static_cast<std::uint32_t>(i);
        while (state.next < positions_.size() && positions_[state.next] < position) ++state.next;
        if (state.next < positions_.size() && positions_[state.next] == position) {
            state.removed.push_back(records[i].offset);
            state.inGap = true;
            continue;
        }
        if (state.inGap) state.gaps.emplace_back(state.before, records[i].offset);
        state.inGap = false;
        state.before = records[i].offset;
        kept.push_back(records[i]);
    }
}

void SquishDeletions::finish(Compaction& state) {
    if (state.inGap) state.gaps.emplace_back(state.before, 0);
    state.inGap = false;
}
