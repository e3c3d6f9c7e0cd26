// Helpers for the Squish tests: little-endian fields read and written by
// hand (independent of the library's own encoders), and short ways to add
// and read messages through the library.
#pragma once

#include "msgapi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// Little-endian read that starts from the highest byte, so each earlier byte ends up lower: bytes
// 34 12 with size 2 give 0x1234. at() throws std::out_of_range past the end.
inline std::uint32_t fieldAt(const std::string& bytes, std::size_t offset, int size = 4) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

// Writes the low size bytes of value, lowest first, and grows the string with zeros when needed,
// so headers can be built field by field in any order.
inline void putField(std::string& bytes, std::size_t offset, std::uint32_t value, int size = 4) {
    if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
    for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Grows the string with zeros when the text runs past its end, and adds no NUL after the text.
inline void putText(std::string& bytes, std::size_t offset, const std::string& text) {
    if (bytes.size() < offset + text.size()) bytes.resize(offset + text.size(), '\0');
    bytes.replace(offset, text.size(), text);
}

// N comes from the array type, so the length cannot disagree with the field; a text of N bytes or
// more fills the field with no NUL.
template <std::size_t N>
void setField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

inline MessageHeader makeHeader(const std::string& from, const std::string& to, const std::string& subject) {
    MessageHeader header;
    setField(header.fromName, from);
    setField(header.toName, to);
    setField(header.subject, subject);
    return header;
}

// Creates one message through `area`; 0 on success.
inline int addMessage(AreaHandle& area, const MessageHeader& header, const std::string& control,
                      const std::string& text) {
    auto message = area.openMessage(OPEN_CREATE, 0);
    if (!message) return -1;
    auto length = static_cast<std::uint32_t>(text.size());
    // The text length is passed twice, once as the bytes written now and once as the message's
    // total text length, and the control bytes go in the same call.
    int written = message->writeMessage(0, &header, text.data(), length, length,
                                        static_cast<std::uint32_t>(control.size()), control.data());
    int closed = message->closeMessage();
    // Closes even after a failed write, so the handle is always closed; a failed write, a failed
    // close or both give -1.
    return written == 0 && closed == 0 ? 0 : -1;
}

struct ReadBack {
    MessageHeader header;
    std::string control;
    std::string text;
};

// Reads message `number` whole; false when it does not open or read.
inline bool readWhole(AreaHandle& area, std::int64_t number, ReadBack& out) {
    auto message = area.openMessage(OPEN_READ, number);
    if (!message) return false;
    std::uint32_t textLength = message->messageTextLength();
    std::uint32_t controlLength = message->messageControlLength();
    // One byte longer than the stored length, so a full text still has room for a trailing zero.
    std::string text(textLength + 1, '\0');
    std::string control(controlLength + 1, '\0');
    std::int64_t got =
        message->readMessage(&out.header, 0, textLength + 1, text.data(), controlLength + 1, control.data());
    if (got < 0) return false;
    // The text is cut to the count that readMessage returned, and the control to its stored
    // length, which drops the extra byte in each buffer.
    out.text = text.substr(0, static_cast<std::size_t>(got));
    out.control = control.substr(0, controlLength);
    return true;
}
