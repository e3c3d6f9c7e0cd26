#include "squish_deletions.h"

#include "squish_index_cache.h"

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
    positions_.insert(std::upper_bound(positions_.begin(), positions_.end(), indexPosition), indexPosition);
}

std::string SquishDeletions::compact(const std::vector<SquishIndexRecord>& records, std::uint32_t before,
                                     std::vector<std::uint32_t>& removed,
                                     std::vector<std::pair<std::uint32_t, std::uint32_t>>& gaps) const {
    std::vector<SquishIndexRecord> kept;
    kept.reserve(records.size());
    std::size_t next = 0;
    bool inGap = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::uint32_t position = first() + static_cast<std::uint32_t>(i);
        while (next < positions_.size() && positions_[next] < position) ++next;
        if (next < positions_.size() && positions_[next] == position) {
            removed.push_back(records[i].offset);
            inGap = true;
            continue;
        }
        if (inGap) gaps.emplace_back(before, records[i].offset);
        inGap = false;
        before = records[i].offset;
        kept.push_back(records[i]);
    }
    if (inGap) gaps.emplace_back(before, 0);
    kept.resize(records.size(), SquishIndexRecord{0, SQUISH_BLANK_ID, SQUISH_BLANK_ID});
    return encodeIndexRecords(kept.data(), kept.size());
}
