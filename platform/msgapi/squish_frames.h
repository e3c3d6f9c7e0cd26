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

    // Joins the frames on both sides of each gap the index closed, given as
    // the frames before and after it in index order (0: none), then makes
    // the base header's first and last frame follow. Links come from the
    // index, not from the frames, so links left stale by a change cut off
    // before are put right.
    bool relink(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& gaps);
    // The sound message frames among `offsets`, each once, with their headers.
    std::vector<Frame> messageFrames(const std::vector<std::uint32_t>& offsets);

private:
    // The end of `frame` when it lies whole in the data file, before the end
    // of the frames; else 0.
    std::uint64_t wholeEnd(const Frame& frame);
    SquishFile& data_;
    SquishBaseHeader& header_;
    std::function<bool()> writeHeader_;
};
