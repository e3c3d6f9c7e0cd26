// Deleting messages of a Squish base: the view closes up at once; applying
// the deletions writes tombstones and frees the frames, and the index is
// compacted once tombstones are half of it or the base is let go.
#include "squish_base.h"

#include "squish_free_chain.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace {

// Removed frames kept aside before the sorted offsets are rewritten without them.
constexpr std::size_t FOLD_AFTER = 8192;

// `count` blank records as stored.
std::string blankRecordBytes(std::uint32_t count) {
    const SquishIndexRecord blank{0, SQUISH_BLANK_ID, SQUISH_BLANK_ID};
    std::vector<SquishIndexRecord> blanks(count, blank);
    return encodeIndexRecords(blanks.data(), blanks.size());
}

}  // namespace

bool SquishBase::deleteMessage(std::uint32_t position, const SquishCursor* by) {
    std::uint32_t countBefore = messageCount();
    if (!locked_ || position >= countBefore || (by && by->failed)) return false;
    if (!deletions_.hasPending()) failuresBeforeDeletions_ = newMessageFailures();
    deletions_.add(deletions_.indexPosition(position));
    std::uint32_t number = position + 1;
    for (SquishCursor* cursor : cursors_) {
        std::uint32_t hidden = std::min(cursor->hidden, countBefore);
        if (number > countBefore - hidden && cursor->hidden > 0) --cursor->hidden;
        if (cursor->current >= number && cursor->current > 0) --cursor->current;
    }
    return true;
}

bool SquishBase::applyDeletions(bool compactAll) {
    assert(!deletions_.hasPending() || locked_);
    if (deletions_.hasPending() && !writeTombstones()) return false;
    // The index is compacted when tombstones are at least half of it (each
    // compaction moves no more records than tombstones were written since
    // the last one), or when the process is done with the base.
    std::uint64_t tombstones = deletions_.size();
    if (tombstones == 0) wroteTombstones_ = false;
    if (tombstones == 0 || (!compactAll && tombstones * 2 < diskCount_)) return true;
    return compactIndex();
}

bool SquishBase::writeTombstones() {
    assert(locked_);
    assert(diskCount_ >= deletions_.size());
    // Every new message of the process first, durable: a deleted source's
    // copy survives a power cut.
    if (!::makeNewMessagesDurable()) return false;
    if (newMessageFailures() != failuresBeforeDeletions_) {
        // Some were queued while a copy that failed was: they all stay.
        deletions_.dropPending();
        return false;
    }
    unsyncedDeletions_ = true;
    // Each run of deleted records becomes tombstones in place (offset 0, the
    // record's own id, so ids still ascend): readers pass over them, the
    // count stays. A write cut off leaves some tombstones, which is as far
    // as the deletion got. Then the kept frames around each gap are linked
    // to each other, and only then are the deleted frames freed.
    const std::vector<std::uint32_t>& pending = deletions_.pending();
    std::vector<std::uint32_t> removed;
    std::vector<SquishIndexRecord> records;
    for (std::size_t i = 0; i < pending.size();) {
        std::size_t end = i + 1;
        while (end < pending.size() && pending[end] == pending[end - 1] + 1) ++end;
        auto length = static_cast<std::uint32_t>(end - i);
        if (!readIndexRecords(index_, pending[i], length, records)) return false;
        for (SquishIndexRecord& record : records) {
            removed.push_back(record.offset);
            record = SquishIndexRecord{0, record.messageId, SQUISH_BLANK_ID};
        }
        std::string bytes = encodeIndexRecords(records.data(), records.size());
        if (!index_.write(std::uint64_t(pending[i]) * SQUISH_INDEX_RECORD_SIZE, bytes.data(), bytes.size()))
            return false;  // kept pending: writing them again is harmless
        i = end;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps;
    bool ok = gapsAround(pending, gaps);
    deletions_.markWritten();
    wroteTombstones_ = true;
    ++generation_;
    forgetRemovedFrames(removed);
    SquishFreeChain freeChain(frames_);
    ok = ok && frames_.relink(gaps) && freeChain.append(frames_.messageFrames(removed));
    if (!ok) reloadAfterFailure();
    return ok;
}

bool SquishBase::gapsAround(const std::vector<std::uint32_t>& pending,
                            std::vector<std::pair<std::uint32_t, std::uint32_t>>& gaps) {
    // The kept records on both sides of each run of deletions, tombstones
    // between them left out (0 at either end of the index).
    std::uint32_t count = diskCount_ - deletions_.size();
    auto frameOf = [&](std::uint32_t kept, std::uint32_t& offset) {
        offset = 0;
        SquishIndexRecord record;
        if (kept >= count) return true;
        if (!readDiskRecord(deletions_.indexPosition(kept), record)) return false;
        offset = record.offset;
        return true;
    };
    std::int64_t lastKept = -1;
    for (std::uint32_t position : pending) {
        std::uint32_t kept = deletions_.keptBefore(position);
        if (kept == lastKept) continue;
        lastKept = kept;
        std::uint32_t before = 0;
        std::uint32_t after = 0;
        if ((kept > 0 && !frameOf(kept - 1, before)) || !frameOf(kept, after)) return false;
        gaps.emplace_back(before, after);
    }
    return true;
}

bool SquishBase::compactIndex() {
    assert(locked_ && !deletions_.hasPending());
    // The kept records move down from the first tombstone, in writes that
    // go forward; the last one takes blank records over the rest of the old
    // count with it when they fit in one write. Cut off anywhere, the count
    // still covers every kept record once (and perhaps some twice, or a
    // tombstone again): blank records at its end are passed over, and an
    // index with tombstones or ids that do not ascend is mended by the next
    // process that opens the base. Then the header counts the rest and the
    // index is cut to it; the frames were freed already. Past the last kept
    // record only tombstones are left, which need no blanks.
    std::uint32_t first = deletions_.first();
    std::uint32_t count = diskCount_;
    std::size_t next = 0;
    std::string bytes;
    std::uint32_t written = first;
    bool ok = true;
    for (std::uint32_t at = first; at < count && ok; at += INDEX_RECORDS_PER_PASS) {
        std::uint32_t length = std::min(INDEX_RECORDS_PER_PASS, count - at);
        bytes.resize(std::size_t(length) * SQUISH_INDEX_RECORD_SIZE);
        ok = index_.read(std::uint64_t(at) * SQUISH_INDEX_RECORD_SIZE, bytes.data(), bytes.size());
        if (!ok && written == first) return false;  // nothing changed yet: may be tried again
        if (!ok) break;
        deletions_.compact(bytes, at, next);
        auto kept = static_cast<std::uint32_t>(bytes.size() / SQUISH_INDEX_RECORD_SIZE);
        std::uint32_t blanks = count - written - kept;
        if (at + length == count && kept > 0 && blanks <= INDEX_RECORDS_PER_PASS) bytes += blankRecordBytes(blanks);
        if (bytes.empty()) continue;
        ok = index_.write(std::uint64_t(written) * SQUISH_INDEX_RECORD_SIZE, bytes.data(), bytes.size());
        if (!ok && written == first) return false;  // nothing changed yet: may be tried again
        written += kept;
    }
    assert(!ok || written == count - deletions_.size());
    deletions_.clear();
    wroteTombstones_ = false;
    ++generation_;
    if (!ok) {
        // Cut off inside the compaction: what is on disk now is mended
        // as the next process would mend it.
        reloadAfterFailure();
        repairIndex();
        return false;
    }
    diskCount_ = written;
    ok = writeHeader() && index_.truncate(std::uint64_t(diskCount_) * SQUISH_INDEX_RECORD_SIZE);
    if (!ok) reloadAfterFailure();
    return ok;
}

void SquishBase::forgetRemovedFrames(std::vector<std::uint32_t>& removed) {
    // A damaged index may name one frame twice: it stays while a record names
    // it. When the index cannot be read, nothing is freed.
    std::sort(removed.begin(), removed.end());
    auto named = [](const std::vector<std::uint32_t>& offsets, std::uint32_t offset) {
        auto range = std::equal_range(offsets.begin(), offsets.end(), offset);
        return static_cast<std::size_t>(range.second - range.first);
    };
    std::vector<std::uint32_t> freed;
    if (!indexedValid_) {
        // Read now, from the compacted index: what it names stays.
        const std::vector<std::uint32_t>* kept = indexedFrames();
        if (kept)
            for (std::uint32_t offset : removed)
                if (offset != 0 && named(*kept, offset) == 0 && (freed.empty() || freed.back() != offset))
                    freed.push_back(offset);
        removed = std::move(freed);
        return;
    }
    // The sorted offsets still hold the removed frames (and those of earlier
    // deletions, in unindexed_) until they are folded in.
    for (std::size_t i = 0; i < removed.size();) {
        std::uint32_t offset = removed[i];
        std::size_t times = named(removed, offset);
        if (offset != 0 && named(indexed_, offset) <= named(unindexed_, offset) + times) freed.push_back(offset);
        i += times;
    }
    std::vector<std::uint32_t> merged;
    merged.reserve(unindexed_.size() + removed.size());
    std::merge(unindexed_.begin(), unindexed_.end(), removed.begin(), removed.end(), std::back_inserter(merged));
    unindexed_ = std::move(merged);
    if (unindexed_.size() > FOLD_AFTER) foldUnindexed();
    removed = std::move(freed);
}

void SquishBase::foldUnindexed() {
    // One occurrence of each removed offset leaves the sorted offsets.
    std::size_t out = 0;
    std::size_t next = 0;
    for (std::uint32_t offset : indexed_) {
        while (next < unindexed_.size() && unindexed_[next] < offset) ++next;
        if (next < unindexed_.size() && unindexed_[next] == offset) {
            ++next;
            continue;
        }
        indexed_[out++] = offset;
    }
    indexed_.resize(out);
    unindexed_.clear();
}
