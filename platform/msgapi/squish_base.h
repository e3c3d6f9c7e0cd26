// The state one process keeps for one Squish base, shared by every area handle
// open on it: the two files, the base lock and the changes not yet applied.
//
// Locking: an exclusive fcntl lock on byte 0 of the .sqd (an open-file lock, so
// that no other descriptor of the process can drop it), taken with a bounded
// wait before any change. After taking it the base header is read again and
// the files are checked to be the ones at the base's path. While the lock is
// held the header kept here is the truth; nothing is kept across a release.
//
// Batching: deletions and new messages are collected while the lock is held
// and applied when the lock has been held for about half a second, when the
// last handle closes, or when a buffer grows large. New messages of every open
// base reach the disk before any deletion does, so a process killed during a
// move between two bases loses no message. Until they are applied, the
// message numbers that handles see already reflect them.
//
// Message numbers here are 0-based positions in that view.
#pragma once

#include "squish_file.h"
#include "squish_format.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where one area handle stands: its current message number, and how many
// messages at the end of the base it does not count because other handles of
// this process added them after it was opened (so that a scan that moves
// messages into its own base ends).
struct SquishCursor {
    std::uint32_t current = 0;
    std::uint32_t hidden = 0;
};

class SquishBase : public std::enable_shared_from_this<SquishBase> {
public:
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
    void detach(SquishCursor* cursor);

    // Number of messages; 0 when the base header cannot be read.
    std::uint32_t messageCount();
    // The index record of message `position`, below the count last read.
    bool recordAt(std::uint32_t position, SquishIndexRecord& record);
    // The position of the message with unique id `id`, or with ID_LASTREAD
    // the last one with a lower id; -1 when there is none.
    std::int64_t positionOfId(std::uint32_t id, bool orLower);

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

    // Adds a message for `by`: `message` holds the 238-byte header, the
    // control block and the text; the header gets the new unique id.
    bool addMessage(std::string& message, std::uint32_t controlLength, std::uint32_t hash, SquishCursor* by);
    // Removes message `position` from the view (applied later).
    bool deleteMessage(std::uint32_t position);
    // Rewrites the 238-byte header of the message with unique id `id`, expected
    // at `position`, and its index hash.
    bool rewriteHeader(std::uint32_t position, std::uint32_t id, const unsigned char* header,
                       std::uint32_t hash);
    // Makes room for one more message (the base limit and the base's own
    // maximum); false when none can be added.
    bool prepareForNewMessage();

private:
    bool openFiles(bool create);
    bool createFiles();
    bool readHeader(SquishBaseHeader& header);
    std::uint32_t countInIndex(std::uint32_t headerCount);
    bool writeHeader();
    bool lock();
    void unlock();
    bool filesReplaced();
    void release();
    bool holdsLockTooLong() const;

    std::uint32_t diskPosition(std::uint32_t position) const;
    // The record at `position` of the view (readRecord) or of the index file
    // (diskRecord); `alone` reads just that record when it is not at hand,
    // else the chunk of the index around it.
    bool readRecord(std::uint32_t position, SquishIndexRecord& record, bool alone);
    bool diskRecord(std::uint32_t position, SquishIndexRecord& record, bool alone);
    bool writeFrameHeader(std::uint32_t offset, const SquishFrameHeader& frame);
    bool readFrameHeader(std::uint32_t offset, SquishFrameHeader& frame);

    bool framesEndInFile();
    std::uint32_t takeFreeFrame(std::uint32_t length, std::uint32_t& frameLength);
    bool writeIntoFreeFrame(std::uint32_t offset, std::uint32_t frameLength, const std::string& message,
                            std::uint32_t controlLength, const SquishIndexRecord& record);
    void bufferNewFrame(const std::string& message, std::uint32_t controlLength, const SquishIndexRecord& record);
    bool flushNewMessages();
    bool flushDeletions();
    bool freeFrames(const std::vector<std::uint32_t>& offsets);
    bool compactIndex(std::vector<std::uint32_t>& removedFrames);

    static bool flushAllNewMessages();
    bool flushNewMessagesSafely();
    bool loadIndexChunk(std::uint32_t position);

    std::string basePath_;
    SquishFile data_;
    SquishFile index_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::vector<SquishCursor*> cursors_;

    bool locked_ = false;
    int changeDepth_ = 0;
    double lockedAt_ = 0;
    SquishBaseHeader header_;
    std::uint32_t diskCount_ = 0;
    std::vector<std::uint32_t> pendingDeletions_;
    std::vector<SquishIndexRecord> newRecords_;
    std::string newFrames_;
    std::uint32_t newFramesStart_ = 0;
    std::uint32_t linkAfterFlush_ = 0;

    std::uint64_t generation_ = 1;
    std::uint32_t lastSeenCount_ = 0;
    std::vector<SquishIndexRecord> cache_;
    std::uint32_t cacheFirst_ = 0;
    std::uint64_t cacheGeneration_ = 0;
};
