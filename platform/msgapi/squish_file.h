// One file of a Squish base, read and written at offsets. Small reads go
// through read-only mappings of the file (the first page, where the base
// header lies, and a sliding window), so that scanning many frame headers
// costs no system call per header and keeps little resident.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

class SquishFile {
public:
    SquishFile() = default;
    ~SquishFile();
    SquishFile(const SquishFile&) = delete;
    SquishFile& operator=(const SquishFile&) = delete;

    // Opens an existing file read-write (read-only when it may not be written).
    bool open(const std::string& path);
    // Takes over an open descriptor.
    void adopt(int fd);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool isWritable() const { return writable_; }
    int descriptor() const { return fd_; }

    // The file's size as last seen; `refreshSize` asks the system again.
    std::uint64_t size() const { return size_; }
    bool refreshSize();

    // `length` bytes at `offset`, valid until the next call on this file; null
    // when they lie beyond the end of the file.
    const unsigned char* view(std::uint64_t offset, std::size_t length);
    bool read(std::uint64_t offset, void* bytes, std::size_t length);
    bool write(std::uint64_t offset, const void* bytes, std::size_t length);
    bool truncate(std::uint64_t length);
    // Makes the file's data durable (fdatasync).
    bool sync();

    // Device and inode of the open file.
    bool identity(dev_t& device, ino_t& inode) const;

private:
    void unmap();

    int fd_ = -1;
    bool writable_ = false;
    std::uint64_t size_ = 0;
    unsigned char* firstPage_ = nullptr;
    unsigned char* window_ = nullptr;
    std::uint64_t windowOffset_ = 0;
    std::size_t windowLength_ = 0;
    std::string scratch_;
};
