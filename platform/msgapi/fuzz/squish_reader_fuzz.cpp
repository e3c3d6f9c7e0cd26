// Feeds arbitrary bytes to the Squish reader and writer as a base: the first
// two bytes give the length of the index, the index follows, the rest is the
// data file. The base is scanned and read whole, then changed a little.
#include "fuzz_base.h"
#include "msgapi.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readAll(AreaHandle& area) {
    area.setCurrentMessage(0);
    for (int scanned = 0; scanned < 64 && area.currentMessage() < area.highestMessage(); ++scanned) {
        auto message = area.openMessage(OPEN_READ, MESSAGE_NEXT);
        if (!message) break;
        std::string text(message->messageTextLength() + 1, '\0');
        std::string control(message->messageControlLength() + 1, '\0');
        MessageHeader header;
        message->readMessage(&header, 0, static_cast<std::uint32_t>(text.size()), text.data(),
                             static_cast<std::uint32_t>(control.size()), control.data());
        message->readMessage(nullptr, 3, 2, text.data(), 0, nullptr);
    }
    area.messageNumberOfId(1, ID_EXACT);
    area.messageNumberOfId(2, ID_LASTREAD);
}

void change(AreaHandle& area) {
    if (auto message = area.openMessage(OPEN_UPDATE, 1)) {
        MessageHeader header;
        if (message->readMessage(&header, 0, 0, nullptr, 0, nullptr) == 0) {
            header.attributes |= ATTR_RECEIVED;
            message->writeMessage(0, &header, nullptr, 0, 0, 0, nullptr);
        }
    }
    if (auto message = area.openMessage(OPEN_CREATE, 0)) {
        MessageHeader header;
        message->writeMessage(0, &header, "text\r", 5, 5, 5, "\x01PID:");
    }
    area.deleteMessage(1);
    area.deleteMessage(area.highestMessage());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string base = fuzz_base::writeBase("squish-fuzz", data, size).path;
    if (auto area = openMessageArea(IString(base), AREA_EXISTING, AREA_FORMAT_SQUISH)) {
        readAll(*area);
        change(*area);
        area->closeMessageArea();
    }
    if (auto area = openMessageArea(IString(base), AREA_EXISTING, AREA_FORMAT_SQUISH)) readAll(*area);
    return 0;
}
