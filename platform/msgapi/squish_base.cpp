#include "squish_base.h"

#include "byte_order.h"
#include "file_io.h"
#include "msgapi.h"
#include "squish_free_chain.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double LOCK_HOLD_SECONDS = 0.5;

std::vector<SquishBase*>& openBases() {
    // Never destroyed: a handle that outlives the program's statics still closes.
    static auto* bases = new std::vector<SquishBase*>;
    return *bases;
}

int lockedBases = 0;

double secondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool sameFile(const std::string& path, const SquishFile& file) {
    struct stat st;
    dev_t device;
    ino_t inode;
    return stat(path.c_str(), &st) == 0 && file.identity(device, inode) && st.st_dev == device &&
           st.st_ino == inode;
}

bool isBlank(const SquishIndexRecord& record) { return record.offset == 0 && record.messageId == SQUISH_BLANK_ID; }

}  // namespace

std::shared_ptr<SquishBase> SquishBase::open(const std::string& basePath, bool create) {
    serviceAll();
    auto findOpen = [&]() -> std::shared_ptr<SquishBase> {
        struct stat st;
        if (stat((basePath + ".sqd").c_str(), &st) != 0) return nullptr;
        for (SquishBase* base : openBases())
            if (base->device_ == st.st_dev && base->inode_ == st.st_ino) return base->shared_from_this();
        return nullptr;
    };
    if (auto base = findOpen()) return base;
    auto base = std::make_shared<SquishBase>(basePath);
    if (!base->openFiles(create)) return nullptr;
    if (auto other = findOpen()) return other;
    openBases().push_back(base.get());
    addDurableWriter(base.get());
    return base;
}

void SquishBase::serviceAll() {
    if (lockedBases == 0) return;
    for (SquishBase* base : openBases())
        if (base->locked_ && base->changeDepth_ == 0 && base->batching_ == 0 && base->holdsLockTooLong())
            base->release(false);
}

void SquishBase::flushAll() {
    for (SquishBase* base : openBases())
        if (base->changeDepth_ == 0) base->release(true);
}

SquishBase::SquishBase(const std::string& basePath) : basePath_(basePath) {}

SquishBase::~SquishBase() {
    release(true);
    removeDurableWriter(this);
    auto& bases = openBases();
    bases.erase(std::remove(bases.begin(), bases.end(), this), bases.end());
}

void SquishBase::attach(SquishCursor* cursor) { cursors_.push_back(cursor); }

bool SquishBase::detach(SquishCursor* cursor) {
    bool ok = cursors_.size() > 1 || release(true);
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
    return ok;
}

bool SquishBase::openFiles(bool create) {
    std::string dataPath = basePath_ + ".sqd";
    std::string indexPath = basePath_ + ".sqi";
    struct stat st;
    if (stat(dataPath.c_str(), &st) != 0 && (!create || !createFiles())) return false;
    if (!data_.open(dataPath)) return false;
    SquishBaseHeader header;
    if (!readHeader(header)) return false;
    if (!index_.open(indexPath)) {
        if (!create || header.messageCount != 0 || stat(indexPath.c_str(), &st) == 0) return false;
        int fd = ::open(indexPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        index_.adopt(fd);
    }
    lastSeenCount_ = countInIndex(header.messageCount);
    return data_.identity(device_, inode_);
}

bool SquishBase::createFiles() {
    std::string indexPath = basePath_ + ".sqi";
    int indexFd = ::open(indexPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (indexFd < 0) return false;
    bool emptied = truncateFile(indexFd, 0);
    ::close(indexFd);
    if (!emptied) return false;

    // The data file appears under its name only once its header is complete.
    std::string temporary = basePath_ + ".sqd.XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    mode_t mask = umask(0);
    umask(mask);
    unsigned char bytes[SQUISH_BASE_HEADER_SIZE];
    encodeSquishBaseHeader(SquishBaseHeader(), bytes);
    bool ok = fchmod(fd, 0666 & ~mask) == 0 && writeFileAt(fd, bytes, sizeof bytes, 0);
    ::close(fd);
    ok = ok && (linkFile(AT_FDCWD, temporary.c_str(), AT_FDCWD, (basePath_ + ".sqd").c_str()) || errno == EEXIST);
    unlinkFile(AT_FDCWD, temporary.c_str());
    return ok;
}

bool SquishBase::readHeader(SquishBaseHeader& header) {
    const unsigned char* bytes = data_.view(0, SQUISH_BASE_HEADER_SIZE);
    return bytes && decodeSquishBaseHeader(bytes, header);
}

bool SquishBase::writeHeader() {
    header_.messageCount = diskCount_;
    header_.highMessage = diskCount_;
    unsigned char bytes[SQUISH_BASE_HEADER_SIZE];
    encodeSquishBaseHeader(header_, bytes);
    return data_.write(0, bytes, sizeof bytes);
}

bool SquishBase::lock() {
    if (lock_.tryTake(data_.descriptor())) return true;
    // Never wait while holding another base's lock (but a base with a batch
    // open, or while queued messages are being written, keeps its lock).
    if (!makingNewMessagesDurable())
        for (SquishBase* base : openBases())
            if (base != this && base->changeDepth_ == 0 && base->batching_ == 0) base->release(false);
    return lock_.waitFor(data_.descriptor());
}

bool SquishBase::filesReplaced() {
    return !sameFile(basePath_ + ".sqd", data_) || !sameFile(basePath_ + ".sqi", index_);
}

bool SquishBase::holdsLockTooLong() const { return secondsNow() - lockedAt_ >= LOCK_HOLD_SECONDS; }

bool SquishBase::beginChange() {
    if (!locked_) {
        if (!data_.isWritable() || !index_.isWritable()) return false;
        for (int attempt = 0;; ++attempt) {
            if (!lock()) return false;
            if (!filesReplaced()) break;
            // Another tool replaced the base (a packer): work on the new files.
            lock_.release(data_.descriptor());
            if (attempt == 2 || !data_.open(basePath_ + ".sqd") || !index_.open(basePath_ + ".sqi") ||
                !data_.identity(device_, inode_))
                return false;
        }
        if (!readHeader(header_)) {
            lock_.release(data_.descriptor());
            return false;
        }
        diskCount_ = countInIndex(header_.messageCount);
        // Blank records at the end of the count are no messages: the next
        // header written stops counting them.
        SquishIndexRecord record;
        while (diskCount_ > 0 && cache_.record(index_, diskCount_ - 1, diskCount_, 0, true, record) &&
               isBlank(record))
            --diskCount_;
        lastSeenCount_ = diskCount_;
        locked_ = true;
        ++lockedBases;
        lockedAt_ = secondsNow();
        indexedValid_ = false;
        ++generation_;
    }
    ++changeDepth_;
    return true;
}

void SquishBase::endChange() {
    if (changeDepth_ > 0) --changeDepth_;
    if (changeDepth_ == 0 && locked_ && batching_ == 0 && holdsLockTooLong()) release(false);
}

void SquishBase::beginBatch(SquishCursor* by) {
    by->batching = true;
    ++batching_;
}

void SquishBase::queueMessage(std::string&& message, std::uint32_t controlLength, std::uint32_t hash,
                              SquishCursor* by) {
    queued_.push_back({std::move(message), controlLength, hash, by});
}

bool SquishBase::commitBatch(SquishCursor* by) {
    by->batching = false;
    --batching_;
    if (!::makeNewMessagesDurable()) {
        abandonDeletions();
        return false;
    }
    bool ok = release(true);
    if (ok && unsyncedDeletions_) {
        ok = syncFiles();
        unsyncedDeletions_ = !ok;
    }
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
    std::vector<QueuedMessage> queued = std::move(queued_);
    queued_.clear();
    bool ok = beginChange();
    if (ok) {
        for (QueuedMessage& message : queued)
            ok = ok && addMessage(message.bytes, message.controlLength, message.hash, message.by);
        endChange();
    }
    if (!ok) reportFailure();
    return ok;
}

bool SquishBase::syncFiles() { return data_.sync() && index_.sync(); }

void SquishBase::abandonDeletions() {
    reportFailure();
    if (!locked_) return;
    deletions_.clear();
    reloadAfterFailure();
    unlockAfterChanges();
}

bool SquishBase::release(bool final) {
    if (!locked_) return true;
    if (!applyDeletions()) {
        reportFailure();
        if (!final && !deletions_.empty()) {
            // Kept, so that the handles' view stays; tried again later.
            lockedAt_ = secondsNow();
            return false;
        }
        // Given up: the messages stay.
        deletions_.clear();
        unlockAfterChanges();
        return false;
    }
    unlockAfterChanges();
    return true;
}

void SquishBase::unlockAfterChanges() {
    lastFrameAt_ = 0;
    lock_.release(data_.descriptor());
    locked_ = false;
    --lockedBases;
    indexedValid_ = false;
    indexed_.clear();
    lastSeenCount_ = diskCount_;
    ++generation_;
}

void SquishBase::reloadAfterFailure() {
    lastFrameAt_ = 0;
    SquishBaseHeader header;
    if (readHeader(header)) {
        header_ = header;
        diskCount_ = countInIndex(header.messageCount);
    }
    indexedValid_ = false;
    ++generation_;
}

void SquishBase::reportFailure() {
    for (SquishCursor* cursor : cursors_) cursor->failed = true;
}

std::uint32_t SquishBase::messageCount() {
    if (locked_) return diskCount_ - deletions_.size();
    SquishBaseHeader header;
    if (!readHeader(header)) return 0;
    std::uint32_t count = countInIndex(header.messageCount);
    if (count != lastSeenCount_) {
        lastSeenCount_ = count;
        ++generation_;
    }
    return count;
}

std::uint32_t SquishBase::countInIndex(std::uint32_t headerCount) {
    // Only the records the index really holds are messages.
    std::uint64_t records = index_.size() / SQUISH_INDEX_RECORD_SIZE;
    if (headerCount > records && index_.refreshSize()) records = index_.size() / SQUISH_INDEX_RECORD_SIZE;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(headerCount, records));
}

bool SquishBase::recordAt(std::uint32_t position, SquishIndexRecord& record) {
    return readRecord(position, record, false);
}

bool SquishBase::readRecord(std::uint32_t position, SquishIndexRecord& record, bool alone) {
    // Unlocked, the count is the one last read from the base header.
    if (!locked_) return position < lastSeenCount_ && cache_.record(index_, position, lastSeenCount_, generation_,
                                                                     alone, record);
    if (position >= messageCount()) return false;
    return cache_.record(index_, deletions_.indexPosition(position), diskCount_, generation_, alone, record);
}

bool SquishBase::freshRecordAt(std::uint32_t position, SquishIndexRecord& record) {
    if (locked_) return recordAt(position, record);
    unsigned char bytes[SQUISH_INDEX_RECORD_SIZE];
    if (position >= messageCount() ||
        !index_.read(std::uint64_t(position) * SQUISH_INDEX_RECORD_SIZE, bytes, sizeof bytes))
        return false;
    decodeSquishIndexRecord(bytes, record);
    return true;
}

std::int64_t SquishBase::positionOfId(std::uint32_t id, bool orLower) {
    if (id == 0) return -1;
    std::uint32_t count = messageCount();
    std::uint32_t low = 0;
    std::uint32_t high = count;
    SquishIndexRecord record;
    // Halving reads single records, not chunks of the index.
    while (low < high) {
        std::uint32_t middle = low + (high - low) / 2;
        if (!readRecord(middle, record, true)) break;
        if (record.messageId < id)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < count && readRecord(low, record, true) && record.messageId == id) return low;
    // Not found by halving: the index may be out of order, so look at every record.
    std::int64_t lower = -1;
    for (std::uint32_t position = 0; position < count; ++position) {
        if (!recordAt(position, record) || isBlank(record)) continue;
        if (record.messageId == id) return position;
        if (record.messageId < id) lower = position;
    }
    return orLower ? lower : -1;
}

bool SquishBase::loadFrame(std::uint32_t offset, SquishFrameHeader& frame) {
    if (offset < SQUISH_BASE_HEADER_SIZE) return false;
    const unsigned char* bytes = data_.view(offset, SQUISH_FRAME_HEADER_SIZE);
    if (!bytes) return false;
    decodeSquishFrameHeader(bytes, frame);
    std::uint64_t end = std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE + frame.messageLength;
    if (frame.id != SQUISH_FRAME_ID || frame.type != FRAME_NORMAL ||
        frame.messageLength < MESSAGE_HEADER_SIZE + std::uint64_t(frame.controlLength) ||
        frame.messageLength > frame.frameLength)
        return false;
    return end <= data_.size() || (data_.refreshSize() && end <= data_.size());
}

bool SquishBase::prepareForNewMessage() {
    if (header_.maxMessages != 0) {
        while (messageCount() >= header_.maxMessages && messageCount() > header_.skipMessages)
            if (!deleteMessage(header_.skipMessages, nullptr)) break;
    }
    // The new record goes after every record on disk, the deleted ones included.
    if (diskCount_ >= SQUISH_MAX_MESSAGES && !deletions_.empty() && !applyDeletions()) {
        reportFailure();
        return false;
    }
    return diskCount_ < SQUISH_MAX_MESSAGES && header_.nextId != 0 && header_.nextId != SQUISH_BLANK_ID;
}

bool SquishBase::addMessage(std::string& message, std::uint32_t controlLength, std::uint32_t hash, SquishCursor* by) {
    if (!locked_ || message.size() < MESSAGE_HEADER_SIZE || !prepareForNewMessage()) return false;
    std::uint32_t length = static_cast<std::uint32_t>(message.size());
    if (std::uint64_t(header_.endFrame) + SQUISH_FRAME_HEADER_SIZE + length > 0xFFFFFFFFull) return false;
    if (!framesEndInFile()) return false;
    std::uint32_t id = header_.nextId;
    auto* bytes = reinterpret_cast<unsigned char*>(message.data());
    encodeUInt32(bytes + message_offset::ATTRIBUTES, decodeUInt32(bytes + message_offset::ATTRIBUTES) | ATTR_UID_PRESENT);
    encodeUInt32(bytes + message_offset::MESSAGE_ID, id);

    std::uint32_t countBefore = messageCount();
    SquishFreeChain freeChain(frames_);
    std::uint32_t frameLength = length;
    const std::vector<std::uint32_t>* indexed = header_.freeFrame != 0 ? indexedFrames() : nullptr;
    std::uint32_t offset = indexed ? freeChain.reusableLast(length, *indexed, frameLength) : 0;
    bool ok;
    if (offset != 0) {
        ok = freeChain.takeLast() && writeNewFrame(offset, frameLength, message, controlLength, {0, id, hash});
    } else {
        offset = header_.endFrame;
        if (!messagesEndBefore(offset)) return false;
        header_.endFrame += SQUISH_FRAME_HEADER_SIZE + length;
        ok = writeNewFrame(offset, length, message, controlLength, {0, id, hash});
    }
    if (!ok) {
        reloadAfterFailure();
        return false;
    }
    for (SquishCursor* cursor : cursors_)
        if (cursor != by) ++cursor->hidden;
    if (by) by->current = countBefore + 1;
    return true;
}

bool SquishBase::writeNewFrame(std::uint32_t offset, std::uint32_t frameLength, const std::string& message,
                               std::uint32_t controlLength, const SquishIndexRecord& record) {
    // The frame and the link to it from the last frame, then its index
    // record past the count, then the header that counts it: cut off
    // anywhere in between, the base reads as before and the next message
    // appended takes the same place.
    std::uint32_t previousLast = lastIndexedFrame();
    bool known = previousLast != 0 && previousLast == lastFrameAt_;
    SquishFrameHeader before;
    bool linked = known || (previousLast != 0 && frames_.read(previousLast, before) && before.type == FRAME_NORMAL);
    // Its link is written into its header: never when that lies in another message.
    if (linked && !known && overlapsOtherMessage(previousLast, before)) return false;
    SquishFrameHeader frame;
    frame.prev = linked ? previousLast : 0;
    frame.frameLength = frameLength;
    frame.messageLength = static_cast<std::uint32_t>(message.size());
    frame.controlLength = controlLength;
    std::string bytes(SQUISH_FRAME_HEADER_SIZE, '\0');
    encodeSquishFrameHeader(frame, reinterpret_cast<unsigned char*>(bytes.data()));
    bytes += message;
    std::uint64_t writeAt = offset;
    bool adjacent = known && std::uint64_t(previousLast) + lastFrameBytes_.size() == offset;
    std::string frameBytes;
    if (adjacent) {
        // The last frame, written by this lock, lies just before: its link
        // and the new frame go in one write.
        frameBytes = bytes;
        encodeUInt32(reinterpret_cast<unsigned char*>(lastFrameBytes_.data()) + squish_frame_offset::NEXT, offset);
        bytes.insert(0, lastFrameBytes_, squish_frame_offset::NEXT, std::string::npos);
        writeAt = previousLast + squish_frame_offset::NEXT;
    }
    if (!data_.write(writeAt, bytes.data(), bytes.size())) return false;
    if (linked && !adjacent) {
        if (known) decodeSquishFrameHeader(reinterpret_cast<const unsigned char*>(lastFrameBytes_.data()), before);
        before.next = offset;
        if (!frames_.write(previousLast, before)) return false;
    }
    // Kept for the next link while the frame is exactly the message.
    lastFrameAt_ = frameLength == message.size() ? offset : 0;
    lastFrameBytes_ = adjacent ? std::move(frameBytes) : std::move(bytes);

    SquishIndexRecord placed = record;
    placed.offset = offset;
    unsigned char indexBytes[SQUISH_INDEX_RECORD_SIZE];
    encodeSquishIndexRecord(placed, indexBytes);
    if (!index_.write(std::uint64_t(diskCount_) * SQUISH_INDEX_RECORD_SIZE, indexBytes, sizeof indexBytes))
        return false;
    header_.lastFrame = offset;
    if (previousLast == 0) header_.beginFrame = offset;
    ++header_.nextId;
    ++diskCount_;
    ++generation_;
    unsyncedMessages_ = true;
    if (indexedValid_) indexed_.insert(std::upper_bound(indexed_.begin(), indexed_.end(), offset), offset);
    return writeHeader();
}

bool SquishBase::messagesEndBefore(std::uint32_t offset) {
    const std::vector<std::uint32_t>* indexed = indexedFrames();
    if (!indexed) return false;
    SquishFrameHeader frame;
    if (indexed->empty() || !frames_.read(indexed->back(), frame)) return true;
    return std::uint64_t(indexed->back()) + SQUISH_FRAME_HEADER_SIZE + frame.frameLength <= offset;
}

bool SquishBase::overlapsOtherMessage(std::uint32_t offset, const SquishFrameHeader& frame) {
    const std::vector<std::uint32_t>* indexed = indexedFrames();
    if (!indexed) return true;
    auto at = std::lower_bound(indexed->begin(), indexed->end(), offset);
    auto above = std::upper_bound(at, indexed->end(), offset);
    if (above != indexed->end() && *above < std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE + frame.frameLength)
        return true;
    if (at == indexed->begin()) return false;
    std::uint32_t belowAt = *std::prev(at);
    SquishFrameHeader below;
    return !frames_.read(belowAt, below) ||
           std::uint64_t(belowAt) + SQUISH_FRAME_HEADER_SIZE + below.frameLength > offset;
}

std::uint32_t SquishBase::lastIndexedFrame() {
    // The index, not the header, names the last message: after a change cut
    // off, the header may still name a frame the index left.
    SquishIndexRecord record;
    if (diskCount_ == 0) return 0;
    return cache_.record(index_, diskCount_ - 1, diskCount_, generation_, true, record) ? record.offset
                                                                                     : header_.lastFrame;
}

bool SquishBase::framesEndInFile() {
    // A base whose frames end past its file is broken: nothing is added to it.
    return header_.endFrame <= data_.size() || (data_.refreshSize() && header_.endFrame <= data_.size());
}

const std::vector<std::uint32_t>* SquishBase::indexedFrames() {
    if (!indexedValid_) {
        std::vector<SquishIndexRecord> records;
        indexed_.clear();
        if (!readIndexRecords(index_, 0, diskCount_, records)) return nullptr;
        indexed_.reserve(records.size());
        for (const SquishIndexRecord& record : records)
            if (record.offset != 0) indexed_.push_back(record.offset);
        std::sort(indexed_.begin(), indexed_.end());
        indexedValid_ = true;
    }
    return &indexed_;
}

bool SquishBase::deleteMessage(std::uint32_t position, const SquishCursor* by) {
    std::uint32_t countBefore = messageCount();
    if (!locked_ || position >= countBefore || (by && by->failed)) return false;
    if (deletions_.empty()) failuresBeforeDeletions_ = newMessageFailures();
    deletions_.add(deletions_.indexPosition(position));
    std::uint32_t number = position + 1;
    for (SquishCursor* cursor : cursors_) {
        std::uint32_t hidden = std::min(cursor->hidden, countBefore);
        if (number > countBefore - hidden && cursor->hidden > 0) --cursor->hidden;
        if (cursor->current >= number && cursor->current > 0) --cursor->current;
    }
    return true;
}

bool SquishBase::applyDeletions() {
    if (deletions_.empty()) return true;
    // Every new message of the process first, durable: a deleted source's
    // copy survives a power cut.
    if (!::makeNewMessagesDurable()) return false;
    if (newMessageFailures() != failuresBeforeDeletions_) {
        // Some were queued while a copy that failed was: they all stay.
        deletions_.clear();
        return false;
    }
    unsyncedDeletions_ = true;
    // One write puts the kept records in place with blank records after
    // them: cut off before the header, the count still covers the blanks,
    // which every reader passes over. Then the header counts the rest, the
    // index is cut to it, the kept frames around each gap are linked to each
    // other, and only then are the deleted frames freed.
    std::uint32_t first = deletions_.first();
    std::uint32_t count = diskCount_;
    std::vector<SquishIndexRecord> records;
    if (!readIndexRecords(index_, first - (first > 0 ? 1 : 0), count - first + (first > 0 ? 1 : 0), records))
        return false;
    std::uint32_t before = 0;
    if (first > 0) {
        before = records.front().offset;
        records.erase(records.begin());
    }
    std::vector<std::uint32_t> removed;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps;
    std::string compacted = deletions_.compact(records, before, removed, gaps);
    if (!index_.write(std::uint64_t(first) * SQUISH_INDEX_RECORD_SIZE, compacted.data(), compacted.size()))
        return false;
    diskCount_ = count - deletions_.size();
    deletions_.clear();
    lastFrameAt_ = 0;
    indexedValid_ = false;
    ++generation_;
    keepIndexedFrames(removed);
    SquishFreeChain freeChain(frames_);
    bool ok = writeHeader() && index_.truncate(std::uint64_t(diskCount_) * SQUISH_INDEX_RECORD_SIZE) &&
              frames_.relink(gaps) && freeChain.append(frames_.messageFrames(removed));
    if (!ok) reloadAfterFailure();
    return ok;
}

void SquishBase::keepIndexedFrames(std::vector<std::uint32_t>& removed) {
    // A damaged index may name one frame twice: it stays while a record names
    // it. When the index cannot be read, nothing is freed.
    const std::vector<std::uint32_t>* kept = indexedFrames();
    if (!kept) {
        removed.clear();
        return;
    }
    removed.erase(std::remove_if(removed.begin(), removed.end(),
                                 [&](std::uint32_t offset) {
                                     return offset == 0 || std::binary_search(kept->begin(), kept->end(), offset);
                                 }),
                  removed.end());
}

bool SquishBase::rewriteHeader(std::uint32_t position, std::uint32_t id, const unsigned char* header,
                               std::uint32_t hash) {
    if (!locked_) return false;
    SquishIndexRecord record;
    std::int64_t at = position;
    if (!recordAt(position, record) || record.messageId != id) {
        at = positionOfId(id, false);
        if (at < 0 || !recordAt(static_cast<std::uint32_t>(at), record)) return false;
    }
    SquishFrameHeader frame;
    if (!loadFrame(record.offset, frame)) return false;
    if (record.offset == lastFrameAt_) lastFrameAt_ = 0;
    unsigned char bytes[MESSAGE_HEADER_SIZE];
    std::memcpy(bytes, header, sizeof bytes);
    encodeUInt32(bytes + message_offset::ATTRIBUTES, decodeUInt32(bytes + message_offset::ATTRIBUTES) | ATTR_UID_PRESENT);
    encodeUInt32(bytes + message_offset::MESSAGE_ID, id);
    if (!data_.write(std::uint64_t(record.offset) + SQUISH_FRAME_HEADER_SIZE, bytes, sizeof bytes)) return false;
    if (record.hash == hash) return true;
    record.hash = hash;
    unsigned char indexBytes[SQUISH_INDEX_RECORD_SIZE];
    encodeSquishIndexRecord(record, indexBytes);
    std::uint32_t disk = deletions_.indexPosition(static_cast<std::uint32_t>(at));
    if (!index_.write(std::uint64_t(disk) * SQUISH_INDEX_RECORD_SIZE, indexBytes, sizeof indexBytes)) {
        ++generation_;
        return false;
    }
    // The records read before stay true: only this one changed.
    cache_.setHash(disk, generation_, hash);
    return true;
}
