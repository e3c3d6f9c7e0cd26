// Replacing a file's contents so that a failure at any moment leaves either
// the earlier file or the complete new one: the bytes go to a new file of a
// name that did not exist before, beside it, are flushed to the disk, and the
// new file is then renamed over the old one.
#pragma once

#include <string>

// Writes `bytes` as the whole contents of the file `path` (created when
// missing; an existing file keeps its permission bits; a symbolic link stays
// and the file it names is replaced). Returns false, leaving any earlier file
// unchanged, when the file cannot be written, also when it is not a regular
// file or its owner has made it read-only.
bool replaceFileContents(const std::string& path, const std::string& bytes);
