/*
 * Holds the started library's ApiInfo in one static; clearing it restores a default-constructed
 * value.
 */
#include "api_state.h"

namespace {
ApiInfo startInfo;
}

void setMessageApiInfo(const ApiInfo& info) { startInfo = info; }
void clearMessageApiInfo() { startInfo = ApiInfo(); }
std::uint16_t messageApiDefaultZone() { return startInfo.defaultZone; }
