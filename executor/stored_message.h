// One message read whole from an open area: header, text and control text.
// The copies, forwards and reject notices start from it.
#pragma once

#include "msgapi.h"

#include <cstdint>
#include <string>

struct StoredMessage {
    MessageHeader header;
    std::string text;
    std::string control;
};

enum class ReadResult { Read, NotOpened, NotRead };

// Opens message `number` for reading, reads it whole and closes it again.
ReadResult readStoredMessage(AreaHandle& area, std::uint32_t number, StoredMessage& message);
