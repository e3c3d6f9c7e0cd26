#include "squish_base.h"

#include "byte_order.h"
#include "file_io.h"
#include "msgapi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double LOCK_WAIT_SECONDS = 5.0;
constexpr double LOCK_HOLD_SECONDS = 0.5;
constexpr std::size_t NEW_FRAMES_LIMIT = 1 << 20;
constexpr std::uint32_t INDEX_CHUNK_RECORDS = 4096;
constexpr std::uint32_t COMPACT_CHUNK_RECORDS = 65536;
constexpr int FREE_CHAIN_SEARCH_LIMIT = 64;
constexpr std::size_t NEIGHBOUR_LIMIT = 4096;
constexpr std::uint32_t BLANK_ID = 0xFFFFFFFF;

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

std::string encodeIndexRecords(const SquishIndexRecord* records, std::size_t count) {
    std::string bytes(count * SQUISH_INDEX_RECORD_SIZE, '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < count; ++i) encodeSquishIndexRecord(records[i], out + i * SQUISH_INDEX_RECORD_SIZE);
    return bytes;
}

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
    return base;
}

void SquishBase::serviceAll() {
    if (lockedBases == 0) return;
    for (SquishBase* base : openBases())
        if (base->locked_ && base->changeDepth_ == 0 && base->holdsLockTooLong()) base->release();
}

void SquishBase::flushAll() {
    for (SquishBase* base : openBases())
        if (base->changeDepth_ == 0) base->release();
}

bool SquishBase::flushAllNewMessages() {
    bool ok = true;
    for (SquishBase* base : openBases()) ok = base->flushNewMessagesSafely() && ok;
    return ok;
}

bool SquishBase::flushNewMessagesSafely() {
    if (flushNewMessages()) return true;
    // A message moved here may be missing: keep every message that was to be
    // deleted anywhere.
    for (SquishBase* base : openBases()) base->pendingDeletions_.clear();
    return false;
}

SquishBase::SquishBase(const std::string& basePath) : basePath_(basePath) {}

SquishBase::~SquishBase() {
    release();
    auto& bases = openBases();
    bases.erase(std::remove(bases.begin(), bases.end(), this), bases.end());
}

void SquishBase::attach(SquishCursor* cursor) { cursors_.push_back(cursor); }

void SquishBase::detach(SquishCursor* cursor) {
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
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
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 1;
    double deadline = secondsNow() + LOCK_WAIT_SECONDS;
    int command = F_OFD_SETLK;
    for (;;) {
        if (fcntl(data_.descriptor(), command, &request) == 0) return true;
        if (errno == EINVAL && command == F_OFD_SETLK) {
            command = F_SETLK;
            continue;
        }
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
        if (secondsNow() > deadline) return false;
        usleep(5000);
    }
}

void SquishBase::unlock() {
    struct flock request {};
    request.l_type = F_UNLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 1;
    if (fcntl(data_.descriptor(), F_OFD_SETLK, &request) != 0) fcntl(data_.descriptor(), F_SETLK, &request);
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
            unlock();
            if (attempt == 2 || !data_.open(basePath_ + ".sqd") || !index_.open(basePath_ + ".sqi") ||
                !data_.identity(device_, inode_))
                return false;
        }
        if (!readHeader(header_)) {
            unlock();
            return false;
        }
        diskCount_ = countInIndex(header_.messageCount);
        lastSeenCount_ = diskCount_;
        locked_ = true;
        ++lockedBases;
        lockedAt_ = secondsNow();
        ++generation_;
    }
    ++changeDepth_;
    return true;
}

void SquishBase::endChange() {
    if (changeDepth_ > 0) --changeDepth_;
    if (changeDepth_ == 0 && locked_ && holdsLockTooLong()) release();
}

void SquishBase::release() {
    if (!locked_) return;
    if (!pendingDeletions_.empty()) flushAllNewMessages();
    if (flushNewMessagesSafely()) flushDeletions();
    pendingDeletions_.clear();
    newRecords_.clear();
    newFrames_.clear();
    linkAfterFlush_ = 0;
    unlock();
    locked_ = false;
    --lockedBases;
    lastSeenCount_ = diskCount_;
    ++generation_;
}

std::uint32_t SquishBase::messageCount() {
    if (locked_)
        return diskCount_ - static_cast<std::uint32_t>(pendingDeletions_.size()) +
               static_cast<std::uint32_t>(newRecords_.size());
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

std::uint32_t SquishBase::diskPosition(std::uint32_t position) const {
    // The first pending deletion with more survivors before it than `position`.
    std::size_t low = 0;
    std::size_t high = pendingDeletions_.size();
    while (low < high) {
        std::size_t middle = (low + high) / 2;
        if (pendingDeletions_[middle] - middle > position)
            high = middle;
        else
            low = middle + 1;
    }
    return position + static_cast<std::uint32_t>(low);
}

bool SquishBase::recordAt(std::uint32_t position, SquishIndexRecord& record) {
    return readRecord(position, record, false);
}

bool SquishBase::readRecord(std::uint32_t position, SquishIndexRecord& record, bool alone) {
    // Unlocked, the count is the one last read from the base header.
    if (!locked_) return position < lastSeenCount_ && diskRecord(position, record, alone);
    if (position >= messageCount()) return false;
    std::uint32_t onDisk = diskCount_ - static_cast<std::uint32_t>(pendingDeletions_.size());
    if (position >= onDisk && !flushNewMessagesSafely()) return false;
    return diskRecord(diskPosition(position), record, alone);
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

bool SquishBase::diskRecord(std::uint32_t position, SquishIndexRecord& record, bool alone) {
    bool cached = cacheGeneration_ == generation_ && position >= cacheFirst_ && position - cacheFirst_ < cache_.size();
    if (!cached && alone) {
        unsigned char bytes[SQUISH_INDEX_RECORD_SIZE];
        if (!index_.read(std::uint64_t(position) * SQUISH_INDEX_RECORD_SIZE, bytes, sizeof bytes)) return false;
        decodeSquishIndexRecord(bytes, record);
        return true;
    }
    if (!cached && !loadIndexChunk(position)) return false;
    record = cache_[position - cacheFirst_];
    return true;
}

bool SquishBase::loadIndexChunk(std::uint32_t position) {
    cache_.clear();
    std::uint32_t limit = locked_ ? diskCount_ : lastSeenCount_;
    if ((std::uint64_t(position) + 1) * SQUISH_INDEX_RECORD_SIZE > index_.size()) index_.refreshSize();
    limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, index_.size() / SQUISH_INDEX_RECORD_SIZE));
    if (position >= limit) return false;
    std::uint32_t first = position - position % INDEX_CHUNK_RECORDS;
    std::uint32_t count = std::min(INDEX_CHUNK_RECORDS, limit - first);
    std::string bytes(std::size_t(count) * SQUISH_INDEX_RECORD_SIZE, '\0');
    if (!index_.read(std::uint64_t(first) * SQUISH_INDEX_RECORD_SIZE, bytes.data(), bytes.size())) return false;
    cache_.resize(count);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::uint32_t i = 0; i < count; ++i) decodeSquishIndexRecord(in + i * SQUISH_INDEX_RECORD_SIZE, cache_[i]);
    cacheFirst_ = first;
    cacheGeneration_ = generation_;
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
        if (!recordAt(position, record)) continue;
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

bool SquishBase::readFrameHeader(std::uint32_t offset, SquishFrameHeader& frame) {
    if (offset < SQUISH_BASE_HEADER_SIZE || offset >= header_.endFrame) return false;
    const unsigned char* bytes = data_.view(offset, SQUISH_FRAME_HEADER_SIZE);
    if (!bytes) return false;
    decodeSquishFrameHeader(bytes, frame);
    return frame.id == SQUISH_FRAME_ID;
}

bool SquishBase::writeFrameHeader(std::uint32_t offset, const SquishFrameHeader& frame) {
    unsigned char bytes[SQUISH_FRAME_HEADER_SIZE];
    encodeSquishFrameHeader(frame, bytes);
    return data_.write(offset, bytes, sizeof bytes);
}

bool SquishBase::prepareForNewMessage() {
    if (header_.maxMessages != 0) {
        while (messageCount() >= header_.maxMessages && messageCount() > header_.skipMessages)
            if (!deleteMessage(header_.skipMessages)) break;
    }
    if (diskCount_ + newRecords_.size() >= SQUISH_MAX_MESSAGES && !pendingDeletions_.empty()) {
        if (!flushAllNewMessages() || !flushDeletions()) return false;
    }
    return messageCount() < SQUISH_MAX_MESSAGES && header_.nextId != 0 && header_.nextId != BLANK_ID;
}

bool SquishBase::addMessage(std::string& message, std::uint32_t controlLength, std::uint32_t hash, SquishCursor* by) {
    if (!locked_ || message.size() < MESSAGE_HEADER_SIZE || !prepareForNewMessage()) return false;
    std::uint32_t length = static_cast<std::uint32_t>(message.size());
    if (std::uint64_t(header_.endFrame) + SQUISH_FRAME_HEADER_SIZE + length > 0xFFFFFFFFull) return false;
    if (!framesEndInFile()) return false;
    std::uint32_t id = header_.nextId;
    auto* bytes = reinterpret_cast<unsigned char*>(message.data());
    encodeUInt32(bytes, decodeUInt32(bytes) | ATTR_UID_PRESENT);
    encodeUInt32(bytes + 214, id);
    SquishIndexRecord record{0, id, hash};

    std::uint32_t countBefore = messageCount();
    ++header_.nextId;
    std::uint32_t frameLength = 0;
    std::uint32_t freeFrame = takeFreeFrame(length, frameLength);
    if (freeFrame != 0) {
        if (!writeIntoFreeFrame(freeFrame, frameLength, message, controlLength, record)) return false;
    } else {
        bufferNewFrame(message, controlLength, record);
    }
    for (SquishCursor* cursor : cursors_)
        if (cursor != by) ++cursor->hidden;
    if (by) by->current = countBefore + 1;
    return true;
}

bool SquishBase::framesEndInFile() {
    // A base whose frames end past its file is broken: nothing is added to it.
    auto known = [&] { return data_.size() + newFrames_.size(); };
    return header_.endFrame <= known() || (data_.refreshSize() && header_.endFrame <= known());
}

std::uint32_t SquishBase::takeFreeFrame(std::uint32_t length, std::uint32_t& frameLength) {
    if (header_.freeFrame == 0 || !flushNewMessagesSafely()) return 0;
    std::uint32_t previous = 0;
    std::uint32_t offset = header_.freeFrame;
    for (int step = 0; offset != 0 && step < FREE_CHAIN_SEARCH_LIMIT; ++step) {
        SquishFrameHeader frame;
        if (!readFrameHeader(offset, frame) || frame.type != FRAME_FREE || frame.prev != previous ||
            frame.next == offset)
            return 0;
        if (frame.frameLength >= length &&
            std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE + frame.frameLength <= header_.endFrame) {
            SquishFrameHeader neighbour;
            if (frame.next != 0 && (!readFrameHeader(frame.next, neighbour) || neighbour.type != FRAME_FREE))
                return 0;
            if (previous != 0) {
                SquishFrameHeader before;
                if (!readFrameHeader(previous, before)) return 0;
                before.next = frame.next;
                if (!writeFrameHeader(previous, before)) return 0;
            } else {
                header_.freeFrame = frame.next;
            }
            if (frame.next != 0) {
                neighbour.prev = previous;
                if (!writeFrameHeader(frame.next, neighbour)) return 0;
            } else {
                header_.lastFreeFrame = previous;
            }
            if (!writeHeader()) return 0;
            frameLength = frame.frameLength;
            return offset;
        }
        previous = offset;
        offset = frame.next;
    }
    return 0;
}

bool SquishBase::writeIntoFreeFrame(std::uint32_t offset, std::uint32_t frameLength, const std::string& message,
                                    std::uint32_t controlLength, const SquishIndexRecord& record) {
    SquishFrameHeader frame;
    frame.prev = header_.lastFrame;
    frame.frameLength = frameLength;
    frame.messageLength = static_cast<std::uint32_t>(message.size());
    frame.controlLength = controlLength;
    std::string bytes(SQUISH_FRAME_HEADER_SIZE, '\0');
    encodeSquishFrameHeader(frame, reinterpret_cast<unsigned char*>(bytes.data()));
    bytes += message;
    if (!data_.write(offset, bytes.data(), bytes.size())) return false;

    SquishIndexRecord placed = record;
    placed.offset = offset;
    unsigned char indexBytes[SQUISH_INDEX_RECORD_SIZE];
    encodeSquishIndexRecord(placed, indexBytes);
    if (!index_.write(std::uint64_t(diskCount_) * SQUISH_INDEX_RECORD_SIZE, indexBytes, sizeof indexBytes))
        return false;
    ++diskCount_;
    ++generation_;
    std::uint32_t previousLast = header_.lastFrame;
    header_.lastFrame = offset;
    if (header_.beginFrame == 0) header_.beginFrame = offset;
    if (!writeHeader()) return false;
    SquishFrameHeader before;
    if (previousLast != 0 && readFrameHeader(previousLast, before)) {
        before.next = offset;
        writeFrameHeader(previousLast, before);
    }
    return true;
}

void SquishBase::bufferNewFrame(const std::string& message, std::uint32_t controlLength,
                                const SquishIndexRecord& record) {
    std::uint32_t offset = header_.endFrame;
    std::uint32_t length = static_cast<std::uint32_t>(message.size());
    if (newFrames_.empty()) {
        newFramesStart_ = offset;
        linkAfterFlush_ = header_.lastFrame;
    } else {
        encodeUInt32(reinterpret_cast<unsigned char*>(newFrames_.data()) + (header_.lastFrame - newFramesStart_) + 4,
                     offset);
    }
    SquishFrameHeader frame;
    frame.prev = header_.lastFrame;
    frame.frameLength = length;
    frame.messageLength = length;
    frame.controlLength = controlLength;
    std::size_t at = newFrames_.size();
    newFrames_.resize(at + SQUISH_FRAME_HEADER_SIZE);
    encodeSquishFrameHeader(frame, reinterpret_cast<unsigned char*>(newFrames_.data()) + at);
    newFrames_ += message;

    header_.endFrame += SQUISH_FRAME_HEADER_SIZE + length;
    header_.lastFrame = offset;
    if (header_.beginFrame == 0) header_.beginFrame = offset;
    SquishIndexRecord placed = record;
    placed.offset = offset;
    newRecords_.push_back(placed);
    if (newFrames_.size() >= NEW_FRAMES_LIMIT) flushNewMessagesSafely();
}

bool SquishBase::flushNewMessages() {
    if (newRecords_.empty()) return true;
    // Frames first, then their index records, then the header that counts
    // them: a process killed in between leaves only unreferenced space.
    std::string indexBytes = encodeIndexRecords(newRecords_.data(), newRecords_.size());
    bool ok = data_.write(newFramesStart_, newFrames_.data(), newFrames_.size()) &&
              index_.write(std::uint64_t(diskCount_) * SQUISH_INDEX_RECORD_SIZE, indexBytes.data(),
                           indexBytes.size());
    if (ok) {
        diskCount_ += static_cast<std::uint32_t>(newRecords_.size());
        ok = writeHeader();
    }
    SquishFrameHeader before;
    if (ok && linkAfterFlush_ != 0 && readFrameHeader(linkAfterFlush_, before)) {
        before.next = newFramesStart_;
        writeFrameHeader(linkAfterFlush_, before);
    }
    if (!ok) {
        // Back to what the disk holds.
        SquishBaseHeader header;
        if (readHeader(header)) {
            header_ = header;
            diskCount_ = countInIndex(header.messageCount);
        }
    }
    newRecords_.clear();
    newFrames_.clear();
    linkAfterFlush_ = 0;
    ++generation_;
    return ok;
}

bool SquishBase::deleteMessage(std::uint32_t position) {
    std::uint32_t countBefore = messageCount();
    if (!locked_ || position >= countBefore) return false;
    std::uint32_t onDisk = diskCount_ - static_cast<std::uint32_t>(pendingDeletions_.size());
    if (position >= onDisk && !flushNewMessagesSafely()) return false;
    std::uint32_t disk = diskPosition(position);
    pendingDeletions_.insert(std::upper_bound(pendingDeletions_.begin(), pendingDeletions_.end(), disk), disk);
    std::uint32_t number = position + 1;
    for (SquishCursor* cursor : cursors_) {
        std::uint32_t hidden = std::min(cursor->hidden, countBefore);
        if (number > countBefore - hidden && cursor->hidden > 0) --cursor->hidden;
        if (cursor->current >= number && cursor->current > 0) --cursor->current;
    }
    return true;
}

bool SquishBase::flushDeletions() {
    // The index first: a process killed before the frames are freed leaves
    // them unused, never an index record that leads to a free frame.
    if (pendingDeletions_.empty()) return true;
    std::vector<std::uint32_t> frames;
    bool ok = compactIndex(frames);
    pendingDeletions_.clear();
    ++generation_;
    return ok && freeFrames(frames);
}

bool SquishBase::freeFrames(const std::vector<std::uint32_t>& offsets) {
    // Frames whose links changed but are not written yet, by offset.
    std::map<std::uint32_t, SquishFrameHeader> neighbours;
    // Freed frames that lie one after another are written back whole in one
    // piece (their old data is kept), not header by header.
    std::uint32_t runStart = 0;
    std::string run;
    bool ok = true;
    auto inRun = [&](std::uint32_t offset) { return offset >= runStart && offset - runStart < run.size(); };
    auto current = [&](std::uint32_t offset, SquishFrameHeader& frame) {
        auto found = neighbours.find(offset);
        if (found != neighbours.end()) {
            frame = found->second;
            return true;
        }
        return !inRun(offset) && readFrameHeader(offset, frame);
    };
    auto writeNeighbours = [&]() {
        for (const auto& [offset, frame] : neighbours) ok = writeFrameHeader(offset, frame) && ok;
        neighbours.clear();
    };
    auto writeRun = [&]() {
        if (!run.empty()) ok = data_.write(runStart, run.data(), run.size()) && ok;
        run.clear();
    };
    auto addToRun = [&](std::uint32_t offset, const SquishFrameHeader& freed) {
        const unsigned char* old = freed.frameLength <= NEW_FRAMES_LIMIT
                                       ? data_.view(std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE, freed.frameLength)
                                       : nullptr;
        if (!old) {
            ok = writeFrameHeader(offset, freed) && ok;
            return;
        }
        if (std::uint64_t(runStart) + run.size() != offset || run.size() >= NEW_FRAMES_LIMIT) {
            writeRun();
            runStart = offset;
        }
        std::size_t at = run.size();
        run.resize(at + SQUISH_FRAME_HEADER_SIZE);
        encodeSquishFrameHeader(freed, reinterpret_cast<unsigned char*>(run.data()) + at);
        run.append(reinterpret_cast<const char*>(old), freed.frameLength);
    };
    auto linkHeld = [&](std::uint32_t heldOffset, SquishFrameHeader& held, std::uint32_t next) {
        held.next = next;
        if (inRun(heldOffset))
            encodeUInt32(reinterpret_cast<unsigned char*>(run.data()) + (heldOffset - runStart) + 4, next);
        else
            ok = writeFrameHeader(heldOffset, held) && ok;
    };

    // The freed frames form a chain of their own, joined to the end of the
    // free chain once complete (or starting it, when there is no sound end).
    SquishFrameHeader tail;
    std::uint32_t tailOffset = header_.lastFreeFrame;
    if (tailOffset != 0 && (!readFrameHeader(tailOffset, tail) || tail.type != FRAME_FREE || tail.next != 0))
        tailOffset = 0;
    std::uint32_t firstFreed = 0;
    std::uint32_t heldOffset = 0;
    SquishFrameHeader held;
    for (std::uint32_t offset : offsets) {
        SquishFrameHeader frame;
        if (!current(offset, frame) || frame.type != FRAME_NORMAL) continue;
        neighbours.erase(offset);

        SquishFrameHeader linked;
        if (frame.prev != 0 && current(frame.prev, linked)) {
            linked.next = frame.next;
            neighbours[frame.prev] = linked;
        }
        if (frame.next != 0 && current(frame.next, linked)) {
            linked.prev = frame.prev;
            neighbours[frame.next] = linked;
        }
        if (header_.beginFrame == offset) header_.beginFrame = frame.next;
        if (header_.lastFrame == offset) header_.lastFrame = frame.prev;

        SquishFrameHeader freed;
        freed.type = FRAME_FREE;
        freed.frameLength = frame.frameLength;
        if (heldOffset != 0) {
            linkHeld(heldOffset, held, offset);
            freed.prev = heldOffset;
        } else {
            firstFreed = offset;
            freed.prev = tailOffset;
        }
        addToRun(offset, freed);
        held = freed;
        heldOffset = offset;
        if (neighbours.size() > NEIGHBOUR_LIMIT) writeNeighbours();
    }
    writeRun();
    writeNeighbours();
    if (!ok || !writeHeader()) return false;
    if (firstFreed == 0) return true;
    if (tailOffset != 0) {
        tail.next = firstFreed;
        if (!writeFrameHeader(tailOffset, tail)) return false;
    } else {
        header_.freeFrame = firstFreed;
    }
    header_.lastFreeFrame = heldOffset;
    return writeHeader();
}

bool SquishBase::compactIndex(std::vector<std::uint32_t>& removedFrames) {
    // Survivors move down in place, chunk by chunk (a write never passes the
    // records read so far); the freed tail is blanked before the header
    // stops counting it, and the file is cut to the new count.
    std::uint32_t first = pendingDeletions_.front();
    std::uint32_t limit = std::min<std::uint32_t>(
        diskCount_, static_cast<std::uint32_t>(index_.size() / SQUISH_INDEX_RECORD_SIZE));
    std::uint32_t write = first;
    std::size_t next = 0;
    std::string bytes;
    std::string survivors;
    for (std::uint32_t read = first; read < limit;) {
        std::uint32_t count = std::min(COMPACT_CHUNK_RECORDS, limit - read);
        bytes.resize(std::size_t(count) * SQUISH_INDEX_RECORD_SIZE);
        if (!index_.read(std::uint64_t(read) * SQUISH_INDEX_RECORD_SIZE, bytes.data(), bytes.size())) return false;
        survivors.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t position = read + i;
            while (next < pendingDeletions_.size() && pendingDeletions_[next] < position) ++next;
            if (next < pendingDeletions_.size() && pendingDeletions_[next] == position) {
                removedFrames.push_back(decodeUInt32(reinterpret_cast<const unsigned char*>(bytes.data()) +
                                                     std::size_t(i) * SQUISH_INDEX_RECORD_SIZE));
                continue;
            }
            survivors.append(bytes, std::size_t(i) * SQUISH_INDEX_RECORD_SIZE, SQUISH_INDEX_RECORD_SIZE);
        }
        if (!index_.write(std::uint64_t(write) * SQUISH_INDEX_RECORD_SIZE, survivors.data(), survivors.size()))
            return false;
        write += static_cast<std::uint32_t>(survivors.size() / SQUISH_INDEX_RECORD_SIZE);
        read += count;
    }
    std::uint32_t newCount = diskCount_ - static_cast<std::uint32_t>(pendingDeletions_.size());
    newCount = std::min(newCount, write);
    static const std::string blanks = [] {
        const std::vector<SquishIndexRecord> records(COMPACT_CHUNK_RECORDS, SquishIndexRecord{0, BLANK_ID, BLANK_ID});
        return encodeIndexRecords(records.data(), records.size());
    }();
    for (std::uint32_t at = newCount; at < limit;) {
        std::uint32_t count = std::min(COMPACT_CHUNK_RECORDS, limit - at);
        if (!index_.write(std::uint64_t(at) * SQUISH_INDEX_RECORD_SIZE, blanks.data(),
                          std::size_t(count) * SQUISH_INDEX_RECORD_SIZE))
            return false;
        at += count;
    }
    diskCount_ = newCount;
    return writeHeader() && index_.truncate(std::uint64_t(newCount) * SQUISH_INDEX_RECORD_SIZE);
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
    unsigned char bytes[MESSAGE_HEADER_SIZE];
    std::memcpy(bytes, header, sizeof bytes);
    encodeUInt32(bytes, decodeUInt32(bytes) | ATTR_UID_PRESENT);
    encodeUInt32(bytes + 214, id);
    if (!data_.write(std::uint64_t(record.offset) + SQUISH_FRAME_HEADER_SIZE, bytes, sizeof bytes)) return false;
    if (record.hash == hash) return true;
    record.hash = hash;
    unsigned char indexBytes[SQUISH_INDEX_RECORD_SIZE];
    encodeSquishIndexRecord(record, indexBytes);
    std::uint32_t disk = diskPosition(static_cast<std::uint32_t>(at));
    if (!index_.write(std::uint64_t(disk) * SQUISH_INDEX_RECORD_SIZE, indexBytes, sizeof indexBytes)) {
        ++generation_;
        return false;
    }
    // The records read before stay true: only this one changed.
    if (cacheGeneration_ == generation_ && disk >= cacheFirst_ && disk - cacheFirst_ < cache_.size())
        cache_[disk - cacheFirst_].hash = hash;
    return true;
}
