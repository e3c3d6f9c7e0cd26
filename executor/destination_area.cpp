#include "destination_area.h"

AreaHandle* DestinationArea::open() {
    if (!handle_) handle_ = openMessageArea(area_->path, AREA_EXISTING, area_->format);
    return handle_.get();
}

void DestinationArea::close() {
    if (handle_) handle_->closeMessageArea();
    handle_.reset();
}
