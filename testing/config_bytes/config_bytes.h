// Builders for configuration-file bytes, written out by hand in the tests.
#pragma once

#include "byte_order.h"

#include <cstdint>
#include <string>

// Returns the four bytes that encodeInt32 writes, as a string, so tests can concatenate them with
// the other builders into a configuration file.
inline std::string int32Bytes(std::int32_t value) {
    unsigned char bytes[4];
    encodeInt32(bytes, value);
    return std::string(reinterpret_cast<char*>(bytes), 4);
}

// Eight bytes in total: zone, net, node and point in that order, two bytes each as encodeInt16
// writes them.
inline std::string addressBytes(std::int16_t zone, std::int16_t net, std::int16_t node, std::int16_t point) {
    std::string out;
    for (std::int16_t part : {zone, net, node, point}) {
        unsigned char bytes[2];
        encodeInt16(bytes, part);
        out.append(reinterpret_cast<char*>(bytes), 2);
    }
    return out;
}

inline std::string tagByte(int tag) { return std::string(1, static_cast<char>(tag)); }

// Each line ends in a single LF and never in CR LF.
inline std::string lineBytes(const std::string& text) { return text + "\n"; }

inline const std::string CURRENT_MAGIC_BYTES("\xC2\x75\xEE\x04", 4);
inline const std::string OLD_MAGIC_BYTES("\x74\x62\x6A\x01", 4);
