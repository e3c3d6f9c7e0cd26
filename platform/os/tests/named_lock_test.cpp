/*
 * Exercises NamedLock, a lock kept in a file whose name comes from a backslash-separated name.
 * SetUp points TULM_LOCK_DIR at a fresh temporary directory. The tests then check where the file
 * lands, that only one holder acquires it at a time, and that release or destruction frees it.
 * They also check that open refuses links, other users' objects and files that others may open,
 * each with its own errno. The root-only tests plant things in the lock's place for another user,
 * and they run checks as that user in forked children.
 */
#include "named_lock.h"

#include "descriptor.h"
#include "other_user.h"
#include "temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// TearDown clears the variable so that the default lock location is seen again after each test.
class NamedLockTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("TULM_LOCK_DIR", dir.path().c_str(), 1); }
    void TearDown() override { unsetenv("TULM_LOCK_DIR"); }
    TempDir dir;
};

}  // namespace

TEST_F(NamedLockTest, LivesInTheLockDirectory) {
    // The leading separator is dropped, the inner one becomes an underscore, and .lock is
    // appended: \SEM32\TULMEX becomes SEM32_TULMEX.lock.
    EXPECT_EQ(NamedLock::filePath("\\SEM32\\TULMEX"), dir.file("SEM32_TULMEX.lock"));
}

TEST_F(NamedLockTest, OneHolderAtATime) {
    NamedLock first("\\SEM32\\TULMEX");
    NamedLock second("\\SEM32\\TULMEX");
    // Both objects open the same file; only acquiring excludes the other.
    ASSERT_EQ(first.open(), NamedLock::OpenResult::Opened);
    ASSERT_EQ(second.open(), NamedLock::OpenResult::Opened);
    EXPECT_TRUE(std::filesystem::exists(dir.file("SEM32_TULMEX.lock")));
    EXPECT_TRUE(first.tryAcquire());
    EXPECT_FALSE(second.tryAcquire());
    // After release, the second object acquires the lock although the first object still exists.
    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(NamedLockTest, ClosingFreesTheLock) {
    {
        NamedLock first("\\SEM32\\TULMEX");
        ASSERT_EQ(first.open(), NamedLock::OpenResult::Opened);
        ASSERT_TRUE(first.tryAcquire());
    }
    NamedLock second("\\SEM32\\TULMEX");
    ASSERT_EQ(second.open(), NamedLock::OpenResult::Opened);
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(NamedLockTest, DoesNotFollowALink) {
    // The lock's name is a link to a missing file, so open must fail with ELOOP and must not
    // create the link's target.
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("SEM32_TULMEX.lock"));
    NamedLock lock("\\SEM32\\TULMEX");
    EXPECT_EQ(lock.open(), NamedLock::OpenResult::OpenFailed);
    EXPECT_EQ(lock.errorNumber(), ELOOP);
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

TEST_F(NamedLockTest, CreateFailsInAMissingDirectory) {
    // This replaces the fixture's directory with one that does not exist, so the result is
    // CreateFailed rather than OpenFailed.
    setenv("TULM_LOCK_DIR", dir.file("missing").c_str(), 1);
    NamedLock lock("\\SEM32\\TULMEX");
    EXPECT_EQ(lock.open(), NamedLock::OpenResult::CreateFailed);
    EXPECT_EQ(lock.errorNumber(), ENOENT);
}

namespace {

// Runs `check` in a child process as `user`; true when it returned true.
bool trueAs(const OtherUser& user, const std::function<bool()>& check) {
    pid_t child = fork();
    // The group is changed before the user because after setuid the group can no longer be
    // changed; any failure or a false check exits 1.
    if (child == 0) _exit(setgid(user.gid) == 0 && setuid(user.uid) == 0 && check() ? 0 : 1);
    int status = 0;
    // A failed fork, a failed wait or a child ended by a signal all count as false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One case: a label for SCOPED_TRACE, a function that puts something at the lock's path, and the
// errno that open must then report.
struct LockInPlace {
    const char* name;
    std::function<void(const std::string& path, const OtherUser& user)> plant;
    int error;
};

}  // namespace

// Whatever another user leaves in the lock's place, the open says so at once
// instead of waiting (an alarm ends the test program should it block).
TEST_F(NamedLockTest, AnythingButAPrivateFileOfTheUsersIsAnError) {
    // Planting objects owned by another user needs root.
    SKIP_UNLESS_ROOT();
    // FIFOs and directories must give EINVAL, links ELOOP, and regular files that belong to
    // another user or that others may read EPERM.
    const LockInPlace plantings[] = {
        {"FIFO", [](const std::string& path, const OtherUser&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, EINVAL},
        {"another user's FIFO",
         [](const std::string& path, const OtherUser& user) {
             ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
             user.give(path);
         },
         EINVAL},
        {"directory", [](const std::string& path, const OtherUser&) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); },
         EINVAL},
        {"another user's link",
         [](const std::string& path, const OtherUser& user) {
             std::filesystem::create_symlink("/etc/passwd", path);
             user.give(path);
         },
         ELOOP},
        {"another user's file",
         [](const std::string& path, const OtherUser& user) {
             writeFileBytes(path, "");
             chmod(path.c_str(), 0600);
             user.give(path);
         },
         EPERM},
        {"own file that others may open",
         [](const std::string& path, const OtherUser&) {
             writeFileBytes(path, "");
             chmod(path.c_str(), 0644);
         },
         EPERM},
    };
    const OtherUser user = OtherUser::nobody();
    const std::string path = dir.file("SEM32_TULMEX.lock");
    for (const LockInPlace& planting : plantings) {
        SCOPED_TRACE(planting.name);
        // This removes whatever the previous case planted, so each case starts with nothing at the
        // path.
        std::filesystem::remove_all(path);
        planting.plant(path, user);
        // A holder of another user's, as an attacker would keep it.
        Descriptor held(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
        // Only an object that opens without following a link can be held; O_NONBLOCK keeps opening
        // a FIFO from blocking here.
        std::optional<SharedLockHolder> holder;
        if (held.isOpen()) holder.emplace(held.get(), user);
        // For planted regular files the other user's shared lock must really be in place, so the
        // refusal below cannot come from a free file.
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) {
            EXPECT_TRUE(holder && holder->held());
        }
        // The alarm bounds open: if open blocked on a FIFO or on a held lock, the signal would end
        // the program instead of hanging it.
        alarm(30);
        NamedLock lock("\\SEM32\\TULMEX");
        EXPECT_EQ(lock.open(), NamedLock::OpenResult::OpenFailed);
        alarm(0);
        EXPECT_EQ(lock.errorNumber(), planting.error);
        // The problem text must contain the path, so a reader can tell what stands in the lock's
        // place.
        EXPECT_NE(lock.problem().find(path), std::string::npos) << lock.problem();
    }
}

TEST_F(NamedLockTest, OwnLockFileIsPrivate) {
    NamedLock lock("\\SEM32\\TULMEX");
    ASSERT_EQ(lock.open(), NamedLock::OpenResult::Opened);
    struct stat status;
    ASSERT_EQ(stat(dir.file("SEM32_TULMEX.lock").c_str(), &status), 0);
    // The created file has mode 0600 and the effective user as owner, which is exactly what the
    // previous test requires of an existing file.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, geteuid());
}

TEST_F(NamedLockTest, LivesWhereOnlyTheUserCreatesFiles) {
    SKIP_UNLESS_ROOT();
    // Without the override, root's lock goes into a root-owned directory with no group or other
    // write bits (022 clear).
    unsetenv("TULM_LOCK_DIR");
    const std::string rootLock = NamedLock::filePath("\\SEM32\\TULMEX");
    const std::string rootDirectory = std::filesystem::path(rootLock).parent_path().string();
    EXPECT_TRUE(rootDirectory == "/run/lock" || rootDirectory == "/run") << rootLock;
    struct stat status;
    ASSERT_EQ(stat(rootDirectory.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_mode & 022, 0u);

    // Another user: the runtime directory when it is theirs alone, else a
    // directory of theirs made in the temporary directory.
    const OtherUser user = OtherUser::nobody();
    // The temporary tree is made traversable so that the unprivileged user can reach its
    // subdirectories.
    chmod(dir.path().c_str(), 0755);
    for (const char* name : {"runtime", "shared", "tmp"}) std::filesystem::create_directory(dir.file(name));
    // runtime is 0700 and belongs to the user, while shared and tmp are world-writable with the
    // sticky bit (01777), so only runtime is the user's alone.
    chmod(dir.file("runtime").c_str(), 0700);
    user.give(dir.file("runtime"));
    chmod(dir.file("shared").c_str(), 01777);
    chmod(dir.file("tmp").c_str(), 01777);
    setenv("TMPDIR", dir.file("tmp").c_str(), 1);
    // The fallback is tulm- followed by the uid inside TMPDIR, for example tmp/tulm-1000 for uid
    // 1000.
    const std::string fallback = dir.file("tmp/tulm-" + std::to_string(user.uid));
    const std::string runtime = dir.file("runtime");
    EXPECT_TRUE(trueAs(user, [&] {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        NamedLock lock("\\SEM32\\TULMEX");
        return NamedLock::filePath("\\SEM32\\TULMEX") == runtime + "/SEM32_TULMEX.lock" &&
               lock.open() == NamedLock::OpenResult::Opened && lock.tryAcquire();
    }));
    const std::string shared = dir.file("shared");
    // A world-writable runtime directory is passed over in favour of the fallback, which open then
    // creates.
    EXPECT_TRUE(trueAs(user, [&] {
        setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
        NamedLock lock("\\SEM32\\TULMEX");
        return NamedLock::filePath("\\SEM32\\TULMEX") == fallback + "/SEM32_TULMEX.lock" &&
               lock.open() == NamedLock::OpenResult::Opened;
    }));
    // The fallback that open created belongs to the user and has mode 0700.
    ASSERT_EQ(stat(fallback.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, user.uid);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(shared + "/SEM32_TULMEX.lock"));

    // A directory of that name made by someone else is not taken.
    std::filesystem::remove_all(fallback);
    // Created again by root, the fallback belongs to someone else, so open refuses it with EPERM
    // rather than using it.
    std::filesystem::create_directory(fallback);
    EXPECT_TRUE(trueAs(user, [&] {
        unsetenv("XDG_RUNTIME_DIR");
        NamedLock lock("\\SEM32\\TULMEX");
        return lock.open() == NamedLock::OpenResult::CreateFailed && lock.errorNumber() == EPERM;
    }));
    unsetenv("TMPDIR");
}
