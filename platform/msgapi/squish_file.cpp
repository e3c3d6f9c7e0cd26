#include "squish_file.h"

#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t WINDOW_SIZE = 4 << 20;

std::uint64_t pageSize() {
    static const std::uint64_t size = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

SquishFile::~SquishFile() { close(); }

bool SquishFile::open(const std::string& path) {
    close();
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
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
    writable_ = true;
    refreshSize();
}

void SquishFile::close() {
    unmap();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

void SquishFile::unmap() {
    if (firstPage_) munmap(firstPage_, pageSize());
    firstPage_ = nullptr;
    if (window_) munmap(window_, windowLength_);
    window_ = nullptr;
    windowLength_ = 0;
}

bool SquishFile::refreshSize() {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size < size_) unmap();
    size_ = size;
    return true;
}

const unsigned char* SquishFile::view(std::uint64_t offset, std::size_t length) {
    if (fd_ < 0) return nullptr;
    if (offset + length > size_ && (!refreshSize() || offset + length > size_)) return nullptr;
    if (offset + length <= pageSize()) {
        if (!firstPage_) {
            void* map = mmap(nullptr, pageSize(), PROT_READ, MAP_SHARED, fd_, 0);
            if (map != MAP_FAILED) firstPage_ = static_cast<unsigned char*>(map);
        }
        if (firstPage_) return firstPage_ + offset;
    }
    if (window_ && offset >= windowOffset_ && offset + length <= windowOffset_ + windowLength_)
        return window_ + (offset - windowOffset_);
    if (length > WINDOW_SIZE / 2) {
        scratch_.resize(length);
        if (!read(offset, scratch_.data(), length)) return nullptr;
        return reinterpret_cast<const unsigned char*>(scratch_.data());
    }
    unmap();
    std::uint64_t start = offset - offset % pageSize();
    void* map = mmap(nullptr, WINDOW_SIZE, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (map == MAP_FAILED) {
        scratch_.resize(length);
        if (!read(offset, scratch_.data(), length)) return nullptr;
        return reinterpret_cast<const unsigned char*>(scratch_.data());
    }
    window_ = static_cast<unsigned char*>(map);
    windowOffset_ = start;
    // Pages past the end of the file are never touched: views are checked
    // against the size, and the size is refreshed before a view beyond it.
    windowLength_ = WINDOW_SIZE;
    return window_ + (offset - windowOffset_);
}

bool SquishFile::read(std::uint64_t offset, void* bytes, std::size_t length) {
    auto* out = static_cast<unsigned char*>(bytes);
    while (length > 0) {
        ssize_t got = pread(fd_, out, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SquishFile::write(std::uint64_t offset, const void* bytes, std::size_t length) {
    if (!writeFileAt(fd_, bytes, length, offset)) {
        refreshSize();
        return false;
    }
    if (offset + length > size_) size_ = offset + length;
    return true;
}

bool SquishFile::truncate(std::uint64_t length) {
    if (!truncateFile(fd_, length)) return false;
    if (length < size_) unmap();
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
