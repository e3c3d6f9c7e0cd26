/*
 * Works on the tail of the free chain through SquishFrames: lastTwo checks that the last free
 * frame and the one before it link soundly. reusableLast offers that frame for reuse, takeLast
 * unlinks it, and append chains freed frames after it, or starts a new chain when the old end is
 * unsound.
 */
#include "squish_free_chain.h"

#include <algorithm>

bool SquishFreeChain::lastTwo(std::uint32_t& last, SquishFrameHeader& lastFrame, std::uint32_t& before) {
    const SquishBaseHeader& header = frames_.baseHeader();
    last = header.lastFreeFrame;
    if (last == 0 || !frames_.read(last, lastFrame) || lastFrame.type != FRAME_FREE || lastFrame.next != 0 ||
        lastFrame.prev == last)
        return false;
    before = lastFrame.prev;
    // With no frame before it, the tail must also be the chain's head.
    if (before == 0) return header.freeFrame == last;
    SquishFrameHeader previous;
    return frames_.read(before, previous) && previous.type == FRAME_FREE && previous.next == last;
}

bool SquishFreeChain::overlapsIndexed(std::uint32_t start, std::uint64_t end,
                                      const std::vector<std::uint32_t>& indexed) {
    auto above = std::lower_bound(indexed.begin(), indexed.end(), start);
    // `indexed` must be ascending. An indexed frame starting inside the range overlaps, and so
    // does the nearest one below when its frame reaches past start; one below that cannot be read
    // counts as overlapping.
    if (above != indexed.end() && *above < end) return true;
    if (above == indexed.begin()) return false;
    std::uint32_t below = *std::prev(above);
    SquishFrameHeader frame;
    if (!frames_.read(below, frame)) return true;
    return std::uint64_t(below) + SQUISH_FRAME_HEADER_SIZE + frame.frameLength > start;
}

std::uint32_t SquishFreeChain::reusableLast(std::uint32_t length, const std::vector<std::uint32_t>& indexed,
                                            std::uint32_t& frameLength) {
    std::uint32_t last;
    std::uint32_t before;
    SquishFrameHeader frame;
    if (!lastTwo(last, frame, before) || frame.frameLength < length) return 0;
    std::uint64_t end = std::uint64_t(last) + SQUISH_FRAME_HEADER_SIZE + frame.frameLength;
    // The frame must lie whole before endFrame and the file's end and share no bytes with a frame
    // the index names.
    if (end > frames_.baseHeader().endFrame || end > frames_.data().size() || overlapsIndexed(last, end, indexed))
        return 0;
    frameLength = frame.frameLength;
    return last;
}

bool SquishFreeChain::takeLast() {
    std::uint32_t last;
    std::uint32_t before;
    SquishFrameHeader frame;
    if (!lastTwo(last, frame, before)) return false;
    SquishBaseHeader& header = frames_.baseHeader();
    // The base header is written before the new tail loses its link to the old one.
    header.lastFreeFrame = before;
    if (before == 0) header.freeFrame = 0;
    if (!frames_.writeBaseHeader()) return false;
    if (before == 0) return true;
    SquishFrameHeader previous;
    if (!frames_.read(before, previous)) return false;
    previous.next = 0;
    return frames_.write(before, previous);
}

bool SquishFreeChain::append(const std::vector<SquishFrames::Frame>& frames) {
    if (frames.empty()) return true;
    std::uint32_t last;
    std::uint32_t before;
    SquishFrameHeader lastFrame;
    // A chain whose end is not sound is left behind whole: its frames stay unused.
    bool joined = lastTwo(last, lastFrame, before);
    std::vector<SquishFrames::Frame> freed;
    freed.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SquishFrameHeader free;
        free.type = FRAME_FREE;
        free.frameLength = frames[i].second.frameLength;
        // Freed frames link in the order given, the first back to the old tail when the chain is
        // joined.
        free.prev = i > 0 ? frames[i - 1].first : joined ? last : 0;
        free.next = i + 1 < frames.size() ? frames[i + 1].first : 0;
        freed.emplace_back(frames[i].first, free);
    }
    // writeAll needs ascending offsets; the links already set keep the given order.
    std::sort(freed.begin(), freed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!frames_.writeAll(freed)) return false;
    SquishBaseHeader& header = frames_.baseHeader();
    if (joined) {
        // The old tail is linked to the new frames only after their headers are written, and the
        // base header last.
        lastFrame.next = frames.front().first;
        if (!frames_.write(last, lastFrame)) return false;
    } else {
        header.freeFrame = frames.front().first;
    }
    header.lastFreeFrame = frames.back().first;
    return frames_.writeBaseHeader();
}
