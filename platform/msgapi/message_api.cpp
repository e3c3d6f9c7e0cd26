#include "msgapi.h"

// Placeholder start until the formats land: the library keeps no global state yet.
int startMessageApi(const ApiInfo&) { return 0; }
void stopMessageApi() {}
std::unique_ptr<AreaHandle> openMessageArea(const IString&, int, std::int16_t) { return nullptr; }
