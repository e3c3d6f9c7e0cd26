// A FidoNet node address zone:net/node.point. Both the configuration model and
// the message bases speak it; -1 in a part means "unset" in a record and
// "any" in a selection pattern.
#pragma once

#include <cstdint>

struct FidoAddress {
    std::int16_t zone;
    std::int16_t net;
    std::int16_t node;
    std::int16_t point;
};
