// The one way the library changes files: every write, truncate, link,
// unlink and sync of a Squish base or a *.MSG area goes through these calls (the
// library renames nothing and maps no file writable). Each system call made
// here is counted, so that a fault can be injected at any one of them.
//
// Fault injection, read once from the environment:
//   TULM_FAULT=kill:K    the K-th call raises SIGKILL before it is made
//   TULM_FAULT=enospc:K  the K-th and every later call fails with ENOSPC
//   TULM_FAULT=eio:K     only the K-th call fails with EIO
//   TULM_FAULT_MARK=path that file is created when the fault fires
// K counts from 1 over the whole process; an unset or malformed TULM_FAULT
// injects nothing. A failing call does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes all `length` bytes at `offset` (one counted call per pwrite).
bool writeFileAt(int fd, const void* bytes, std::size_t length, std::uint64_t offset);
bool truncateFile(int fd, std::uint64_t length);
// linkat and unlinkat; a directory descriptor of AT_FDCWD takes paths as they are.
bool linkFile(int fromDirectory, const char* from, int toDirectory, const char* to);
bool unlinkFile(int directory, const char* name);
// fdatasync of one file, and syncfs of the file system that holds `fd` (one
// call that makes every file and directory entry written there durable).
bool syncFileData(int fd);
bool syncFileSystem(int fd);

enum class FileFault { NONE, KILL, NO_SPACE, IO_ERROR };

// In-process form of TULM_FAULT for the library's tests: the count starts
// again from 0, and `call` is the K above.
void setFileFault(FileFault fault, std::uint64_t call);
// Calls made since the process started or setFileFault was last called.
std::uint64_t fileCallCount();
// True once the fault set last has fired.
bool fileFaultFired();
// A write torn by a kill, for the library's tests: the `call`-th call, when
// it is a write, stores only its bytes up to the `pages`-th page boundary of
// the file after its offset (all of them when it ends before), and then the
// process is killed; the count starts again from 0. Call 0 sets nothing.
void setTornWrite(std::uint64_t call, std::uint64_t pages);
