/*
 * Reads one message whole. The text and control buffers are sized from the handle's lengths before
 * a single readMessage call, and the handle is closed before the result is checked.
 */
#include "stored_message.h"

ReadResult readStoredMessage(AreaHandle& area, std::uint32_t number, StoredMessage& message) {
    std::unique_ptr<MessageHandle> handle = area.openMessage(OPEN_READ, number);
    if (!handle) return ReadResult::NotOpened;
    message.text.assign(handle->messageTextLength(), '\0');
    message.control.assign(handle->storedControlLength(), '\0');
    std::int64_t textRead =
        handle->readMessage(&message.header, 0, static_cast<std::uint32_t>(message.text.size()), message.text.data(),
                            static_cast<std::uint32_t>(message.control.size()), message.control.data());
    handle->closeMessage();
    if (textRead < 0) return ReadResult::NotRead;
    // A short read trims the text to the bytes actually read; the control buffer keeps its full
    // size.
    if (static_cast<std::uint64_t>(textRead) < message.text.size())
        message.text.resize(static_cast<std::size_t>(textRead));
    return ReadResult::Read;
}
