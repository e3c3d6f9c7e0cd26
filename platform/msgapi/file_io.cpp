/*
 * Implements the counted file calls declared in the header. Each call first asks callMayProceed,
 * which in a TULM_FILE_FAULTS build lets an injected fault fail it before the system call is made.
 * It then makes the call and returns its success as a bool.
 */
#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether a call may be made: always, but in the test form a fault may fail it.
bool callMayProceed() {
#ifdef TULM_FILE_FAULTS
    return fileCallMayProceed();
#else
    return true;
#endif
}

}  // namespace

bool writeFileAt(int fd, const void* bytes, std::size_t length, std::uint64_t offset) {
    const auto* in = static_cast<const unsigned char*>(bytes);
    while (length > 0) {
        if (!callMayProceed()) return false;
#ifdef TULM_FILE_FAULTS
        tearWriteWhenDue(fd, in, length, offset);
#endif
        // A short write is resumed where it stopped. For example, 10 bytes with 6 put leaves 4
        // bytes at offset + 6, and each pass through the loop asks callMayProceed again.
        ssize_t put = ::pwrite(fd, in, length, static_cast<off_t>(offset));
        // An interrupted pwrite is retried rather than failed. A write of zero bytes counts as
        // failure, so the loop cannot spin.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        in += put;
        offset += static_cast<std::uint64_t>(put);
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

bool truncateFile(int fd, std::uint64_t length) {
    return callMayProceed() && ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool linkFile(int fromDirectory, const char* from, int toDirectory, const char* to) {
    return callMayProceed() && ::linkat(fromDirectory, from, toDirectory, to, 0) == 0;
}

bool unlinkFile(int directory, const char* name) { return callMayProceed() && ::unlinkat(directory, name, 0) == 0; }

bool syncFileData(int fd) { return callMayProceed() && ::fdatasync(fd) == 0; }

bool syncFileSystem(int fd) { return callMayProceed() && ::syncfs(fd) == 0; }
