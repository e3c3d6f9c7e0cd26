/*
 * Opens, creates and reads a Squish base; each data file is held by only one SquishBase in this
 * process, found by the data file's device and inode so that two paths to one base share it. open
 * adds a new base to the process-wide list and the durable writers, and mends a torn index when
 * the data file is writable. Locked, the count comes from diskCount_; unlocked, the header is read
 * again at most every COUNT_REFRESH_SECONDS or after generation_ changed, and tombstones are
 * reloaded when the header bytes or index size differ from those last seen. deletions_ maps view
 * positions onto index positions past the tombstones.
 */
#include "squish_base.h"

#include "coarse_clock.h"
#include "file_io.h"
#include "msgapi.h"
#include "safe_open.h"
#include "squish_registry.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unlocked reader reads the base header again at most this often (or
// whenever this process changed what it knows of the base).
constexpr double COUNT_REFRESH_SECONDS = 0.002;

}  // namespace

std::shared_ptr<SquishBase> SquishBase::open(const std::string& basePath, bool create) {
    serviceAll();
    auto findOpen = [&]() -> std::shared_ptr<SquishBase> {
        struct stat st;
        if (stat((basePath + ".sqd").c_str(), &st) != 0) return nullptr;
        for (SquishBase* base : openSquishBases())
            if (base->device_ == st.st_dev && base->inode_ == st.st_ino) return base->shared_from_this();
        return nullptr;
    };
    if (auto base = findOpen()) return base;
    auto base = std::make_shared<SquishBase>(basePath);
    if (!base->openFiles(create)) return nullptr;
    // Looked for again once the files are open: the data file may not have existed at the first
    // look, or may be one already open here under another path; then the new object is dropped and
    // the open one is returned.
    if (auto other = findOpen()) return other;
    openSquishBases().push_back(base.get());
    addDurableWriter(base.get());
    // An index left by a write cut off is mended before any handle sees it.
    if (base->data_.isWritable() && !base->loadedIndexSound_) base->repairIndex();
    return base;
}

SquishBase::SquishBase(const std::string& basePath) : basePath_(basePath) {}

SquishBase::~SquishBase() {
    release(true, true);
    removeDurableWriter(this);
    auto& bases = openSquishBases();
    bases.erase(std::remove(bases.begin(), bases.end(), this), bases.end());
}

void SquishBase::attach(SquishCursor* cursor) { cursors_.push_back(cursor); }

bool SquishBase::detach(SquishCursor* cursor) {
    // Only the last cursor to leave applies what is pending and releases the lock; while others
    // remain, detaching cannot fail.
    bool ok = cursors_.size() > 1 || release(true, true);
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
    return ok;
}

bool SquishBase::openFiles(bool create) {
    std::string dataPath = basePath_ + ".sqd";
    std::string indexPath = basePath_ + ".sqi";
    struct stat st;
    // A missing data file is made only with create; createFiles makes the index first.
    if (stat(dataPath.c_str(), &st) != 0 && (!create || !createFiles())) return false;
    if (!data_.open(dataPath)) return false;
    SquishBaseHeader header;
    if (!readHeader(header)) return false;
    if (!index_.open(indexPath)) {
        // A missing index is made only when creating, when the header counts no messages and when
        // nothing exists at its path, so an index that exists but would not open is never
        // replaced; O_EXCL keeps one made meanwhile intact.
        if (!create || header.messageCount != 0 || stat(indexPath.c_str(), &st) == 0) return false;
        int fd = openForWriting(indexPath, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0) return false;
        index_.adopt(fd);
    }
    lastSeenCount_ = countInIndex(header.messageCount);
    encodeSquishBaseHeader(header, lastHeader_);
    lastIndexSize_ = index_.size();
    if (!loadTombstones(lastSeenCount_) || !data_.identity(device_, inode_)) return false;
    // The first lock reads the index again only when another process changed it.
    rememberFiles(lastHeader_, lastSeenCount_);
    return true;
}

bool SquishBase::createFiles() {
    std::string indexPath = basePath_ + ".sqi";
    int indexFd = openForWriting(indexPath, O_RDWR | O_CREAT);
    if (indexFd < 0) return false;
    // An index left at the path is emptied, since the new data file's header counts no messages.
    bool emptied = truncateFile(indexFd, 0);
    ::close(indexFd);
    if (!emptied) return false;

    // The data file appears under its name only once its header is complete.
    // It is made as every file we create is (owner and bits as the index's).
    std::string temporary;
    int fd = -1;
    std::random_device random;
    // Names carry the process id and a random number; an existing name leads to another try, up to
    // 100, while any other error ends creation.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = basePath_ + ".sqd." + std::to_string(::getpid()) + '-' + std::to_string(random());
        fd = openForWriting(temporary, O_RDWR | O_CREAT | O_EXCL);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    unsigned char bytes[SQUISH_BASE_HEADER_SIZE];
    encodeSquishBaseHeader(SquishBaseHeader(), bytes);
    bool ok = writeFileAt(fd, bytes, sizeof bytes, 0);
    ::close(fd);
    // EEXIST means another process linked its data file first; that counts as success and its file
    // is the one opened. The temporary name is removed either way.
    ok = ok && (linkFile(AT_FDCWD, temporary.c_str(), AT_FDCWD, (basePath_ + ".sqd").c_str()) || errno == EEXIST);
    unlinkFile(AT_FDCWD, temporary.c_str());
    return ok;
}

bool SquishBase::readHeader(SquishBaseHeader& header) {
    unsigned char bytes[SQUISH_BASE_HEADER_SIZE];
    return data_.read(0, bytes, sizeof bytes) && decodeSquishBaseHeader(bytes, header);
}

bool SquishBase::writeHeader() {
    assert(locked_);
    // Both counts are diskCount_, which includes the tombstones and the pending deletions.
    header_.messageCount = diskCount_;
    header_.highMessage = diskCount_;
    unsigned char bytes[SQUISH_BASE_HEADER_SIZE];
    encodeSquishBaseHeader(header_, bytes);
    return data_.write(0, bytes, sizeof bytes);
}

std::uint32_t SquishBase::messageCount() {
    if (locked_) {
        assert(diskCount_ >= deletions_.size());
        return diskCount_ - deletions_.size();
    }
    double now = coarseSeconds();
    // Within the same generation, calls less than COUNT_REFRESH_SECONDS apart reuse lastSeenCount_
    // without reading the file.
    if (generation_ != countGeneration_ || now - countReadAt_ >= COUNT_REFRESH_SECONDS) {
        countReadAt_ = now;
        SquishBaseHeader header;
        if (!readHeader(header)) return 0;
        unsigned char bytes[SQUISH_BASE_HEADER_SIZE];
        // The decoded header is encoded again so it is compared in the same form as lastHeader_,
        // which was stored that way.
        encodeSquishBaseHeader(header, bytes);
        if (std::memcmp(bytes, lastHeader_, sizeof bytes) != 0 || index_.size() != lastIndexSize_) {
            // Another process changed the base: its tombstones are read again.
            std::uint32_t count = countInIndex(header.messageCount);
            std::memcpy(lastHeader_, bytes, sizeof bytes);
            lastIndexSize_ = index_.size();
            lastSeenCount_ = count;
            loadTombstones(count);
            ++generation_;
            // Bytes of the data file read before another process's change may be stale.
            data_.forgetReads();
        }
        countGeneration_ = generation_;
    }
    assert(lastSeenCount_ >= deletions_.size());
    return lastSeenCount_ - deletions_.size();
}

std::uint32_t SquishBase::countInIndex(std::uint32_t headerCount) {
    // Only the records the index really holds are messages.
    std::uint64_t records = index_.size() / SQUISH_INDEX_RECORD_SIZE;
    // The size is read anew only when the header claims more records than the size known holds;
    // header 12 with 10 records known and still 10 after the refresh gives 10.
    if (headerCount > records && index_.refreshSize()) records = index_.size() / SQUISH_INDEX_RECORD_SIZE;
    auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(headerCount, records));
    // Blank records at the end of the count (a compaction cut off before the
    // header that stops counting them) are passed over.
    SquishIndexRecord record;
    while (count > 0 && readDiskRecord(count - 1, record) && isBlankRecord(record)) --count;
    return count;
}

bool SquishBase::readDiskRecord(std::uint32_t position, SquishIndexRecord& record) {
    unsigned char bytes[SQUISH_INDEX_RECORD_SIZE];
    // The offset is computed in 64 bits so position times record size cannot overflow.
    if (!index_.read(std::uint64_t(position) * SQUISH_INDEX_RECORD_SIZE, bytes, sizeof bytes)) return false;
    decodeSquishIndexRecord(bytes, record);
    return true;
}

bool SquishBase::recordAt(std::uint32_t position, SquishIndexRecord& record) {
    return readRecord(position, record, false);
}

bool SquishBase::readRecord(std::uint32_t position, SquishIndexRecord& record, bool alone) {
    // Unlocked, the count is the one last read from the base header.
    std::uint32_t limit = locked_ ? diskCount_ : lastSeenCount_;
    // Unlocked, the bound is the count last read, without reading the header again; the position
    // is of the view, and indexPosition maps it past the tombstones.
    if (position >= (locked_ ? messageCount() : limit - deletions_.size())) return false;
    return cache_.record(index_, deletions_.indexPosition(position), limit, generation_, alone, record);
}

bool SquishBase::freshRecordAt(std::uint32_t position, SquishIndexRecord& record) {
    if (locked_) return recordAt(position, record);
    // Unlocked, the record is read from the file rather than the cache, and earlier reads of the
    // data file are dropped so the frame is read anew too.
    if (position >= messageCount() || !readDiskRecord(deletions_.indexPosition(position), record)) return false;
    data_.forgetReads();
    return true;
}

bool SquishBase::loadFrame(std::uint32_t offset, SquishFrameHeader& frame) {
    // An offset inside the base header cannot hold a frame.
    if (offset < SQUISH_BASE_HEADER_SIZE) return false;
    const unsigned char* bytes = data_.view(offset, SQUISH_FRAME_HEADER_SIZE);
    if (!bytes) return false;
    decodeSquishFrameHeader(bytes, frame);
    std::uint64_t end = std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE + frame.messageLength;
    // The message must hold at least the message header plus its control block and must fit in its
    // frame.
    if (frame.id != SQUISH_FRAME_ID || frame.type != FRAME_NORMAL ||
        frame.messageLength < MESSAGE_HEADER_SIZE + std::uint64_t(frame.controlLength) ||
        frame.messageLength > frame.frameLength)
        return false;
    // The message must end within the data file; its size is read once more before the frame is
    // refused.
    return end <= data_.size() || (data_.refreshSize() && end <= data_.size());
}
