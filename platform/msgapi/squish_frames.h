// The frames of a Squish data file as a base change sees them: frame headers
// read and written only where a frame can lie (past the base header, before
// the end of the frames), and the message chain relinked around frames that
// leave it.
#pragma once

#include "squish_file.h"
#include "squish_format.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class SquishFrames {
public:
    // A frame's offset and header.
    using Frame = std::pair<std::uint32_t, SquishFrameHeader>;

    // `writeHeader` stores `header` (with the base's count) in the data file.
    SquishFrames(SquishFile& data, SquishBaseHeader& header, std::function<bool()> writeHeader)
        : data_(data), header_(header), writeHeader_(std::move(writeHeader)) {}

    // The frame header at `offset` when one lies there whole, before the end
    // of the frames.
    bool read(std::uint32_t offset, SquishFrameHeader& frame);
    // Writes a frame header at `offset`; refused where `read` finds none.
    bool write(std::uint32_t offset, const SquishFrameHeader& frame);
    // Writes the frame headers `frames` (offset and header, ascending): frames
    // that follow each other whole within the data file go in one write of
    // their whole extent, their other bytes unchanged.
    bool writeAll(const std::vector<Frame>& frames);
    bool writeBaseHeader() { return writeHeader_(); }
    SquishBaseHeader& baseHeader() { return header_; }
    SquishFile& data() { return data_; }

    // Takes the message frames at `offsets` (no index record refers to them
    // any more) out of the message chain: their neighbours are linked to each
    // other, then the base header's first and last frame follow. The frames
    // found sound are left in `unlinked` with their headers, in the order given.
    bool unlinkMessages(const std::vector<std::uint32_t>& offsets, std::vector<Frame>& unlinked);

private:
    // The end of frame `at` of `frames` when the frame lies whole in the data file, else 0.
    std::uint64_t wholeEnd(const Frame& frame);
    // The frame header at `offset` as changed so far in `changed`, else read.
    bool current(const std::map<std::uint32_t, SquishFrameHeader>& changed, std::uint32_t offset,
                 SquishFrameHeader& frame);

    SquishFile& data_;
    SquishBaseHeader& header_;
    std::function<bool()> writeHeader_;
};
