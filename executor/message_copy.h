// Copies of one message: into another area (Move, Copy to an area) or as a
// text report appended to a file (Copy to a file). Both report their own
// failures on the console and in the log and return 255 after one, 0 when
// the copy is written.
#pragma once

#include "destination_area.h"
#include "istring.h"
#include "msgapi.h"

#include <cstdint>

// Copies message `number` of `source` into `destination`, `note` (when not
// empty) ahead of its text; received, sent and processed are cleared.
int copyMessageToArea(AreaHandle& source, std::uint32_t number, DestinationArea& destination, const IString& note);

// Appends message `number` of `source` to the report file `fileName`, showing
// `areaTag` as its area. A file that does not open gives 255 without a report.
int copyMessageToFile(AreaHandle& source, std::uint32_t number, const IString& fileName, const IString& areaTag);
