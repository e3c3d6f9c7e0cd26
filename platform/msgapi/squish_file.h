// One file of a Squish base, read and written at offsets. Nothing is mapped:
// reads are preads, so a file that another program shrinks gives a read
// error, never a fault. Small reads are served from a read-ahead buffer that
// grows while reads go forward, so that scanning many frame headers costs
// far less than a system call each and keeps little resident.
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
    // when they lie beyond the end of the file. They may come from the
    // read-ahead buffer, which is read again after a few milliseconds (what
    // another program changed is seen as soon as that): forgetReads() when
    // this process knows that the file changed.
    const unsigned char* view(std::uint64_t offset, std::size_t length);
    void forgetReads();
    bool read(std::uint64_t offset, void* bytes, std::size_t length);
    bool write(std::uint64_t offset, const void* bytes, std::size_t length);
    bool truncate(std::uint64_t length);
    // Makes the file's data durable (fdatasync).
    bool sync();

    // Device and inode of the open file.
    bool identity(dev_t& device, ino_t& inode) const;

private:
    // Fills the buffer with at least the `length` bytes at `offset` (going
    // forward, from a little before them).
    bool fill(std::uint64_t offset, std::size_t length);

    int fd_ = -1;
    bool writable_ = false;
    std::uint64_t size_ = 0;
    // Bytes read ahead from bufferOffset_, and how much the next fill reads.
    std::string buffer_;
    std::uint64_t bufferOffset_ = 0;
    std::size_t bufferLength_ = 0;
    std::size_t readAhead_ = 0;
    double filledAt_ = 0;
};
