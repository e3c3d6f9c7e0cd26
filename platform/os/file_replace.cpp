#include "file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a name finally refers to, following symbolic links; the name
// itself when it does not exist yet.
std::string resolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    return path;
}

std::string directoryOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

void syncDirectory(const std::string& directory) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The permission bits of a file created anew: 0666 less the umask.
mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Whether an existing file may be replaced: a regular file that its owner has
// not made read-only and that this process may write.
bool replaceable(const std::string& target, const struct stat& existing) {
    return S_ISREG(existing.st_mode) && (existing.st_mode & S_IWUSR) && access(target.c_str(), W_OK) == 0;
}

}  // namespace

bool replaceFileContents(const std::string& path, const std::string& bytes) {
    const std::string target = resolvedPath(path);
    struct stat existing;
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && !replaceable(target, existing)) return false;

    // A name that cannot exist yet, in the same directory, so that the rename
    // replaces the file in one step and touches no file of another's.
    std::string temporary = target + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fchmod(fd, exists ? existing.st_mode & 07777 : newFileMode()) == 0;
    ok = ok && writeAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) {
        syncDirectory(directoryOf(target));
        return true;
    }
    unlink(temporary.c_str());
    return false;
}
