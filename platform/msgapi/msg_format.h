// The stored-message file of *.MSG areas: a 190-byte header, then one text
// that starts with the message's control lines (^A + line + CR) and ends with
// a NUL. The header has no zones or points: they travel in the INTL, FMPT and
// TOPT control lines, and a message without INTL is in the default zone. The
// 8 bytes at 176 hold the date written and date arrived stamps.
#pragma once

#include "msgapi.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t MSG_HEADER_SIZE = 190;

namespace msg_offset {
constexpr std::size_t FROM = 0;
constexpr std::size_t TO = 36;
constexpr std::size_t SUBJECT = 72;
constexpr std::size_t DATE_TEXT = 144;
constexpr std::size_t TIMES_READ = 164;
constexpr std::size_t DEST_NODE = 166;
constexpr std::size_t ORIG_NODE = 168;
constexpr std::size_t COST = 170;
constexpr std::size_t ORIG_NET = 172;
constexpr std::size_t DEST_NET = 174;
constexpr std::size_t DATE_WRITTEN = 176;
constexpr std::size_t DATE_ARRIVED = 180;
constexpr std::size_t REPLY_TO = 184;
constexpr std::size_t ATTRIBUTES = 186;
constexpr std::size_t NEXT_REPLY = 188;
}  // namespace msg_offset

// Where the header's extra *.MSG words travel in MessageHeader::replies.
constexpr int NEXT_REPLY_SLOT = 0;
constexpr int COST_SLOT = 6;
constexpr int TIMES_READ_SLOT = 7;

constexpr char CONTROL_MARK = '\x01';

// One message in parts. `control` holds the leading control lines, each as
// ^A + line without line end; `text` is the rest, without the final NUL.
struct MsgContent {
    MessageHeader header;
    std::string control;
    std::string text;
};
