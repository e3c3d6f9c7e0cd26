/*
 * Uses faccessat with AT_EACCESS, so the effective ids decide.
 */
#include "write_access.h"

#include <fcntl.h>
#include <unistd.h>

bool mayWrite(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }
