// Stored *.MSG files written byte by byte from the published layout, for the
// tests of the *.MSG reader and writer.
#pragma once

#include "msgapi.h"

#include <cstdint>
#include <cstring>
#include <string>

// Defaults for every header field of a stored message, so a test sets only the fields it checks;
// at176 fills the four words at offsets 176 to 183.
struct StoredFields {
    std::string from = "Alice Sender";
    std::string to = "Bob";
    std::string subject = "Subject here";
    std::string dateText = "01 Jan 03  10:20:30";
    std::uint16_t timesRead = 0, destNode = 2, origNode = 1, cost = 0, origNet = 5020, destNet = 5020;
    std::uint16_t at176[4] = {0, 0, 0, 0};
    std::uint16_t replyTo = 0, attributes = 0, nextReply = 0;
};

// Low byte first, so 5020 (0x139C) is stored as 9C 13; the string is never grown, so offset + 1
// must already lie inside it.
inline void putWord(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// Overwrites text.size() bytes at offset and adds no terminator; in a header, the zeros already
// present end a text shorter than its field.
inline void putText(std::string& bytes, std::size_t offset, const std::string& text) {
    bytes.replace(offset, text.size(), text);
}

// The 190-byte header of FTS-0001 followed by `body` as given.
inline std::string storedMessage(const StoredFields& f, const std::string& body) {
    // Zero-filled first, so every field whose text is shorter than the field is NUL-terminated.
    std::string bytes(190, '\0');
    putText(bytes, 0, f.from);
    putText(bytes, 36, f.to);
    putText(bytes, 72, f.subject);
    putText(bytes, 144, f.dateText);
    putWord(bytes, 164, f.timesRead);
    putWord(bytes, 166, f.destNode);
    putWord(bytes, 168, f.origNode);
    putWord(bytes, 170, f.cost);
    putWord(bytes, 172, f.origNet);
    putWord(bytes, 174, f.destNet);
    for (int i = 0; i < 4; ++i) putWord(bytes, 176 + 2 * i, f.at176[i]);
    putWord(bytes, 184, f.replyTo);
    putWord(bytes, 186, f.attributes);
    putWord(bytes, 188, f.nextReply);
    // The body follows directly at offset 190 and is added unchanged, so it ends in NUL only when
    // the caller's body does.
    return bytes + body;
}

// Clears all size bytes, then copies at most size of them, so a text of exactly size bytes or
// longer leaves the field without a NUL.
inline void setField(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}
