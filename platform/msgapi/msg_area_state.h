// What an open *.MSG area and its open messages share: the directory, the
// message numbers known to be present and the current number.
#pragma once

#include "msg_directory.h"

#include <cstdint>
#include <memory>
#include <set>

struct MsgAreaState {
    std::unique_ptr<MsgDirectory> directory;
    std::set<std::uint32_t> numbers;
    bool scanned = false;
    std::uint32_t current = 0;

    // The numbers as the directory holds them, read once per area handle.
    const std::set<std::uint32_t>& presentNumbers();
    std::uint32_t highest();
    // Where a new message's number is looked for: above the highest, never 1.
    std::uint32_t firstFreeNumber();
};
