// *.MSG areas: a directory of "N.msg" files. Message numbers are the file
// numbers throughout (current, highest, "the one after the current", ids), so
// they have gaps and nothing is renumbered by a delete. A 1.msg that holds a
// tosser's high-water mark is no message: it is not listed, opened, changed or
// deleted, and no new message is ever given number 1.
#pragma once

#include "msgapi.h"

#include <memory>

// Opens the *.MSG area in directory `path` (mode AREA_EXISTING or
// AREA_CREATE). Empty on failure.
std::unique_ptr<AreaHandle> openMsgArea(const IString& path, int mode);
