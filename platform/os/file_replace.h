// Replacing a file's contents so that a failure at any moment leaves either
// the earlier file or the complete new one: the bytes go to a temporary file
// beside it, are flushed to the disk, and the temporary file is then renamed
// over the old one.
#pragma once

#include <string>

// Writes `bytes` as the whole contents of the file `path` (created when
// missing; an existing file keeps its permissions). Returns false, leaving
// any earlier file unchanged, when the file cannot be written.
bool replaceFileContents(const std::string& path, const std::string& bytes);
