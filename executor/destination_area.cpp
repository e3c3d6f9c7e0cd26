#include "destination_area.h"

AreaHandle* DestinationArea::open() {
    if (!handle_) handle_ = openMessageArea(area_->path, AREA_EXISTING, area_->format);
    return handle_.get();
}

int DestinationArea::commit() { return close(); }

int DestinationArea::close() {
    int closed = handle_ ? handle_->closeMessageArea() : 0;
    handle_.reset();
    if (closed != 0) failed_ = true;
    return closed;
}
