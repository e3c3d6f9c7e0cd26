// Reading files that come from outside (configuration, squish.cfg, lastread
// and index files): opened without blocking and read only when they are
// regular files, so that a FIFO or a device in their place ends as a file
// that cannot be read instead of hanging or reading without end.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

// The first `limit` bytes of `path` (the whole file by default); none when
// it is missing, cannot be opened or read, or is not a regular file.
std::optional<std::string> readRegularFile(const std::string& path,
                                           std::size_t limit = std::numeric_limits<std::size_t>::max());

// The same of a file open for reading, from where it stands to its end.
std::optional<std::string> readRegularFile(int descriptor, std::size_t limit = std::numeric_limits<std::size_t>::max());
