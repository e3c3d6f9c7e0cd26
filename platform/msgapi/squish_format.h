// The Squish base on disk: <base>.sqd holds a 256-byte base header and then
// frames (28-byte frame header + space), linked in a message chain and a free
// chain; <base>.sqi holds one 12-byte record per message, in message order and
// ascending unique id. All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t SQUISH_BASE_HEADER_SIZE = 256;
constexpr std::size_t SQUISH_FRAME_HEADER_SIZE = 28;
constexpr std::size_t SQUISH_INDEX_RECORD_SIZE = 12;
constexpr std::uint32_t SQUISH_FRAME_ID = 0xAFAE4453;
constexpr std::uint32_t SQUISH_MAX_MESSAGES = 1000000;

// The id (and hash) of an index record that holds no message.
constexpr std::uint32_t SQUISH_BLANK_ID = 0xFFFFFFFF;

// Message header attribute: the header's messageId holds the unique id.
constexpr std::uint32_t ATTR_UID_PRESENT = 0x20000;

// The "received" flag kept in the top bit of an index record's hash.
constexpr std::uint32_t INDEX_HASH_RECEIVED = 0x80000000;

enum SquishFrameType : std::uint16_t {
    FRAME_NORMAL = 0,
    FRAME_FREE = 1,
    FRAME_UPDATE = 3,
};

// Offsets in the 238-byte message header (MessageHeader's stored form).
namespace message_offset {
constexpr std::size_t ATTRIBUTES = 0;
constexpr std::size_t FROM = 4;
constexpr std::size_t TO = 40;
constexpr std::size_t SUBJECT = 76;
constexpr std::size_t ORIGIN = 148;
constexpr std::size_t DESTINATION = 156;
constexpr std::size_t DATE_WRITTEN = 164;
constexpr std::size_t DATE_ARRIVED = 168;
constexpr std::size_t UTC_OFFSET = 172;
constexpr std::size_t REPLY_TO = 174;
constexpr std::size_t REPLIES = 178;
constexpr std::size_t MESSAGE_ID = 214;
constexpr std::size_t DATE_TEXT = 218;
}  // namespace message_offset

// Offsets in the 256-byte base header.
namespace squish_header_offset {
constexpr std::size_t LENGTH = 0;
constexpr std::size_t MESSAGE_COUNT = 4;
constexpr std::size_t HIGH_MESSAGE = 8;
constexpr std::size_t SKIP_MESSAGES = 12;
constexpr std::size_t HIGH_WATER = 16;
constexpr std::size_t NEXT_ID = 20;
constexpr std::size_t BEGIN_FRAME = 104;
constexpr std::size_t LAST_FRAME = 108;
constexpr std::size_t FREE_FRAME = 112;
constexpr std::size_t LAST_FREE_FRAME = 116;
constexpr std::size_t END_FRAME = 120;
constexpr std::size_t MAX_MESSAGES = 124;
constexpr std::size_t KEEP_DAYS = 128;
constexpr std::size_t FRAME_HEADER_SIZE = 130;
}  // namespace squish_header_offset

// Offsets in the 12-byte index record.
namespace squish_index_offset {
constexpr std::size_t FRAME = 0;
constexpr std::size_t MESSAGE_ID = 4;
constexpr std::size_t HASH = 8;
}  // namespace squish_index_offset

// Offsets in the 28-byte frame header.
namespace squish_frame_offset {
constexpr std::size_t ID = 0;
constexpr std::size_t NEXT = 4;
constexpr std::size_t PREV = 8;
constexpr std::size_t FRAME_LENGTH = 12;
constexpr std::size_t MESSAGE_LENGTH = 16;
constexpr std::size_t CONTROL_LENGTH = 20;
constexpr std::size_t TYPE = 24;
}  // namespace squish_frame_offset

struct SquishBaseHeader {
    std::uint32_t messageCount = 0;
    std::uint32_t highMessage = 0;
    std::uint32_t skipMessages = 0;
    std::uint32_t highWater = 0;
    std::uint32_t nextId = 1;
    std::uint32_t beginFrame = 0;
    std::uint32_t lastFrame = 0;
    std::uint32_t freeFrame = 0;
    std::uint32_t lastFreeFrame = 0;
    std::uint32_t endFrame = SQUISH_BASE_HEADER_SIZE;
    std::uint32_t maxMessages = 0;
    std::uint16_t keepDays = 0;
};

struct SquishFrameHeader {
    std::uint32_t id = SQUISH_FRAME_ID;
    std::uint32_t next = 0;
    std::uint32_t prev = 0;
    std::uint32_t frameLength = 0;
    std::uint32_t messageLength = 0;
    std::uint32_t controlLength = 0;
    std::uint16_t type = FRAME_NORMAL;
};

struct SquishIndexRecord {
    std::uint32_t offset = 0;
    std::uint32_t messageId = 0;
    std::uint32_t hash = 0;
};

// A record that holds no message and never will: written where records were
// taken away and not yet cut off.
inline bool isBlankRecord(const SquishIndexRecord& record) {
    return record.offset == 0 && record.messageId == SQUISH_BLANK_ID;
}

// Decodes the base header; false when it is not a sound version-1 header
// (sizes, counts and frame offsets as other Squish software checks them).
bool decodeSquishBaseHeader(const unsigned char* bytes, SquishBaseHeader& header);
// Encodes the header with the fixed sizes, zeros in the name and reserved bytes.
void encodeSquishBaseHeader(const SquishBaseHeader& header, unsigned char* bytes);

void decodeSquishFrameHeader(const unsigned char* bytes, SquishFrameHeader& frame);
void encodeSquishFrameHeader(const SquishFrameHeader& frame, unsigned char* bytes);

void decodeSquishIndexRecord(const unsigned char* bytes, SquishIndexRecord& record);
void encodeSquishIndexRecord(const SquishIndexRecord& record, unsigned char* bytes);
