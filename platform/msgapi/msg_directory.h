// The files of one *.MSG area directory, reached through a descriptor of the
// directory. Message files are named "N.msg" (N a number without leading
// zeros); nothing else in the directory is ever opened, written or removed,
// apart from this library's own temporary files while a message is written.
//
// A temporary file is named ".tulm-<pid>-<n>-<r>.tmp" after the process that
// writes it, and removed before createFile returns. A process killed in
// between leaves it behind: the first change through a directory object
// removes those of processes that no longer run (and those of its own
// process id, which belong to an earlier process: this one holds none
// between calls). A live process's file is never touched; a process that
// writes the same area from another machine or process-id namespace is not
// seen, which is one reason why one tulmex at a time writes an area.
//
// The order of its writes is in message_base_crash_order.md.
#pragma once

#include "descriptor.h"
#include "istring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

// Numbers stay within the 16-bit words that lastread files and reply links use.
constexpr std::uint32_t MSG_HIGHEST_NUMBER = 65535;

class MsgDirectory {
public:
    // The directory at `path`; with `create`, made when missing. Empty on failure.
    static std::unique_ptr<MsgDirectory> open(const IString& path, bool create);

    // The numbers of the message files present, ascending.
    std::vector<std::uint32_t> scanNumbers() const;
    // The highest of them, 0 when there is none. Remembered per directory
    // while the directory stays unchanged, so that appends need no listing.
    std::uint32_t highestNumber() const;

    // Message file `number` when it is a regular file (links are not
    // followed), for reading or for reading and writing.
    Descriptor openFile(std::uint32_t number, bool forUpdate) const;

    // Stores `bytes` whole as a new message file numbered `first` or, when that
    // exists, the next free number above it: the file appears complete or not
    // at all. Returns the number, 0 on failure.
    std::uint32_t createFile(const std::string& bytes, std::uint32_t first) const;

    bool removeFile(std::uint32_t number) const;
    // Makes every file and entry of the directory's file system durable.
    bool sync() const;

private:
    // Calls `take` with the name of every directory entry.
    template <typename Take>
    void forEachName(Take take) const;
    // Calls `take` with the number of every message file present.
    template <typename Take>
    void forEachNumber(Take take) const;
    // Removes the temporary files that dead processes left, once per object.
    void removeDeadTemporaries() const;
    // Keeps the remembered highest number in step with a change of ours
    // (`created` the new number, 0 for a removal) made after `before`.
    void noteChange(const struct stat& before, std::uint32_t created) const;
    explicit MsgDirectory(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}
    Descriptor createTemporary(std::string& name) const;
    Descriptor descriptor_;
    mutable bool temporariesChecked_ = false;
};

// "N.msg"
std::string msgFileName(std::uint32_t number);

// The whole content of an open file; false when it is larger than `largest`.
bool readWholeFile(const Descriptor& file, std::size_t largest, std::string& bytes);
