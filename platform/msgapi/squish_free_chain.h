// The free chain of a Squish base: frames given back by deleted messages,
// joined at its end, and its last frame taken again for a new message when
// it is big enough and surely free.
//
// The order of its writes, and what a kill after each leaves, is in
// message_base_crash_order.md.
#pragma once

#include "squish_frames.h"

#include <cstdint>
#include <vector>

class SquishFreeChain {
public:
    explicit SquishFreeChain(SquishFrames& frames) : frames_(frames) {}

    // The last frame of the chain when it holds `length` bytes, lies within
    // the frames and overlaps no frame at the sorted `indexed` offsets (the
    // frames the index refers to); 0 when there is none or in doubt.
    std::uint32_t reusableLast(std::uint32_t length, const std::vector<std::uint32_t>& indexed,
                               std::uint32_t& frameLength);
    // Takes the chain's last frame (found by reusableLast) out of the chain.
    bool takeLast();
    // Joins `frames` (in no chain any more) to the chain, in their order.
    bool append(const std::vector<SquishFrames::Frame>& frames);

private:
    // True when a frame from `start` to `end` shares a byte with an indexed frame.
    bool overlapsIndexed(std::uint32_t start, std::uint64_t end, const std::vector<std::uint32_t>& indexed);
    // The chain's last frame and the one before it, when both are sound.
    bool lastTwo(std::uint32_t& last, SquishFrameHeader& lastFrame, std::uint32_t& before);

    SquishFrames& frames_;
};
