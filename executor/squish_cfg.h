// The executor's reader of the tosser's squish.cfg: the area lines (EchoArea,
// NetArea, LocalArea, BadArea) into SquishAreaList and the "Address" lines
// into OwnAddressList.
#pragma once

#include "istring.h"
#include "squish_cfg_lines.h"

// Returns the number of area lines taken (0 also when the file cannot be read).
int readSquishCfg(const IString& fileName);
