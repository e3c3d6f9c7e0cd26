// The state one process keeps for one Squish base, shared by every area handle
// open on it: the two files, the base lock, the deletions not yet applied and
// the new messages of open batches.
//
// Locking (squish_lock.h): taken before any change; after taking it the base
// header is read again and the files are checked to be the ones at the base's
// path. While the lock is held the header kept here is the truth. Across a
// release the base keeps what it knew (the sorted frame offsets of the index)
// only while the header, the index's size and its last record read back
// exactly as this process left them. A base never waits for its lock while
// this process holds another base's: those are applied and released first,
// except a base with a batch open and any base while new messages are being
// made durable.
//
// New messages are in the files when addMessage returns. Deletions are
// collected while the lock is held and applied when it has been held for
// about half a second, when the last handle closes, before waiting for
// another base, or at commitBatch, as tombstones in the index; the index is
// compacted when tombstones are half of it or when the last handle closes.
// The message numbers that handles see leave deletions and tombstones out.
// A failed application is kept pending and reported to every handle of the
// base (SquishCursor::failed).
//
// The order of every write, and what a process killed after each leaves, is
// written down once, in message_base_crash_order.md beside this file.
//
// Message numbers here are 0-based positions in that view.
#pragma once

#include "durable_writes.h"
#include "squish_deletions.h"
#include "squish_file.h"
#include "squish_format.h"
#include "squish_frames.h"
#include "squish_index_cache.h"
#include "squish_lock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Where one area handle stands: its current message number, how many
// messages at the end of the base it does not count because other handles of
// this process added them after it was opened (so that a scan that moves
// messages into its own base ends), and whether a change of the base failed
// since it was opened.
struct SquishCursor {
    std::uint32_t current = 0;
    std::uint32_t hidden = 0;
    bool failed = false;
    // Inside a batch: new messages and deletions wait for commitBatch.
    bool batching = false;
};

class SquishBase : public std::enable_shared_from_this<SquishBase>, public DurableWriter {
public:
    // A new message: the 238-byte header, the control block and the text;
    // the hash of its index record; the handle that wrote it.
    struct QueuedMessage {
        std::string bytes;
        std::uint32_t controlLength;
        std::uint32_t hash;
        SquishCursor* by;
    };

    // The base at `basePath` (no extension): the one already open in this
    // process, or opened now; created when missing and `create` is set.
    static std::shared_ptr<SquishBase> open(const std::string& basePath, bool create);
    // Applies what is due in every open base (held the lock long enough).
    static void serviceAll();
    // Applies everything pending in every open base and releases the locks.
    static void flushAll();

    SquishBase(const std::string& basePath);
    ~SquishBase();
    SquishBase(const SquishBase&) = delete;
    SquishBase& operator=(const SquishBase&) = delete;

    void attach(SquishCursor* cursor);
    // Takes the cursor away; the last one applies what is pending and
    // releases the lock. False when that failed.
    bool detach(SquishCursor* cursor);

    // Number of messages; 0 when the base header cannot be read. Blank
    // records at the end of the header's count are no messages.
    std::uint32_t messageCount();
    // The index record of message `position`, below the count last read.
    bool recordAt(std::uint32_t position, SquishIndexRecord& record);
    // The position of the message with unique id `id`, or with ID_LASTREAD
    // the last one with a lower id; -1 when there is none. Searched first
    // around position `near` (the one a caller expects it at or near).
    std::int64_t positionOfId(std::uint32_t id, bool orLower, std::uint32_t near);

    // The frame header of a normal message frame at `offset`, checked against
    // the files; false when it is not one.
    bool loadFrame(std::uint32_t offset, SquishFrameHeader& frame);
    SquishFile& data() { return data_; }
    // Changes whenever what this process knows of the base may have changed.
    std::uint64_t generation() const { return generation_; }
    // The index record of message `position` as the file holds it now, past
    // the records read before (another process may have changed the base).
    bool freshRecordAt(std::uint32_t position, SquishIndexRecord& record);

    // A change session: holds the lock from begin to end (and perhaps longer).
    bool beginChange();
    void endChange();

    // Adds a message for `by` and writes it to the files: `message` holds the
    // 238-byte header, the control block and the text; the header gets the
    // new unique id. False when it is not in the files.
    bool addMessage(std::string& message, std::uint32_t controlLength, std::uint32_t hash, SquishCursor* by);
    // Removes message `position` from the view (applied later); false when
    // a change of this base failed since `by` was opened.
    bool deleteMessage(std::uint32_t position, const SquishCursor* by);
    // Rewrites the 238-byte header of the message with unique id `id`, expected
    // at `position`, and its index hash.
    bool rewriteHeader(std::uint32_t position, std::uint32_t id, const unsigned char* header, std::uint32_t hash);
    // Makes room for one more message after `pending` ones not yet written
    // (the base limit and the base's own maximum); false when none can be added.
    bool prepareForNewMessage(std::uint32_t pending = 0);

    // Group commit (AreaHandle::beginBatch). `by` starts a batch; until it
    // commits, nothing of the base is applied on its own.
    void beginBatch(SquishCursor* by);
    // Keeps a new message of a batch for commitBatch (as addMessage takes it).
    void queueMessage(std::string&& message, std::uint32_t controlLength, std::uint32_t hash, SquishCursor* by);
    std::uint32_t queuedCount() const { return static_cast<std::uint32_t>(queued_.size()); }
    // Writes and syncs every queued message, then the pending deletions,
    // syncs them and releases the lock; false when any of it failed.
    bool commitBatch(SquishCursor* by);
    // Writes the queued messages and syncs what was written since the last sync.
    bool makeNewMessagesDurable() override;

private:
    // squish_base.cpp: the files and the header.
    // Opens the two files (creating the base when missing and `create`).
    bool openFiles(bool create);
    // Creates an empty base: the index, then the data file under its name whole.
    bool createFiles();
    // The base header as the data file holds it; false when it is not sound.
    bool readHeader(SquishBaseHeader& header);
    // Records of the index file that hold messages: at most the header's
    // count, without the blank records at its end.
    std::uint32_t countInIndex(std::uint32_t headerCount);
    // Writes the kept header with the count of records in use on disk.
    bool writeHeader();
    // Record `position` of the index file, read now.
    bool readDiskRecord(std::uint32_t position, SquishIndexRecord& record);
    // The record at `position` of the view; `alone` reads just that record
    // when it is not at hand, else the chunk of the index around it.
    bool readRecord(std::uint32_t position, SquishIndexRecord& record, bool alone);
    void narrowAround(std::uint32_t id, std::uint32_t near, std::uint32_t& low, std::uint32_t& high);

    // squish_base_lock.cpp: taking and releasing the lock.
    // Takes the lock, releasing the other bases' first when it must be waited for.
    bool lock();
    // True when the files at the base's path are no longer the open ones.
    bool filesReplaced();
    // Applies what is pending and releases the lock; false when applying
    // failed. Unless `final`, failed deletions stay pending under the lock.
    // With `compact`, the tombstones this process wrote are compacted (the
    // lock taken again for it when it was released).
    bool release(bool final, bool compact = false);
    // Takes the lock and reads the base header again.
    bool takeLock();
    // Releases the lock, keeping what can be checked again at the next lock.
    void unlockAfterChanges();
    // True when the header, the index size and the last record are as this
    // process left them at its last release: what it knew still holds.
    bool unchangedSinceRelease();
    // True once the lock has been held long enough to let others have it.
    bool holdsLockTooLong() const;
    // Forgets what was kept of the header after a failed change: the files
    // are the truth again.
    void reloadAfterFailure();
    // Marks every handle of the base as having seen a failure.
    void reportFailure();

    // squish_append.cpp: placing and writing new messages.
    // False for a base whose frames end past its data file: nothing is added to it.
    bool framesEndInFile();
    // Writes `messages` in their order (ids stamped into their headers);
    // false when one of them is not in the files.
    bool addMessages(std::vector<QueuedMessage>& messages);
    // The last free frame when it can take `message` (its length in
    // `frameLength`), else 0.
    std::uint32_t reusableFrame(const QueuedMessage& message, std::uint32_t& frameLength);
    // Stamps the id `offsetInQueue` past the next unique id into `message`'s header; the id.
    std::uint32_t stampId(std::string& message, std::uint32_t offsetInQueue);
    // Counts a new message for the handles (other handles hide it).
    void noteAdded(std::uint32_t countBefore, SquishCursor* by);
    // The frame of the last index record that new frames are linked from
    // (`offset` 0: none, the first frame); false when its header must not be
    // written (it lies in another message).
    bool previousFrame(std::uint32_t& offset, SquishFrameHeader& frame);
    // Writes messages [first, end) at the end of the frames: frames, then the
    // link to them, then their index records `records`, then the header.
    bool appendAtEnd(std::vector<QueuedMessage>& messages, std::size_t first, std::size_t end,
                     std::vector<SquishIndexRecord>& records);
    // Writes the new message into the free frame at `offset`, taken out of
    // the free chain already, and links it in.
    bool writeIntoFreeFrame(std::uint32_t offset, std::uint32_t frameLength, const std::string& message,
                            std::uint32_t controlLength, const SquishIndexRecord& record);
    // The frame of the last index record, 0 when there is none.
    std::uint32_t lastIndexedFrame();
    // The frame offsets the index refers to, sorted. Null when the index
    // cannot be read.
    const std::vector<std::uint32_t>* indexedFrames();
    // True when no indexed message lies in the `length` bytes from `offset`
    // or reaches into them from the frame below, so frames may be written
    // there (false when the index cannot be read).
    bool messagesEndBefore(std::uint32_t offset, std::uint64_t length);
    // True when the indexed frame at `offset` shares bytes with another
    // indexed frame (a damaged base), or when the index cannot be read.
    bool overlapsOtherMessage(std::uint32_t offset, const SquishFrameHeader& frame);

    // squish_compaction.cpp: applying deletions.
    // Writes the pending deletions as tombstones, then compacts the index
    // when tombstones are many or `compactAll`; false when that failed.
    bool applyDeletions(bool compactAll);
    // Writes the pending deletions as tombstones in place and frees their frames.
    bool writeTombstones();
    // The frames of the kept records on both sides of each run of `pending`.
    bool gapsAround(const std::vector<std::uint32_t>& pending,
                    std::vector<std::pair<std::uint32_t, std::uint32_t>>& gaps);
    // Moves the kept records down over the tombstones in one pass.
    bool compactIndex();
    // Takes the records with no frame among the first `count` of the index
    // file as tombstones of the view (the pending deletions are dropped);
    // loadedIndexSound_ tells whether those records hold no tombstone and
    // their ids ascend.
    bool loadTombstones(std::uint32_t count);
    // Keeps what the files hold now (the header's bytes, the index's size,
    // its last record of `count`), so that the next lock can tell whether
    // another process changed them.
    void rememberFiles(const unsigned char* header, std::uint32_t count);
    // Set once this process wrote tombstones that are not compacted yet.
    bool wroteTombstones_ = false;
    // Takes the frames `removed` out of the sorted frame offsets and leaves
    // out of `removed` those that a kept index record still names.
    void forgetRemovedFrames(std::vector<std::uint32_t>& removed);
    // Rewrites the sorted frame offsets without those in unindexed_.
    void foldUnindexed();

    // squish_index_repair.cpp: an index left by a write cut off.
    // Drops records that are no messages (blank, repeated, torn) from an
    // index whose ids do not ascend; false when that failed.
    bool repairIndex();
    // True when the message frame at `offset` holds the message with id `id`.
    bool frameHoldsId(std::uint32_t offset, std::uint32_t id);
    // Set while the index is being mended (a mend cut off is not mended again).
    bool repairing_ = false;

    // The base's path without extension.
    std::string basePath_;
    // The .sqd and the .sqi.
    SquishFile data_;
    SquishFile index_;
    // Identity of the .sqd, to find the base open under another path.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    // The handles open on the base.
    std::vector<SquishCursor*> cursors_;

    // The base lock and whether it is held.
    SquishLock lock_;
    bool locked_ = false;
    // Nesting of change sessions; the lock is not released inside one.
    int changeDepth_ = 0;
    // When the lock was taken (or a failed application last tried).
    double lockedAt_ = 0;
    // The base header while the lock is held.
    SquishBaseHeader header_;
    // Index records in use on disk, the pending deletions' and tombstones included.
    std::uint32_t diskCount_ = 0;
    // Deletions not yet applied and tombstones not yet compacted, and
    // newMessageFailures() when the first pending deletion was queued.
    SquishDeletions deletions_;
    std::uint64_t failuresBeforeDeletions_ = 0;
    // Frame headers and links of the data file.
    SquishFrames frames_{data_, header_, [this] { return writeHeader(); }};
    // Sorted frame offsets of the index, valid while indexedValid_, with
    // those of records taken away since (sorted, one entry per record) in
    // unindexed_ until they are folded in.
    std::vector<std::uint32_t> indexed_;
    std::vector<std::uint32_t> unindexed_;
    bool indexedValid_ = false;
    // The header bytes, index size and last record this process left at its
    // last release.
    unsigned char releasedHeader_[SQUISH_BASE_HEADER_SIZE] = {};
    std::uint64_t releasedIndexSize_ = 0;
    SquishIndexRecord releasedLast_;
    bool releasedKnown_ = false;
    bool loadedIndexSound_ = true;

    // New messages of open batches, in the order they were closed.
    std::vector<QueuedMessage> queued_;
    // Handles with a batch open: the lock is kept and nothing applied until they commit.
    int batching_ = 0;
    // New messages written since the files were last synced, and deletions.
    bool unsyncedMessages_ = false;
    bool unsyncedDeletions_ = false;
    // Writes the queued messages under the lock; false when one failed.
    bool writeQueued();
    // Syncs both files.
    bool syncFiles();
    // Drops the pending deletions after a failed commit: the messages stay.
    void abandonDeletions();

    // Changes whenever what is known of the base may have changed.
    std::uint64_t generation_ = 1;
    // The count last read while unlocked, and the header and index size it
    // came from (another process's tombstones change the header, not the count).
    std::uint32_t lastSeenCount_ = 0;
    unsigned char lastHeader_[SQUISH_BASE_HEADER_SIZE] = {};
    std::uint64_t lastIndexSize_ = 0;
    // When and at which generation the header was read for the count last.
    double countReadAt_ = 0;
    std::uint64_t countGeneration_ = 0;
    // Index records read a chunk at a time.
    SquishIndexCache cache_;
};
