// Feeds arbitrary bytes to the Squish writer as a base (one byte that sets
// the lengths of new messages, two bytes of index length, the index, then
// the data file) and adds,
// deletes and moves messages in it. Whatever the base holds, adding a
// message must leave every message that could be read before as it was: no
// write may land outside the frame it belongs to.
#include "fuzz_base.h"
#include "msgapi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

struct Message {
    MessageHeader header;
    std::string control;
    std::string text;
};

bool readMessage(AreaHandle& area, std::int64_t number, Message& out) {
    auto message = area.openMessage(OPEN_READ, number);
    if (!message) return false;
    out.text.assign(message->messageTextLength() + 1, '\0');
    out.control.assign(message->messageControlLength() + 1, '\0');
    std::int64_t got =
        message->readMessage(&out.header, 0, static_cast<std::uint32_t>(out.text.size()), out.text.data(),
                             static_cast<std::uint32_t>(out.control.size()), out.control.data());
    if (got < 0) return false;
    out.text.resize(static_cast<std::size_t>(got));
    return true;
}

// The parts of the first messages that read, by number.
std::map<std::uint32_t, std::string> readable(AreaHandle& area) {
    std::map<std::uint32_t, std::string> parts;
    for (std::uint32_t number = 1; number <= area.highestMessage() && number <= 64; ++number) {
        Message message;
        if (!readMessage(area, number, message)) continue;
        std::string header(MESSAGE_HEADER_SIZE, '\0');
        encodeMessageHeader(message.header, reinterpret_cast<unsigned char*>(header.data()));
        parts.emplace(number, header + message.control + message.text);
    }
    return parts;
}

int add(AreaHandle& area, const std::string& text) {
    auto message = area.openMessage(OPEN_CREATE, 0);
    if (!message) return -1;
    MessageHeader header;
    auto length = static_cast<std::uint32_t>(text.size());
    message->writeMessage(0, &header, text.data(), length, length, 5, "\x01PID:");
    return message->closeMessage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::size_t lengths = data[0];
    const fuzz_base::Base written = fuzz_base::writeBase("squish-writer-fuzz", data + 1, size - 1);
    const std::string& base = written.path;
    auto area = openMessageArea(IString(base), AREA_EXISTING, AREA_FORMAT_SQUISH);
    if (!area) return 0;
    // A base maximum makes adding delete old messages; then numbers move.
    std::size_t dataStart = 3 + written.indexSize;
    bool trims = size - dataStart < 128 ||
                 (data[dataStart + 124] | data[dataStart + 125] | data[dataStart + 126] | data[dataStart + 127]) != 0;
    std::map<std::uint32_t, std::string> before = readable(*area);
    for (std::size_t i = 0; i < 3; ++i) add(*area, std::string(1 + (lengths * (i + 7)) % 400, 'n'));
    std::map<std::uint32_t, std::string> after = readable(*area);
    // Every message read before reads the same.
    for (const auto& [number, parts] : before) {
        auto found = after.find(number);
        if (!trims && (found == after.end() || found->second != parts)) std::abort();
    }
    area->deleteMessage(1);
    area->setCurrentMessage(0);
    for (int moved = 0; moved < 8 && area->currentMessage() < area->highestMessage(); ++moved) {
        Message message;
        if (!readMessage(*area, MESSAGE_NEXT, message)) break;
        auto copy = area->openMessage(OPEN_CREATE, 0);
        if (!copy) break;
        auto length = static_cast<std::uint32_t>(message.text.size());
        copy->writeMessage(0, &message.header, message.text.data(), length, length,
                           static_cast<std::uint32_t>(message.control.size()), message.control.data());
        if (copy->closeMessage() != 0) break;
        area->deleteMessage(area->currentMessage());
    }
    area->closeMessageArea();
    if (auto again = openMessageArea(IString(base), AREA_EXISTING, AREA_FORMAT_SQUISH)) readable(*again);
    return 0;
}
