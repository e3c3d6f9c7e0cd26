// What the library keeps from startMessageApi until stopMessageApi.
#pragma once

#include "msgapi.h"

#include <cstdint>

// Records the caller's ApiInfo (startMessageApi) or forgets it (stopMessageApi).
void setMessageApiInfo(const ApiInfo& info);
void clearMessageApiInfo();

// The ApiInfo default zone: the zone of *.MSG messages whose control lines
// name none. 0 while the library is not started.
std::uint16_t messageApiDefaultZone();
