#include "safe_open.h"

#include "descriptor.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// As many links as the system itself follows in one path.
constexpr int MOST_LINKS = 40;

constexpr int PATH_FLAGS = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// The links passed so far in one open.
struct Walk {
    uid_t self = geteuid();
    int links = 0;

    // A link of the running user's or of root's was made by someone trusted
    // as much as this process: it is followed wherever it leads.
    bool trusts(const struct stat& link) const { return link.st_uid == self || link.st_uid == 0; }
};

// Where a file to be written lies: a directory and a name in it that is no
// link (or does not exist).
struct Place {
    Descriptor held;  // the directory when the walk opened it
    int directory = -1;
    struct stat directoryStatus {};
    std::string name;
    std::optional<uid_t> owner;  // whom the file must belong to when reached by another's link
};

int fail(int error) {
    errno = error;
    return -1;
}

bool refuse(int error) {
    errno = error;
    return false;
}

bool statusOf(int fd, struct stat& status) { return fstat(fd, &status) == 0; }

// `path` split at its last slash: the directory part ("." when there is none)
// and the last name.
void split(const std::string& path, std::string& directory, std::string& name) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory = ".";
        name = path;
    } else {
        directory = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

std::string extensionOf(const std::string& name) {
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// Counts one more link and checks that `link` (of status `linkStatus`), met in
// `directory`, may be followed; gives its text.
bool passLink(Walk& walk, int directory, int link, const struct stat& linkStatus, std::string& text) {
    struct stat directoryStatus;
    if (++walk.links > MOST_LINKS) return refuse(ELOOP);
    if (!statusOf(directory, directoryStatus)) return false;
    if (!walk.trusts(linkStatus) && linkStatus.st_uid != directoryStatus.st_uid) return refuse(EPERM);
    char buffer[PATH_MAX];
    ssize_t length = readlinkat(link, "", buffer, sizeof buffer);
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) == sizeof buffer) return refuse(ENAMETOOLONG);
    text.assign(buffer, static_cast<std::size_t>(length));
    return true;
}

int lookUp(int from, const std::string& path, Walk& walk);

// What `name` in `directory` leads to, a link followed by the rule: a path
// descriptor.
int step(int directory, const std::string& name, Walk& walk) {
    Descriptor entry(openat(directory, name.c_str(), PATH_FLAGS));
    struct stat status;
    if (!entry.isOpen() || !statusOf(entry.get(), status)) return -1;
    if (!S_ISLNK(status.st_mode)) return entry.release();
    std::string text;
    if (!passLink(walk, directory, entry.get(), status, text)) return -1;
    Descriptor target(lookUp(directory, text, walk));
    struct stat targetStatus;
    if (!target.isOpen() || !statusOf(target.get(), targetStatus)) return -1;
    if (!walk.trusts(status) && targetStatus.st_uid != status.st_uid) return fail(EPERM);
    return target.release();
}

// What `path` (relative to the directory `from`) leads to, every link on the
// way followed by the rule: a path descriptor.
int lookUp(int from, const std::string& path, Walk& walk) {
    Descriptor current(path[0] == '/' ? open("/", PATH_FLAGS | O_DIRECTORY)
                                      : openat(from, ".", PATH_FLAGS | O_DIRECTORY));
    std::string::size_type start = 0;
    while (current.isOpen() && start < path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (!name.empty() && name != ".") current.reset(step(current.get(), name, walk));
    }
    return current.release();
}

// Follows the links at the last name of `place` by the rule until that name
// is no link.
bool settle(Place& place, Walk& walk) {
    for (;;) {
        if (place.name.empty() || place.name == "." || place.name == "..") return refuse(EISDIR);
        Descriptor entry(openat(place.directory, place.name.c_str(), PATH_FLAGS));
        struct stat status;
        if (!entry.isOpen()) return errno == ENOENT;
        if (!statusOf(entry.get(), status)) return false;
        if (!S_ISLNK(status.st_mode)) return true;
        std::string text;
        if (!passLink(walk, place.directory, entry.get(), status, text)) return false;
        if (!walk.trusts(status)) {
            if (place.owner && *place.owner != status.st_uid) return refuse(EPERM);
            place.owner = status.st_uid;
        }
        std::string directory;
        split(text, directory, place.name);
        place.held.reset(lookUp(place.directory, directory, walk));
        place.directory = place.held.get();
        if (!place.held.isOpen() || !statusOf(place.directory, place.directoryStatus)) return false;
    }
}

mode_t umaskMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool endsIn(const char* name, const std::string& ending) {
    std::size_t length = std::strlen(name);
    return length >= ending.size() && ending.compare(0, ending.size(), name + length - ending.size()) == 0;
}

// The permission bits of the first regular file of `owner`'s in `directory`
// whose name ends in `ending`, else of any regular file of `owner`'s there;
// hidden files do not count.
std::optional<mode_t> scanSiblingMode(int directory, uid_t owner, const std::string& ending) {
    Descriptor listing(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* entries = listing.isOpen() ? fdopendir(listing.get()) : nullptr;
    if (!entries) return std::nullopt;
    listing.release();
    std::optional<mode_t> any;
    while (const dirent* entry = readdir(entries)) {
        struct stat status;
        if (entry->d_name[0] == '.' || fstatat(dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != owner)
            continue;
        any = status.st_mode & 0777;
        if (endsIn(entry->d_name, ending)) break;
    }
    closedir(entries);
    return any;
}

// The bits a new file in the directory takes; looked up once per directory
// and ending in a run.
mode_t siblingMode(int directory, const struct stat& status, const std::string& ending) {
    static std::map<std::tuple<dev_t, ino_t, std::string>, mode_t> known;
    auto key = std::make_tuple(status.st_dev, status.st_ino, ending);
    auto found = known.find(key);
    if (found != known.end()) return found->second;
    mode_t mode = scanSiblingMode(directory, status.st_uid, ending).value_or(umaskMode());
    known.emplace(key, mode);
    return mode;
}

// A new file of root's becomes the directory owner's. When the system refuses
// (a file system that keeps no owners), the file stays as created.
// Only what differs is changed, so that a file that already has them costs
// no further change of its inode.
void giveToDirectoryOwner(int file, const Place& place, const std::string& ending) {
    const struct stat& directory = place.directoryStatus;
    mode_t mode = siblingMode(place.directory, directory, ending);
    struct stat status;
    if (!statusOf(file, status)) return;
    bool owned = status.st_uid == directory.st_uid && status.st_gid == directory.st_gid;
    if (!owned && fchown(file, directory.st_uid, directory.st_gid) != 0) return;
    if ((status.st_mode & 07777) != mode || !owned) fchmod(file, mode);
}

// Whether the file of `status` at `place` may be opened.
bool accepts(const struct stat& status, const Place& place) {
    if (place.owner && status.st_uid != *place.owner) return refuse(EPERM);
    if (S_ISDIR(status.st_mode)) return refuse(EISDIR);
    if (!S_ISREG(status.st_mode)) return refuse(ENXIO);
    if (status.st_nlink > 1 && status.st_uid != place.directoryStatus.st_uid) return refuse(EPERM);
    return true;
}

// Whether what `place` names may be opened: checked before it is opened (so
// that no device is opened at all) and again once it is open.
bool mayOpen(const Place& place) {
    struct stat status;
    if (fstatat(place.directory, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    return S_ISLNK(status.st_mode) || accepts(status, place);
}

bool accepts(int file, const Place& place) {
    struct stat status;
    return statusOf(file, status) && accepts(status, place);
}

int openPlaced(const Place& place, int flags, const Walk& walk, const std::string& ending) {
    assert((flags & O_TRUNC) == 0);
    const int access = (flags & (O_ACCMODE | O_APPEND)) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const char* name = place.name.c_str();
    // An exclusive create opens nothing that is there already.
    if (!(flags & O_EXCL) && !mayOpen(place)) return -1;
    Descriptor file;
    bool created = false;
    // A file made or removed by another process between the two opens only
    // means another round.
    for (int round = 0; round < 100; ++round) {
        if (!(flags & O_EXCL)) {
            file.reset(openat(place.directory, name, access));
            if (file.isOpen() || errno != ENOENT || !(flags & O_CREAT)) break;
        }
        if (place.owner && place.directoryStatus.st_uid != *place.owner) return fail(EPERM);
        file.reset(openat(place.directory, name, access | O_CREAT | O_EXCL, 0666));
        created = file.isOpen();
        if (created || errno != EEXIST || (flags & O_EXCL)) break;
    }
    // O_NONBLOCK stays: reads and writes of a regular file never wait for it.
    // A file just created is a new regular file of this process's.
    if (!file.isOpen() || (!created && !accepts(file.get(), place))) return -1;
    if (created && walk.self == 0) giveToDirectoryOwner(file.get(), place, ending);
    return file.release();
}

// Finds where `path` lies, every link on the way followed by the rule.
bool locate(const std::string& path, Walk& walk, Place& place) {
    std::string directory;
    split(path, directory, place.name);
    place.held.reset(lookUp(AT_FDCWD, directory, walk));
    place.directory = place.held.get();
    return place.held.isOpen() && statusOf(place.directory, place.directoryStatus) && settle(place, walk);
}

}  // namespace

int openForWriting(const std::string& path, int flags) {
    Walk walk;
    Place place;
    if (!locate(path, walk, place)) return -1;
    return openPlaced(place, flags, walk, extensionOf(place.name));
}

int openForReading(const std::string& path) {
    Walk walk;
    Place place;
    if (!locate(path, walk, place) || !mayOpen(place)) return -1;
    Descriptor file(
        openat(place.directory, place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return file.isOpen() && accepts(file.get(), place) ? file.release() : -1;
}

int openForWritingAt(int directory, const char* name, int flags, const char* like) {
    Walk walk;
    Place place;
    place.directory = directory;
    place.name = name;
    if (!statusOf(directory, place.directoryStatus)) return -1;
    return openPlaced(place, flags, walk, like);
}

int openDirectoryForWriting(const std::string& path) {
    Walk walk;
    Descriptor found(lookUp(AT_FDCWD, path, walk));
    return found.isOpen() ? openat(found.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
}

bool openForAppending(std::ofstream& stream, const std::string& path) {
    Descriptor file(openForWriting(path, O_WRONLY | O_APPEND | O_CREAT));
    if (!file.isOpen()) return false;
    // The stream opens the very file checked here, by the descriptor's name.
    stream.open("/proc/self/fd/" + std::to_string(file.get()), std::ios::out | std::ios::app);
    return stream.is_open();
}
