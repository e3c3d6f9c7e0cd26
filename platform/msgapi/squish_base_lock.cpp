// Taking and releasing the lock of a Squish base, and what is kept across.
#include "squish_base.h"

#include "coarse_clock.h"
#include "squish_registry.h"

#include <cassert>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr double LOCK_HOLD_SECONDS = 0.5;

bool sameFile(const std::string& path, const SquishFile& file) {
    struct stat st;
    dev_t device;
    ino_t inode;
    return stat(path.c_str(), &st) == 0 && file.identity(device, inode) && st.st_dev == device && st.st_ino == inode;
}

}  // namespace

void SquishBase::serviceAll() {
    if (lockedSquishBases() == 0) return;
    for (SquishBase* base : openSquishBases())
        if (base->locked_ && base->changeDepth_ == 0 && base->batching_ == 0 && base->holdsLockTooLong())
            base->release(false);
}

void SquishBase::flushAll() {
    for (SquishBase* base : openSquishBases())
        if (base->changeDepth_ == 0) base->release(true, true);
}

bool SquishBase::lock() {
    if (lock_.tryTake(data_.descriptor())) return true;
    // Never wait while holding another base's lock (but a base with a batch
    // open, or while queued messages are being written, keeps its lock).
    if (!makingNewMessagesDurable())
        for (SquishBase* base : openSquishBases())
            if (base != this && base->changeDepth_ == 0 && base->batching_ == 0) base->release(false);
    return lock_.waitFor(data_.descriptor());
}

bool SquishBase::filesReplaced() {
    return !sameFile(basePath_ + ".sqd", data_) || !sameFile(basePath_ + ".sqi", index_);
}

bool SquishBase::holdsLockTooLong() const { return coarseSeconds() - lockedAt_ >= LOCK_HOLD_SECONDS; }

bool SquishBase::beginChange() {
    if (!locked_ && !takeLock()) return false;
    ++changeDepth_;
    return true;
}

bool SquishBase::takeLock() {
    assert(!locked_);
    if (!data_.isWritable() || !index_.isWritable()) return false;
    for (int attempt = 0;; ++attempt) {
        if (!lock()) return false;
        if (!filesReplaced()) break;
        // Another tool replaced the base (a packer): work on the new files.
        lock_.release(data_.descriptor());
        releasedKnown_ = false;
        if (attempt == 2 || !data_.open(basePath_ + ".sqd") || !index_.open(basePath_ + ".sqi") ||
            !data_.identity(device_, inode_))
            return false;
    }
    data_.forgetReads();
    if (!readHeader(header_)) {
        lock_.release(data_.descriptor());
        return false;
    }
    // Blank records at the end of the count are no messages: the next
    // header written stops counting them.
    diskCount_ = countInIndex(header_.messageCount);
    lastSeenCount_ = diskCount_;
    locked_ = true;
    ++lockedSquishBases();
    lockedAt_ = coarseSeconds();
    if (!unchangedSinceRelease()) {
        indexedValid_ = false;
        std::vector<std::uint32_t>().swap(indexed_);
        unindexed_.clear();
        // The view is the index as it is now, without its tombstones.
        loadTombstones(diskCount_);
    }
    ++generation_;
    return true;
}

void SquishBase::endChange() {
    assert(changeDepth_ > 0);
    if (changeDepth_ > 0) --changeDepth_;
    // Not from inside makeNewMessagesDurable(): deletions wait until it ends.
    if (changeDepth_ == 0 && locked_ && batching_ == 0 && !makingNewMessagesDurable() && holdsLockTooLong())
        release(false);
}

bool SquishBase::release(bool final, bool compact) {
    // The tombstones this process left are compacted before it lets the base
    // go; when the lock cannot be had, the next writer compacts them.
    if (!locked_ && compact && wroteTombstones_ && changeDepth_ == 0) takeLock();
    if (!locked_) return true;
    if (!applyDeletions(compact)) {
        reportFailure();
        if (!final && deletions_.hasPending()) {
            // Kept, so that the handles' view stays; tried again later.
            lockedAt_ = coarseSeconds();
            return false;
        }
        // Given up: the messages stay.
        deletions_.dropPending();
        reloadAfterFailure();
        unlockAfterChanges();
        return false;
    }
    unlockAfterChanges();
    return true;
}

void SquishBase::unlockAfterChanges() {
    assert(!deletions_.hasPending());
    // What was known (the sorted frames, the tombstones) stays known while
    // the files read back as left here.
    unsigned char header[SQUISH_BASE_HEADER_SIZE];
    encodeSquishBaseHeader(header_, header);
    rememberFiles(header, diskCount_);
    lock_.release(data_.descriptor());
    locked_ = false;
    --lockedSquishBases();
    lastSeenCount_ = diskCount_;
    std::memcpy(lastHeader_, releasedHeader_, sizeof lastHeader_);
    lastIndexSize_ = index_.size();
    ++generation_;
}

void SquishBase::rememberFiles(const unsigned char* header, std::uint32_t count) {
    std::memcpy(releasedHeader_, header, sizeof releasedHeader_);
    releasedIndexSize_ = index_.size();
    releasedLast_ = SquishIndexRecord();
    releasedKnown_ = count == 0 || readDiskRecord(count - 1, releasedLast_);
}

bool SquishBase::unchangedSinceRelease() {
    if (!releasedKnown_) return false;
    unsigned char bytes[SQUISH_BASE_HEADER_SIZE];
    SquishIndexRecord last;
    if (!data_.read(0, bytes, sizeof bytes) || std::memcmp(bytes, releasedHeader_, sizeof bytes) != 0 ||
        !index_.refreshSize() || index_.size() != releasedIndexSize_)
        return false;
    if (diskCount_ == 0) return true;
    return readDiskRecord(diskCount_ - 1, last) && last.offset == releasedLast_.offset &&
           last.messageId == releasedLast_.messageId;
}

void SquishBase::reloadAfterFailure() {
    SquishBaseHeader header;
    if (readHeader(header)) {
        header_ = header;
        diskCount_ = countInIndex(header.messageCount);
    }
    loadTombstones(diskCount_);
    indexedValid_ = false;
    std::vector<std::uint32_t>().swap(indexed_);
    unindexed_.clear();
    data_.forgetReads();
    ++generation_;
}

void SquishBase::reportFailure() {
    for (SquishCursor* cursor : cursors_) cursor->failed = true;
}
