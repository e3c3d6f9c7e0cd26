// The one way the library changes files: every write, truncate, link and
// unlink of a Squish base or a *.MSG area goes through these calls (the
// library renames nothing and maps no file writable). A failing call does
// nothing.
//
// The test form of the library (msgapi_faults, built with TULM_FILE_FAULTS)
// counts each system call made here, so that a fault can be injected at any
// one of them; the library that programs use has none of it.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes all `length` bytes at `offset` (one counted call per pwrite).
bool writeFileAt(int fd, const void* bytes, std::size_t length, std::uint64_t offset);
bool truncateFile(int fd, std::uint64_t length);
// linkat and unlinkat; a directory descriptor of AT_FDCWD takes paths as they are.
bool linkFile(int fromDirectory, const char* from, int toDirectory, const char* to);
bool unlinkFile(int directory, const char* name);

#ifdef TULM_FILE_FAULTS
// Fault injection, read once from the environment:
//   TULM_FAULT=kill:K    the K-th call raises SIGKILL before it is made
//   TULM_FAULT=enospc:K  the K-th and every later call fails with ENOSPC
//   TULM_FAULT=eio:K     only the K-th call fails with EIO
//   TULM_FAULT_MARK=path that file is created when the fault fires
// K counts from 1 over the whole process; an unset or malformed TULM_FAULT
// injects nothing.
enum class FileFault { NONE, KILL, NO_SPACE, IO_ERROR };

// In-process form of TULM_FAULT for the library's tests: the count starts
// again from 0, and `call` is the K above.
void setFileFault(FileFault fault, std::uint64_t call);
// Calls made since the process started or setFileFault was last called.
std::uint64_t fileCallCount();
// True once the fault set last has fired.
bool fileFaultFired();
// Counts one call; false (errno set) when the injected fault makes it fail.
bool fileCallMayProceed();
#endif
