// A FidoNet node address zone:net/node.point. Both the configuration model and
// the message bases speak it; -1 in a part means "unset" in a record and
// "any" in a selection pattern.
#pragma once

#include "byte_order.h"

#include <cstdint>

struct FidoAddress {
    std::int16_t zone;
    std::int16_t net;
    std::int16_t node;
    std::int16_t point;
};

// The stored form of an address, in configuration files and message headers
// alike: zone, net, node and point, each a 16-bit little-endian word.
constexpr int FIDO_ADDRESS_BYTES = 8;

inline void encodeFidoAddress(unsigned char* bytes, const FidoAddress& address) {
    encodeInt16(bytes, address.zone);
    encodeInt16(bytes + 2, address.net);
    encodeInt16(bytes + 4, address.node);
    encodeInt16(bytes + 6, address.point);
}

inline FidoAddress decodeFidoAddress(const unsigned char* bytes) {
    return FidoAddress{decodeInt16(bytes), decodeInt16(bytes + 2), decodeInt16(bytes + 4), decodeInt16(bytes + 6)};
}
