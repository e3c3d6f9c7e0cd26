/*
 * Reads and writes frame headers through the shared SquishFile and base header, each offset
 * checked to lie between the base header and endFrame. relink gathers the link changes for all
 * gaps, then writes the base header before the changed frames. writeAll batches neighbouring whole
 * frames into one read-modify-write of at most RUN_LIMIT bytes.
 */
#include "squish_frames.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// The most bytes written at once for a run of neighbouring frames.
constexpr std::uint64_t RUN_LIMIT = 1 << 20;

}  // namespace

bool SquishFrames::read(std::uint32_t offset, SquishFrameHeader& frame) {
    // Summed in 64 bits so an offset near the top cannot wrap past the check.
    if (offset < SQUISH_BASE_HEADER_SIZE || std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE > header_.endFrame)
        return false;
    const unsigned char* bytes = data_.view(offset, SQUISH_FRAME_HEADER_SIZE);
    if (!bytes) return false;
    decodeSquishFrameHeader(bytes, frame);
    return frame.id == SQUISH_FRAME_ID;
}

bool SquishFrames::write(std::uint32_t offset, const SquishFrameHeader& frame) {
    SquishFrameHeader present;
    // Reading first confines writes to places that already hold a frame header.
    if (!read(offset, present)) return false;
    unsigned char bytes[SQUISH_FRAME_HEADER_SIZE];
    encodeSquishFrameHeader(frame, bytes);
    return data_.write(offset, bytes, sizeof bytes);
}

bool SquishFrames::relink(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& gaps) {
    std::map<std::uint32_t, SquishFrameHeader> changed;
    auto link = [&](std::uint32_t offset, bool next, std::uint32_t to) {
        auto found = changed.find(offset);
        SquishFrameHeader frame;
        // Changes are gathered per frame, so a frame between two gaps gets both links in one
        // header; frames that cannot be read or are not normal are left as they are.
        if (found != changed.end())
            frame = found->second;
        else if (!read(offset, frame) || frame.type != FRAME_NORMAL)
            return;
        (next ? frame.next : frame.prev) = to;
        changed[offset] = frame;
    };
    for (const auto& [before, after] : gaps) {
        if (before != 0)
            link(before, true, after);
        else
            header_.beginFrame = after;
        if (after != 0)
            link(after, false, before);
        else
            header_.lastFrame = before;
    }
    // The base header first: a chain end it names anew still links on only
    // to the frames left out, which are in no chain until they are freed.
    // Then the frames of live messages: their headers only are written.
    bool ok = writeHeader_();
    // Once a write fails, ok stays false and no further frame is written.
    for (const auto& [offset, frame] : changed) ok = ok && write(offset, frame);
    return ok;
}

std::vector<SquishFrames::Frame> SquishFrames::messageFrames(const std::vector<std::uint32_t>& offsets) {
    std::vector<Frame> frames;
    std::set<std::uint32_t> taken;
    for (std::uint32_t offset : offsets) {
        SquishFrameHeader frame;
        // Duplicates after the first are dropped; the result keeps the input order.
        if (!taken.insert(offset).second || !read(offset, frame) || frame.type != FRAME_NORMAL) continue;
        frames.emplace_back(offset, frame);
    }
    return frames;
}

std::uint64_t SquishFrames::wholeEnd(const Frame& frame) {
    std::uint64_t end = std::uint64_t(frame.first) + SQUISH_FRAME_HEADER_SIZE + frame.second.frameLength;
    // 0 stands for no end, as no frame can end at offset 0.
    return end <= header_.endFrame && end <= data_.size() ? end : 0;
}

bool SquishFrames::writeAll(const std::vector<Frame>& frames) {
    std::string run;
    for (std::size_t i = 0; i < frames.size();) {
        // Frames i .. last-1 follow each other whole and fit in one run.
        std::size_t last = i + 1;
        std::uint64_t start = frames[i].first;
        std::uint64_t end = wholeEnd(frames[i]);
        // A frame joins the run when it starts where the previous ends: frames at 256 of length
        // 100 and at 384 join, as 256 + 28 + 100 = 384.
        while (end != 0 && last < frames.size() && frames[last].first == end) {
            std::uint64_t next = wholeEnd(frames[last]);
            if (next == 0 || next - start > RUN_LIMIT) break;
            end = next;
            ++last;
        }
        if (last - i > 1) run.resize(static_cast<std::size_t>(end - start));
        // A lone frame, or a run whose bytes cannot be read, falls back to writing frame i alone;
        // the next pass tries again from i + 1.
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
