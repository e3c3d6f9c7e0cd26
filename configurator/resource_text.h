// The text of a string of the program's resources.
#pragma once

#include "resource_library.h"

inline IString resourceText(unsigned long stringId) {
    return IResourceId(stringId).resourceLibrary().loadString(stringId);
}
