#include "squish_deletions.h"

#include <algorithm>
#include <cstring>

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

void SquishDeletions::compact(std::string& bytes, std::uint32_t start, Compaction& state) const {
    auto* records = reinterpret_cast<unsigned char*>(bytes.data());
    auto frameAt = [&](std::size_t i) {
        SquishIndexRecord record;
        decodeSquishIndexRecord(records + i * SQUISH_INDEX_RECORD_SIZE, record);
        return record.offset;
    };
    std::size_t count = bytes.size() / SQUISH_INDEX_RECORD_SIZE;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count;) {
        std::uint32_t position = start + static_cast<std::uint32_t>(i);
        while (state.next < positions_.size() && positions_[state.next] < position) ++state.next;
        if (state.next < positions_.size() && positions_[state.next] == position) {
            state.removed.push_back(frameAt(i));
            state.inGap = true;
            ++i;
            continue;
        }
        // Records i up to the next deletion are kept.
        std::size_t end = count;
        if (state.next < positions_.size()) end = std::min<std::size_t>(count, positions_[state.next] - start);
        if (state.inGap) state.gaps.emplace_back(state.before, frameAt(i));
        state.inGap = false;
        state.before = frameAt(end - 1);
        if (kept != i)
            std::memmove(records + kept * SQUISH_INDEX_RECORD_SIZE, records + i * SQUISH_INDEX_RECORD_SIZE,
                         (end - i) * SQUISH_INDEX_RECORD_SIZE);
        kept += end - i;
        i = end;
    }
    bytes.resize(kept * SQUISH_INDEX_RECORD_SIZE);
}

void SquishDeletions::finish(Compaction& state) {
    if (state.inGap) state.gaps.emplace_back(state.before, 0);
    state.inGap = false;
}
