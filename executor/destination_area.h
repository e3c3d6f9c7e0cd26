// The destination area of a job run. It is opened when the run writes its
// first message there and stays open until the run ends, so that a run that
// moves or copies many messages opens it once; the messages copied there pass
// through one buffer, reused from message to message.
#pragma once

#include "executor_globals.h"
#include "msgapi.h"
#include "stored_message.h"

#include <memory>

class DestinationArea {
public:
    // The area of squish.cfg that the run writes to.
    void attach(const SquishArea& area) { area_ = &area; }
    const SquishArea& area() const { return *area_; }

    // The open area; none when it does not open (the caller reports it).
    AreaHandle* open();
    // Closes the area when it is open; -1 when what it held back was not written.
    int close();

    StoredMessage& messageBuffer() { return buffer_; }

private:
    const SquishArea* area_ = nullptr;
    std::unique_ptr<AreaHandle> handle_;
    StoredMessage buffer_;
};
