/*
 * Keeps the destination area open with a batch always begun: open begins the first batch, and
 * commit ends one batch and begins the next. A handle whose batch cannot begin is dropped.
 */
#include "destination_area.h"

AreaHandle* DestinationArea::open() {
    if (!handle_) {
        handle_ = openMessageArea(area_->path, AREA_EXISTING, area_->format);
        if (handle_ && handle_->beginBatch() != 0) handle_.reset();
    }
    return handle_.get();
}

int DestinationArea::commit() {
    if (!handle_) return 0;
    int committed = handle_->commitBatch();
    // A next batch that cannot begin also counts as a failure, since later writes would have no
    // batch.
    if (committed != 0 || handle_->beginBatch() != 0) {
        failed_ = true;
        return -1;
    }
    return 0;
}

int DestinationArea::close() {
    int closed = handle_ ? handle_->closeMessageArea() : 0;
    handle_.reset();
    if (closed != 0) failed_ = true;
    return closed;
}
