/*
 * These are the API's entry points. Start records the caller's info, stop calls
 * SquishBase::flushAll before clearing that info, and open chooses the area kind by format.
 */
#include "msgapi.h"

#include "api_state.h"
#include "msg_area.h"
#include "squish_area.h"
#include "squish_base.h"

int startMessageApi(const ApiInfo& info) {
    setMessageApiInfo(info);
    return 0;
}

void stopMessageApi() {
    SquishBase::flushAll();
    clearMessageApiInfo();
}

std::unique_ptr<AreaHandle> openMessageArea(const IString& path, int mode, std::int16_t format) {
    switch (format) {
    case AREA_FORMAT_SQUISH: return openSquishArea(path, mode);
    case AREA_FORMAT_MSG: return openMsgArea(path, mode);
    // An unknown format opens nothing.
    default: return nullptr;
    }
}
