// Group commit of a Squish base: new messages of a batch wait in memory and
// go to the files together, then the deletions.
#include "squish_base.h"

void SquishBase::beginBatch(SquishCursor* by) {
    by->batching = true;
    ++batching_;
}

void SquishBase::queueMessage(std::string&& message, std::uint32_t controlLength, std::uint32_t hash,
                              SquishCursor* by) {
    queued_.push_back({std::move(message), controlLength, hash, by});
}

// Lowering batching_ lets serviceAll and endChange release the lock again; release(true) then
// applies the deletions and gives them up on failure rather than keeping them pending.
bool SquishBase::commitBatch(SquishCursor* by) {
    by->batching = false;
    --batching_;
    // Queued messages are made durable before any deletion; if that fails, pending deletions are
    // dropped and the base is unlocked.
    if (!::makeNewMessagesDurable()) {
        abandonDeletions();
        return false;
    }
    bool ok = release(true);
    if (ok && unsyncedDeletions_) {
        ok = syncFiles();
        unsyncedDeletions_ = !ok;
    }
    // The batch also fails when an earlier write marked this cursor failed.
    return ok && !by->failed;
}

bool SquishBase::makeNewMessagesDurable() {
    bool ok = queued_.empty() || writeQueued();
    if (ok && unsyncedMessages_) {
        ok = syncFiles();
        unsyncedMessages_ = !ok;
    }
    return ok;
}

bool SquishBase::writeQueued() {
    // Taken out before writing, so a failed write is not retried; clear() leaves the moved-from
    // vector empty.
    std::vector<QueuedMessage> queued = std::move(queued_);
    queued_.clear();
    bool ok = beginChange();
    if (ok) {
        ok = addMessages(queued);
        endChange();
    }
    if (!ok) reportFailure();
    return ok;
}

bool SquishBase::syncFiles() { return data_.sync() && index_.sync(); }

void SquishBase::abandonDeletions() {
    reportFailure();
    if (!locked_) return;
    deletions_.dropPending();
    reloadAfterFailure();
    unlockAfterChanges();
}
