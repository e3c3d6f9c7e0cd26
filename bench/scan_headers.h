// The library's scan of every message header of a Squish area, as the
// benchmarks time it.
#pragma once

#include "msgapi.h"

#include <cstdint>
#include <string>

// The number of headers read; stops at the first message that does not read.
inline std::uint32_t scanHeaders(const std::string& path) {
    auto area = openMessageArea(IString(path), AREA_EXISTING, AREA_FORMAT_SQUISH);
    if (!area) return 0;
    area->setCurrentMessage(0);
    std::uint32_t seen = 0;
    while (area->currentMessage() < area->highestMessage()) {
        auto message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        MessageHeader header;
        if (!message || message->readMessage(&header, 0, 0, nullptr, 0, nullptr) != 0) break;
        ++seen;
    }
    return seen;
}
