/*
 * Wraps an open *.MSG directory descriptor and does all file work relative to it. A new message is
 * written whole to a uniquely named temporary file, then hard-linked to the first free N.msg, so
 * it appears complete or not at all; the temporary is then unlinked. Temporaries whose writer
 * process has gone are cleared once per object, on its first create or remove. A process-wide map
 * caches each directory's highest number, keyed by device and inode, and trusts it only while the
 * directory's modification time stays unchanged.
 */
#include "msg_directory.h"

#include "file_io.h"
#include "file_path.h"
#include "safe_open.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <utility>

namespace {

const char MSG_SUFFIX[] = ".msg";

// The number of a name "N.msg" (N from 1, no leading zero), 0 for other names.
std::uint32_t numberOfName(const char* name) {
    std::size_t length = std::strlen(name);
    // digits is the length before the suffix: "12.msg" gives 2, and a name no longer than the
    // suffix gives 0.
    std::size_t digits = length - std::min(length, sizeof MSG_SUFFIX - 1);
    if (digits == 0 || digits > 10 || std::strcmp(name + digits, MSG_SUFFIX) != 0 || name[0] == '0') return 0;
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + static_cast<unsigned>(name[i] - '0');
    }
    // Ten digits can exceed 32 bits, so the number is built in 64 bits. Values from 4294967295 up
    // are rejected, which leaves 0xFFFFFFFE as the highest number.
    return number > 0xFFFFFFFEu ? 0 : static_cast<std::uint32_t>(number);
}

const char TEMPORARY_PREFIX[] = ".tulm-";
const char TEMPORARY_SUFFIX[] = ".tmp";

// Reads the decimal digits at `text` into `value`; the text after them.
const char* readDigits(const char* text, std::uint64_t& value) {
    value = 0;
    const char* start = text;
    // At most 19 digits are read, so the 64-bit value cannot overflow.
    for (; *text >= '0' && *text <= '9' && text - start < 19; ++text) value = value * 10 + unsigned(*text - '0');
    return text == start ? nullptr : text;
}

// The process id in a temporary file name ".tulm-<pid>-<n>-<r>.tmp", 0 for
// any other name.
pid_t writerOfTemporary(const char* name) {
    if (std::strncmp(name, TEMPORARY_PREFIX, sizeof TEMPORARY_PREFIX - 1) != 0) return 0;
    const char* at = name + sizeof TEMPORARY_PREFIX - 1;
    std::uint64_t parts[3];
    for (int i = 0; i < 3; ++i) {
        at = readDigits(at, parts[i]);
        // The first two numbers must end in '-' and the third in the '.' that starts the suffix.
        if (!at || *at != (i < 2 ? '-' : '.')) return 0;
        if (i < 2) ++at;
    }
    // Process id 0, and values beyond what a positive 32-bit pid can hold, are refused.
    if (std::strcmp(at, TEMPORARY_SUFFIX) != 0 || parts[0] == 0 || parts[0] > 0x7FFFFFFF) return 0;
    return static_cast<pid_t>(parts[0]);
}

// True when process `id` runs, other than this one.
bool processRuns(pid_t id) { return id != ::getpid() && (::kill(id, 0) == 0 || errno == EPERM); }

// The highest message number last seen in a directory, valid while the
// directory's modification time stays what it was then. New files are made
// exclusively from highest + 1 on, so a number taken meanwhile is skipped.
struct KnownHighest {
    timespec modified;
    std::uint32_t highest;
};
// Shared by every MsgDirectory in the process. Two paths to the same directory share an entry
// because the key is device and inode.
std::map<std::pair<dev_t, ino_t>, KnownHighest> knownHighest;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::string msgFileName(std::uint32_t number) { return std::to_string(number) + MSG_SUFFIX; }

std::unique_ptr<MsgDirectory> MsgDirectory::open(const IString& path, bool create) {
    std::string name = nativePath(path);
    if (name.empty()) return nullptr;
    // An existing directory is accepted for create.
    if (create && ::mkdir(name.c_str(), 0777) != 0 && errno != EEXIST) return nullptr;
    Descriptor descriptor(openDirectoryForWriting(name));
    if (!descriptor.isOpen()) return nullptr;
    return std::unique_ptr<MsgDirectory>(new MsgDirectory(std::move(descriptor)));
}

template <typename Take>
void MsgDirectory::forEachName(Take take) const {
    // A separate descriptor is opened for listing, because fdopendir takes ownership of it and
    // closedir closes it; the object's own descriptor stays open.
    int listing = ::openat(descriptor_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* directory = ::fdopendir(listing);
    if (!directory) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(directory)) take(entry->d_name);
    ::closedir(directory);
}

template <typename Take>
void MsgDirectory::forEachNumber(Take take) const {
    forEachName([&take](const char* name) {
        std::uint32_t number = numberOfName(name);
        if (number != 0) take(number);
    });
}

void MsgDirectory::removeDeadTemporaries() const {
    if (temporariesChecked_) return;
    // The scan runs at most once per object, however many creates and removes follow.
    temporariesChecked_ = true;
    std::vector<std::string> dead;
    forEachName([&dead](const char* name) {
        pid_t writer = writerOfTemporary(name);
        if (writer > 0 && !processRuns(writer)) dead.emplace_back(name);
    });
    // One that cannot be removed now is tried again by the next run.
    for (const std::string& name : dead) unlinkFile(descriptor_.get(), name.c_str());
}

std::vector<std::uint32_t> MsgDirectory::scanNumbers() const {
    std::vector<std::uint32_t> numbers;
    forEachNumber([&numbers](std::uint32_t number) { numbers.push_back(number); });
    // readdir returns names in no set order, so the numbers are sorted ascending.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::uint32_t MsgDirectory::highestNumber() const {
    struct stat before;
    bool known = ::fstat(descriptor_.get(), &before) == 0;
    if (known) {
        auto entry = knownHighest.find({before.st_dev, before.st_ino});
        // An unchanged modification time is taken to mean no entry was added or removed, so the
        // listing is skipped.
        if (entry != knownHighest.end() && sameTime(entry->second.modified, before.st_mtim))
            return entry->second.highest;
    }
    std::uint32_t highest = 0;
    forEachNumber([&highest](std::uint32_t number) { highest = std::max(highest, number); });
    // The stored time is the one read before the listing. A change made during the listing
    // therefore leaves a mismatch, and the next call lists again.
    if (known) knownHighest[{before.st_dev, before.st_ino}] = {before.st_mtim, highest};
    return highest;
}

void MsgDirectory::noteChange(const struct stat& before, std::uint32_t created) const {
    auto entry = knownHighest.find({before.st_dev, before.st_ino});
    if (entry == knownHighest.end()) return;
    struct stat after;
    // The cache survives only a successful create made while its entry was current. For example,
    // cached highest 9 with 12 created keeps 12 and the new time. A removal, a failed create, or
    // an entry already stale drops the entry instead.
    if (created != 0 && sameTime(entry->second.modified, before.st_mtim) && ::fstat(descriptor_.get(), &after) == 0)
        entry->second = {after.st_mtim, std::max(entry->second.highest, created)};
    else
        knownHighest.erase(entry);
}

Descriptor MsgDirectory::openFile(std::uint32_t number, bool forUpdate) const {
    const std::string name = msgFileName(number);
    // Read opens refuse symlinks and use O_NONBLOCK, so a FIFO named N.msg cannot make the open
    // block.
    Descriptor file(forUpdate
                        ? openForWritingAt(descriptor_.get(), name.c_str(), O_RDWR, MSG_SUFFIX)
                        : ::openat(descriptor_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    // Anything but a regular file, such as a directory or a device, is treated as missing.
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return Descriptor();
    return file;
}

Descriptor MsgDirectory::createTemporary(std::string& name) const {
    // The pid, counter and random parts make the name distinct across threads and runs. A name
    // that already exists is retried, up to 100 times; any other error returns at once.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TEMPORARY_PREFIX + std::to_string(::getpid()) + '-' + std::to_string(counter++) + '-' +
               std::to_string(random()) + TEMPORARY_SUFFIX;
        Descriptor file(openForWritingAt(descriptor_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL, MSG_SUFFIX));
        if (file.isOpen() || errno != EEXIST) return file;
    }
    return Descriptor();
}

std::uint32_t MsgDirectory::createFile(const std::string& bytes, std::uint32_t first) const {
    removeDeadTemporaries();
    struct stat before;
    if (::fstat(descriptor_.get(), &before) != 0) return 0;
    std::string temporary;
    Descriptor file = createTemporary(temporary);
    if (!file.isOpen()) return 0;
    std::uint32_t created = 0;
    if (writeFileAt(file.get(), bytes.data(), bytes.size(), 0)) {
        // linkat fails with EEXIST when a number is taken, so the next number is tried; two
        // writers cannot both link the same name. The number != 0 test stops the loop if the
        // counter wraps.
        for (std::uint32_t number = first; number != 0 && number <= MSG_HIGHEST_NUMBER; ++number) {
            if (linkFile(descriptor_.get(), temporary.c_str(), descriptor_.get(), msgFileName(number).c_str())) {
                created = number;
                break;
            }
            if (errno != EEXIST) break;
        }
    }
    // The temporary is unlinked in every case; on success the message lives on under its N.msg
    // link.
    unlinkFile(descriptor_.get(), temporary.c_str());
    // `before` was read before this create began, so the cache is kept only if it was current at
    // that point.
    noteChange(before, created);
    return created;
}

bool MsgDirectory::removeFile(std::uint32_t number) const {
    removeDeadTemporaries();
    struct stat before;
    if (::fstat(descriptor_.get(), &before) != 0) return false;
    bool removed = unlinkFile(descriptor_.get(), msgFileName(number).c_str());
    noteChange(before, 0);
    return removed;
}

bool MsgDirectory::sync() const { return syncFileSystem(descriptor_.get()); }

bool readWholeFile(const Descriptor& file, std::size_t largest, std::string& bytes) {
    struct stat status;
    // A file larger than `largest` is refused before any read.
    if (::fstat(file.get(), &status) != 0 || static_cast<std::uint64_t>(status.st_size) > largest) return false;
    bytes.assign(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::pread(file.get(), &bytes[done], bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        // A file that shrank while being read ends early, and the result is cut to the bytes
        // actually read instead of failing.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return true;
}
