// Tests of what a process run by root does among the files of an unprivileged
// user ("nobody"): giving files and links to that user, holding a lock as that
// user, and taking a picture of a tree to find any change in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Skips a test that needs root where it does not run as root, except in CI
// (CI=true), which runs as root: there it fails.
#define SKIP_UNLESS_ROOT()                                                                   \
    do {                                                                                     \
        if (geteuid() != 0) {                                                                \
            const char* ci = std::getenv("CI");                                              \
            if (ci && std::strcmp(ci, "true") == 0) FAIL() << "CI runs these tests as root"; \
            GTEST_SKIP() << "needs root";                                                    \
        }                                                                                    \
    } while (false)

struct OtherUser {
    uid_t uid = 0;
    gid_t gid = 0;

    static OtherUser nobody() {
        const passwd* entry = getpwnam("nobody");
        return entry ? OtherUser{entry->pw_uid, entry->pw_gid} : OtherUser{65534, 65534};
    }

    // Gives `path` (a link itself, not what it leads to) to this user.
    void give(const std::string& path) const {
        if (lchown(path.c_str(), uid, gid) != 0) ADD_FAILURE() << "lchown " << path;
    }
    // Gives `directory` and everything in it to this user.
    void giveAll(const std::string& directory) const {
        give(directory);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) give(entry.path().string());
    }
};

// A shared flock on an open file, taken by a child process running as the
// user, held until the object goes.
class SharedLockHolder {
public:
    SharedLockHolder(int fd, const OtherUser& user) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) std::abort();
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release_[1]);
            if (setgid(user.gid) != 0 || setuid(user.uid) != 0 || flock(fd, LOCK_SH) != 0) _exit(1);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            // Holds the lock until the parent closes its end.
            while (read(release_[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        char byte = 0;
        held_ = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~SharedLockHolder() {
        close(release_[1]);
        if (child_ > 0) waitpid(child_, nullptr, 0);
    }
    SharedLockHolder(const SharedLockHolder&) = delete;
    SharedLockHolder& operator=(const SharedLockHolder&) = delete;

    bool held() const { return held_; }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// Every entry below a directory: kind, permission bits, owner, group and the
// bytes of a file or the text of a link.
class TreePicture {
public:
    // `skipped`: directories whose contents are left out.
    explicit TreePicture(const std::string& root, const std::vector<std::string>& skipped = {}) {
        namespace fs = std::filesystem;
        for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator();
             ++entry) {
            const std::string path = entry->path().string();
            struct stat status;
            if (lstat(path.c_str(), &status) != 0) continue;
            std::string content;
            if (S_ISREG(status.st_mode)) {
                std::ifstream in(path, std::ios::binary);
                content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            } else if (S_ISLNK(status.st_mode)) {
                content = fs::read_symlink(path).string();
            }
            entries_[path] = std::to_string(status.st_mode) + ' ' + std::to_string(status.st_uid) + ' ' +
                             std::to_string(status.st_gid) + ' ' + content;
            for (const std::string& skip : skipped)
                if (path == skip) entry.disable_recursion_pending();
        }
    }
    bool operator==(const TreePicture& other) const { return entries_ == other.entries_; }

    // The entries that differ, for a failure message.
    std::string differenceFrom(const TreePicture& other) const {
        std::string text;
        for (const auto& [path, value] : entries_) {
            auto found = other.entries_.find(path);
            if (found == other.entries_.end())
                text += "gone: " + path + "\n";
            else if (found->second != value)
                text += "changed: " + path + "\n";
        }
        for (const auto& [path, value] : other.entries_)
            if (!entries_.count(path)) text += "new: " + path + "\n";
        return text;
    }

private:
    std::map<std::string, std::string> entries_;
};
