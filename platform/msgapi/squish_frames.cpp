#include "squish_frames.h"

#include <algorithm>
#include <string>

namespace {

// The most bytes written at once for a run of neighbouring frames.
constexpr std::uint64_t RUN_LIMIT = 1 << 20;

}  // namespace

bool SquishFrames::read(std::uint32_t offset, SquishFrameHeader& frame) {
    if (offset < SQUISH_BASE_HEADER_SIZE || std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE > header_.endFrame)
        return false;
    const unsigned char* bytes = data_.view(offset, SQUISH_FRAME_HEADER_SIZE);
    if (!bytes) return false;
    decodeSquishFrameHeader(bytes, frame);
    return frame.id == SQUISH_FRAME_ID;
}

bool SquishFrames::write(std::uint32_t offset, const SquishFrameHeader& frame) {
    SquishFrameHeader present;
    if (!read(offset, present)) return false;
    unsigned char bytes[SQUISH_FRAME_HEADER_SIZE];
    encodeSquishFrameHeader(frame, bytes);
    return data_.write(offset, bytes, sizeof bytes);
}

bool SquishFrames::current(const std::map<std::uint32_t, SquishFrameHeader>& changed, std::uint32_t offset,
                           SquishFrameHeader& frame) {
    auto found = changed.find(offset);
    if (found == changed.end()) return read(offset, frame);
    frame = found->second;
    return true;
}

bool SquishFrames::unlinkMessages(const std::vector<std::uint32_t>& offsets, std::vector<Frame>& unlinked) {
    // Links changed so far, by frame; the frames leaving are dropped at the end.
    std::map<std::uint32_t, SquishFrameHeader> changed;
    for (std::uint32_t offset : offsets) {
        SquishFrameHeader frame;
        if (!current(changed, offset, frame) || frame.type != FRAME_NORMAL || frame.next == offset ||
            frame.prev == offset)
            continue;
        SquishFrameHeader neighbour;
        if (frame.prev != 0 && current(changed, frame.prev, neighbour) && neighbour.next == offset) {
            neighbour.next = frame.next;
            changed[frame.prev] = neighbour;
        }
        if (frame.next != 0 && current(changed, frame.next, neighbour) && neighbour.prev == offset) {
            neighbour.prev = frame.prev;
            changed[frame.next] = neighbour;
        }
        if (header_.beginFrame == offset) header_.beginFrame = frame.next;
        if (header_.lastFrame == offset) header_.lastFrame = frame.prev;
        // Marked so that an offset named twice is taken once.
        frame.next = frame.prev = 0;
        frame.type = FRAME_FREE;
        changed[offset] = frame;
        unlinked.emplace_back(offset, frame);
    }
    for (const Frame& frame : unlinked) changed.erase(frame.first);
    bool ok = true;
    for (const auto& [offset, frame] : changed) ok = write(offset, frame) && ok;
    return ok && writeHeader_();
}

std::uint64_t SquishFrames::wholeEnd(const Frame& frame) {
    std::uint64_t end = std::uint64_t(frame.first) + SQUISH_FRAME_HEADER_SIZE + frame.second.frameLength;
    return end <= header_.endFrame && end <= data_.size() ? end : 0;
}

bool SquishFrames::writeAll(const std::vector<Frame>& frames) {
    std::string run;
    for (std::size_t i = 0; i < frames.size();) {
        // Frames i .. last-1 follow each other whole and fit in one run.
        std::size_t last = i + 1;
        std::uint64_t start = frames[i].first;
        std::uint64_t end = wholeEnd(frames[i]);
        while (end != 0 && last < frames.size() && frames[last].first == end) {
            std::uint64_t next = wholeEnd(frames[last]);
            if (next == 0 || next - start > RUN_LIMIT) break;
            end = next;
            ++last;
        }
        run.resize(static_cast<std::size_t>(end - start));
        if (last - i == 1 || !data_.read(start, run.data(), run.size())) {
            if (!write(frames[i].first, frames[i].second)) return false;
            ++i;
            continue;
        }
        for (std::size_t j = i; j < last; ++j)
            encodeSquishFrameHeader(frames[j].second,
                                    reinterpret_cast<unsigned char*>(run.data()) + (frames[j].first - start));
        if (!data_.write(start, run.data(), run.size())) return false;
        i = last;
    }
    return true;
}
