// The Squish index (".sqi") as the index shortcut reads it: 12-byte records
// of frame offset, message id and the hash of the message's to name. A record
// whose frame offset is 0 holds no message.
#pragma once

#include "istring.h"

#include <cstdint>
#include <optional>
#include <vector>

// The message ids of the index records whose name hash equals `hash`, in file
// order; none when the index file cannot be read or is not a regular file.
std::optional<std::vector<std::uint32_t>> readIndexCandidates(const IString& indexFileName, std::uint32_t hash);
