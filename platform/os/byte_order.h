// Little-endian encoders and decoders shared by every binary format of the
// system: the configuration file, Squish bases and *.MSG files.
#pragma once

#include <cstdint>

// Bytes are read low first, so {0x34, 0x12} decodes to 0x1234; p must point at two readable bytes.
inline std::uint16_t decodeUInt16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// The signed forms reinterpret the unsigned value, so {0xFF, 0xFF} gives -1, the value FidoAddress
// uses for an unset part.
inline std::int16_t decodeInt16(const unsigned char* p) { return static_cast<std::int16_t>(decodeUInt16(p)); }
inline std::uint32_t decodeUInt32(const unsigned char* p) {
    // Each byte is widened to 32 bits before shifting, so p[3] << 24 cannot overflow a signed int
    // when its top bit is set.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t decodeInt32(const unsigned char* p) { return static_cast<std::int32_t>(decodeUInt32(p)); }

// Writes the low byte first, the inverse of decodeUInt16; the casts drop the higher bits.
inline void encodeUInt16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void encodeInt16(unsigned char* p, std::int16_t v) { encodeUInt16(p, static_cast<std::uint16_t>(v)); }
inline void encodeUInt32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline void encodeInt32(unsigned char* p, std::int32_t v) { encodeUInt32(p, static_cast<std::uint32_t>(v)); }
