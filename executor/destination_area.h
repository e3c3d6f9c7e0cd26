// The destination area of a job run. It is opened when the run writes its
// first message there and stays open until the run ends, so that a run that
// moves or copies many messages opens it once; what is written there is held
// in a batch until commit puts it on disk. The messages copied there pass
// through one buffer, reused from message to message. Once a write there has failed (a
// lock that was not had within its wait, a full disk), the rest of the run's
// messages for it fail at once instead of waiting again.
#pragma once

#include "executor_globals.h"
#include "msgapi.h"
#include "stored_message.h"

#include <cstdint>
#include <memory>

class DestinationArea {
public:
    // The area of squish.cfg that the run writes to.
    void attach(const SquishArea& area) { area_ = &area; }
    const SquishArea& area() const { return *area_; }

    // The open area; none when it does not open (the caller reports it).
    AreaHandle* open();
    // Puts what was written since the last commit into the area's files, on
    // disk, and lets the area's lock go; -1 when not all of it is there.
    int commit();
    // Closes the area when it is open; -1 when what it held back was not written.
    int close();

    // A write into the area failed.
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }

    // Counts `bytes` of message written into the area.
    void noteWritten(std::uint64_t bytes) { bytesWritten_ += bytes; }
    std::uint64_t bytesWritten() const { return bytesWritten_; }

    StoredMessage& messageBuffer() { return buffer_; }

private:
    const SquishArea* area_ = nullptr;
    std::unique_ptr<AreaHandle> handle_;
    StoredMessage buffer_;
    bool failed_ = false;
    std::uint64_t bytesWritten_ = 0;
};
