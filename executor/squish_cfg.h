// The executor's reader of the tosser's squish.cfg: the area lines (EchoArea,
// NetArea, LocalArea, BadArea) into SquishAreaList and the "Address" lines
// into OwnAddressList.
#pragma once

#include "istring.h"

#include <istream>

// SquishCfgPath with a closing backslash, followed by "squish.cfg". Makes
// SquishCfgPath end in a backslash.
IString squishCfgFileName();

// Reads the file's lines in pieces of at most 254 characters; returns the
// number of area lines taken (0 also when the file does not open).
int readSquishCfg(const IString& fileName);

// One piece of a line: up to 254 characters up to the line end, which is
// consumed. False when nothing could be read.
bool readSquishCfgLine(std::istream& in, std::string& line);
