/*
 * Reads a file only after fstat shows it is a regular file. The path form opens it read-only
 * without blocking or taking a controlling terminal, then hands the descriptor to the descriptor
 * form, which checks it and reads it up to the limit.
 */
#include "regular_file.h"

#include "descriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isRegular(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool readUpTo(int fd, std::size_t limit, std::string& bytes) {
    char buffer[65536];
    while (bytes.size() < limit) {
        // Each read asks for no more than the bytes still allowed; with a limit of 100, one read
        // of at most 100 bytes.
        std::size_t wanted = std::min(sizeof buffer, limit - bytes.size());
        ssize_t got = read(fd, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        // A failure other than an interruption drops what was read so far, and the caller returns
        // none.
        if (got < 0) return false;
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path, std::size_t limit) {
    Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return readRegularFile(file.get(), limit);
}

std::optional<std::string> readRegularFile(int descriptor, std::size_t limit) {
    if (descriptor < 0 || !isRegular(descriptor)) return std::nullopt;
    std::string bytes;
    if (!readUpTo(descriptor, limit, bytes)) return std::nullopt;
    return bytes;
}
