/*
 * Wraps one descriptor of a Squish file with positioned reads and writes, keeping the last known
 * size and one read-ahead buffer. view is the buffered path: it serves a range from buffer_ while
 * the range lies inside it and the fill is recent, else checks the size and calls fill. read goes
 * straight to pread. write and truncate drop the buffer where it may be stale and keep size_
 * current, so later view calls see the new bytes and bounds.
 */
#include "squish_file.h"

#include "coarse_clock.h"
#include "file_io.h"
#include "safe_open.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read-ahead: from one page, doubled while reads go forward, up to the most.
constexpr std::size_t FIRST_READ_AHEAD = 4096;
constexpr std::size_t MOST_READ_AHEAD = 256 * 1024;
// A refill going forward starts this much before the bytes asked for, so
// that a message's frame and header, looked at again once the message turns
// out to be wanted, are still at hand.
constexpr std::size_t KEPT_BEHIND = 512;
// How long bytes read ahead are taken as the file's.
constexpr double READ_AHEAD_SECONDS = 0.002;

}  // namespace

SquishFile::~SquishFile() { close(); }

bool SquishFile::open(const std::string& path) {
    close();
    int fd = openForWriting(path, O_RDWR);
    // Only a refusal of write access falls back to read-only; other failures, such as a missing
    // file, fail the open.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        fd_ = fd;
        writable_ = false;
    } else if (fd < 0) {
        return false;
    } else {
        fd_ = fd;
        writable_ = true;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void SquishFile::adopt(int fd) {
    close();
    fd_ = fd;
    // An adopted descriptor is taken as writable, and its size is read at once.
    writable_ = true;
    refreshSize();
}

void SquishFile::close() {
    forgetReads();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

void SquishFile::forgetReads() { bufferLength_ = 0; }

bool SquishFile::refreshSize() {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

const unsigned char* SquishFile::view(std::uint64_t offset, std::size_t length) {
    if (fd_ < 0) return nullptr;
    // The buffer serves a range only when it covers it whole and only while the fill is younger
    // than READ_AHEAD_SECONDS; otherwise the bytes are read again.
    if (offset >= bufferOffset_ && offset + length <= bufferOffset_ + bufferLength_ &&
        coarseSeconds() - filledAt_ < READ_AHEAD_SECONDS)
        return reinterpret_cast<const unsigned char*>(buffer_.data()) + (offset - bufferOffset_);
    // A range past the known size first refreshes it, since the file may have grown; null comes
    // only when it is still beyond the end.
    if (offset + length > size_ && (!refreshSize() || offset + length > size_)) return nullptr;
    if (!fill(offset, length)) return nullptr;
    return reinterpret_cast<const unsigned char*>(buffer_.data()) + (offset - bufferOffset_);
}

bool SquishFile::fill(std::uint64_t offset, std::size_t length) {
    // Forward means the request starts in the buffer or within one read-ahead past its end.
    // Example: buffer 0..4096, read-ahead 4096, 28 bytes at 5000: forward, read-ahead 8192, the
    // read starts 512 earlier at 4488 with length 540, and 8192 bytes are wanted, clipped at the
    // file's end but never below length.
    bool forward = bufferLength_ > 0 && offset >= bufferOffset_ && offset <= bufferOffset_ + bufferLength_ + readAhead_;
    readAhead_ = forward ? std::min(readAhead_ * 2, MOST_READ_AHEAD) : FIRST_READ_AHEAD;
    std::uint64_t behind = forward ? std::min<std::uint64_t>(offset - bufferOffset_, KEPT_BEHIND) : 0;
    offset -= behind;
    length += static_cast<std::size_t>(behind);
    std::size_t want = std::max(length, readAhead_);
    if (offset + want > size_) want = static_cast<std::size_t>(std::max<std::uint64_t>(size_ - offset, length));
    if (buffer_.size() < want) buffer_.resize(want);
    // The buffer is marked empty before reading, so a failed fill leaves nothing to serve.
    bufferLength_ = 0;
    std::size_t got = 0;
    while (got < want) {
        ssize_t part = pread(fd_, buffer_.data() + got, want - got, static_cast<off_t>(offset + got));
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
    }
    // A file shrunk by another program: what is missing is a read error.
    if (got < length) return false;
    bufferOffset_ = offset;
    bufferLength_ = got;
    filledAt_ = coarseSeconds();
    return true;
}

bool SquishFile::read(std::uint64_t offset, void* bytes, std::size_t length) {
    auto* out = static_cast<unsigned char*>(bytes);
    while (length > 0) {
        ssize_t got = pread(fd_, out, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // A zero-byte pread is the end of the file, so a range past it fails.
        if (got <= 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SquishFile::write(std::uint64_t offset, const void* bytes, std::size_t length) {
    if (offset < bufferOffset_ + bufferLength_ && offset + length > bufferOffset_) forgetReads();
    if (!writeFileAt(fd_, bytes, length, offset)) {
        // A failed write may still have changed the file's length, so it is asked for again.
        refreshSize();
        return false;
    }
    if (offset + length > size_) size_ = offset + length;
    return true;
}

bool SquishFile::truncate(std::uint64_t length) {
    forgetReads();
    if (!truncateFile(fd_, length)) return false;
    size_ = length;
    return true;
}

bool SquishFile::sync() { return syncFileData(fd_); }

bool SquishFile::identity(dev_t& device, ino_t& inode) const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}
