#include "msgapi.h"

#include "api_state.h"
#include "msg_area.h"

int startMessageApi(const ApiInfo& info) {
    setMessageApiInfo(info);
    return 0;
}

void stopMessageApi() { clearMessageApiInfo(); }

std::unique_ptr<AreaHandle> openMessageArea(const IString& path, int mode, std::int16_t format) {
    if (format == AREA_FORMAT_MSG) return openMsgArea(path, mode);
    return nullptr;
}
