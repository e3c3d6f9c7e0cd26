// File names as the configuration holds them (OS/2 style, with backslashes)
// turned into names this system opens. Every file the programs open goes
// through nativePath; the stored and shown texts stay as typed.
#pragma once

#include "istring.h"

#include <string>

std::string nativePath(const IString& configuredName);
