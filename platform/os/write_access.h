// Whether this process may write a file or change a directory's entries,
// decided by the system for the process's effective user (and a file system
// mounted read-only), before anything is written.
#pragma once

#include <string>

bool mayWrite(const std::string& path);
