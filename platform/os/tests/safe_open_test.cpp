/*
 * Tests the checked open functions as root in a tree that mixes root's directories with another
 * user's. Links and names that the user planted must lead neither reads nor writes into root's
 * files. Root's own links, and the user's links to the user's own files, still work. Each planting
 * is checked against the errno expected from reading and from appending, and TreePicture snapshots
 * of the tree apart from home show that nothing else changed. Further tests cover the owner and
 * mode of created files, exclusive creates, message files replaced by links, directories,
 * appending streams, and a non-root process following root's links.
 */
#include "safe_open.h"

#include "descriptor.h"
#include "other_user.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// A tree that only root can reach: "home" is another user's directory (the
// node), "secret" a directory of root's alone, "other" more of that user's.
class SafeOpenTest : public ::testing::Test {
public:
    // home and other are given wholly to the user, while secret stays root's with mode 0700. The
    // two home files carry different modes, 0640 and 0604, so a later test can tell which one a
    // new file copies.
    void SetUp() override {
        SKIP_UNLESS_ROOT();
        for (const char* directory : {"home", "secret", "other"}) fs::create_directory(dir.file(directory));
        chmod(dir.file("secret").c_str(), 0700);
        writeFileBytes(dir.file("secret/file"), "root only\n");
        writeFileBytes(dir.file("other/file"), "the user's\n");
        writeFileBytes(dir.file("home/1.msg"), "a message");
        writeFileBytes(dir.file("home/notes.txt"), "notes");
        chmod(dir.file("home/1.msg").c_str(), 0640);
        chmod(dir.file("home/notes.txt").c_str(), 0604);
        user.giveAll(dir.file("home"));
        user.giveAll(dir.file("other"));
    }

    // A link at `path` to `target`, owned by the user (planted) or by root.
    void link(const std::string& target, const std::string& path, bool planted = true) const {
        // Links are created as root; give then makes a planted link the user's, and that ownership
        // is what the checks distinguish.
        fs::create_symlink(target, dir.file(path));
        if (planted) user.give(dir.file(path));
    }

    // Appends "x" through openForWriting; the errno of a refusal, else 0.
    int append(const std::string& path) const {
        Descriptor file(openForWriting(dir.file(path), O_WRONLY | O_APPEND | O_CREAT));
        // errno is read straight after the failed open, before any other call can change it.
        if (!file.isOpen()) return errno;
        // -1 marks a failed write, as distinct from a refused open, which returns a positive
        // errno.
        return write(file.get(), "x", 1) == 1 ? 0 : -1;
    }

    // Reads a byte through openForReading; the errno of a refusal, else 0.
    int readByte(const std::string& path) const {
        Descriptor file(openForReading(dir.file(path)));
        if (!file.isOpen()) return errno;
        char byte;
        // A read of zero bytes still counts as opened.
        return read(file.get(), &byte, 1) >= 0 ? 0 : -1;
    }

    TempDir dir;
    OtherUser user = OtherUser::nobody();
};

// One case: a label for SCOPED_TRACE and a function that plants on the fixture.
struct Planting {
    const char* name;
    std::function<void(SafeOpenTest&)> plant;
    const char* path;  // what is opened, below the tree
    int error;         // 0: opened and written
    int readingError;  // 0: opened and read
};

// Gives the permission bits including setuid, setgid and sticky (07777) in decimal, then uid:gid;
// lstat describes a link itself, and 0640 prints as 416.
std::string statusText(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return "missing";
    return std::to_string(status.st_mode & 07777) + " " + std::to_string(status.st_uid) + ":" +
           std::to_string(status.st_gid);
}

}  // namespace

// Neither written nor read: what the user put in the place of a file of
// theirs passes off no file of root's as theirs.
TEST_F(SafeOpenTest, AnotherUsersLinksAndFilesLeadNowhereElse) {
    // Planted links, a second hard name of root's file and a link to a device give EPERM. A FIFO
    // or root's link to a device gives ENXIO, a directory EISDIR and a link to itself ELOOP.
    // Reading through a link to a missing file of root's gives ENOENT instead, because reading
    // creates nothing.
    const Planting plantings[] = {
        {"link to a file of root's", [](SafeOpenTest& t) { t.link("../secret/file", "home/log"); }, "home/log", EPERM,
         EPERM},
        {"link to a missing file in root's directory", [](SafeOpenTest& t) { t.link("../secret/new", "home/log"); },
         "home/log", EPERM, ENOENT},
        {"link to a directory of root's on the way", [](SafeOpenTest& t) { t.link("../secret", "home/sub"); },
         "home/sub/new", EPERM, EPERM},
        {"chain of the user's links ending at root's file",
         [](SafeOpenTest& t) {
             // log is relative and points at second, whose target is absolute, so the check must
             // follow the whole chain and not only the first step.
             t.link("second", "home/log");
             t.link(t.dir.file("secret/file"), "home/second");
         },
         "home/log", EPERM, EPERM},
        {"link of the user's to a device", [](SafeOpenTest& t) { t.link("/dev/null", "home/log"); }, "home/log", EPERM,
         EPERM},
        {"second name of root's file",
         [](SafeOpenTest& t) { fs::create_hard_link(t.dir.file("secret/file"), t.dir.file("home/log")); }, "home/log",
         EPERM, EPERM},
        {"FIFO without a reader", [](SafeOpenTest& t) { ASSERT_EQ(mkfifo(t.dir.file("home/log").c_str(), 0666), 0); },
         "home/log", ENXIO, ENXIO},
        {"root's link to a device", [](SafeOpenTest& t) { t.link("/dev/null", "home/log", false); }, "home/log", ENXIO,
         ENXIO},
        {"directory", [](SafeOpenTest& t) { fs::create_directory(t.dir.file("home/log")); }, "home/log", EISDIR,
         EISDIR},
        {"loop of links", [](SafeOpenTest& t) { t.link("log", "home/log"); }, "home/log", ELOOP, ELOOP},
    };
    for (const Planting& planting : plantings) {
        SCOPED_TRACE(planting.name);
        fs::remove_all(dir.file("home/log"));
        fs::remove_all(dir.file("home/second"));
        fs::remove_all(dir.file("home/sub"));
        planting.plant(*this);
        // Taken after planting, so only what reading and appending might change is compared.
        TreePicture outside(dir.path().string(), {dir.file("home")});
        EXPECT_EQ(readByte(planting.path), planting.readingError);
        EXPECT_EQ(append(planting.path), planting.error);
        TreePicture after(dir.path().string(), {dir.file("home")});
        EXPECT_TRUE(after == outside) << outside.differenceFrom(after);
        // No case may create the missing file in root's directory that two of the links point at.
        EXPECT_FALSE(fs::exists(dir.file("secret/new")));
    }
}

TEST_F(SafeOpenTest, AFifoWithAReaderIsNotWrittenEither) {
    ASSERT_EQ(mkfifo(dir.file("home/log").c_str(), 0666), 0);
    // The non-blocking reader gives the FIFO a reader, so a plain open for writing would succeed.
    Descriptor reader(open(dir.file("home/log").c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(reader.isOpen());
    // The result is still ENXIO, so the refusal does not rest on the FIFO lacking a reader.
    EXPECT_EQ(append("home/log"), ENXIO);
    char byte;
    // A read of 0 shows that no byte reached the reader.
    EXPECT_EQ(read(reader.get(), &byte, 1), 0);
}

TEST_F(SafeOpenTest, OwnLinksAndTheUsersOwnLinksWork) {
    // Root's links are followed into secret, even to a file that does not yet exist; the user's
    // link is followed because it leads to the user's own file.
    link("../secret/file", "home/root-log", false);
    link("../other/file", "home/user-log");
    link("../secret/created", "home/root-new", false);
    for (const char* path : {"home/root-log", "home/user-log", "home/root-new"}) EXPECT_EQ(append(path), 0) << path;
    EXPECT_EQ(readFileBytes(dir.file("secret/file")), "root only\nx");
    EXPECT_EQ(readFileBytes(dir.file("other/file")), "the user's\nx");
    EXPECT_EQ(readFileBytes(dir.file("secret/created")), "x");
    // The file created through root's link gets the same mode and owner as its neighbour in
    // secret.
    EXPECT_EQ(statusText(dir.file("secret/created")), statusText(dir.file("secret/file")));
}

TEST_F(SafeOpenTest, ACreatedFileTakesTheDirectoryOwnerAndTheBitsOfItsFiles) {
    const std::string owner = std::to_string(user.uid) + ":" + std::to_string(user.gid);
    Descriptor home(open(dir.file("home").c_str(), O_RDONLY | O_DIRECTORY));
    // The suffix picks the files to copy: the new file takes 0640 from 1.msg and takes home's
    // owner.
    Descriptor message(openForWritingAt(home.get(), ".new.tmp", O_WRONLY | O_CREAT | O_EXCL, ".msg"));
    ASSERT_TRUE(message.isOpen());
    EXPECT_EQ(statusText(dir.file("home/.new.tmp")), "416 " + owner);  // 0640, as 1.msg
    EXPECT_EQ(append("home/report.log"), 0);
    struct stat report;
    ASSERT_EQ(stat(dir.file("home/report.log").c_str(), &report), 0);
    EXPECT_EQ(report.st_uid, user.uid);
    EXPECT_EQ(report.st_gid, user.gid);
    // Either home file's bits are accepted for report.log.
    EXPECT_TRUE((report.st_mode & 0777) == 0640 || (report.st_mode & 0777) == 0604) << (report.st_mode & 0777);

    fs::create_directory(dir.file("empty"));
    user.give(dir.file("empty"));
    EXPECT_EQ(append("empty/first.log"), 0);
    // umask can only be read by setting it, so it is set to 0 and then restored. In an empty
    // directory the new file gets 0666 less the umask: with umask 022 that is 0644, printed as
    // 420.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(statusText(dir.file("empty/first.log")), std::to_string(0666 & ~mask) + " " + owner);
}

TEST_F(SafeOpenTest, AnExclusiveCreateRefusesAnyExistingName) {
    link("../other/missing", "home/planted");
    Descriptor home(open(dir.file("home").c_str(), O_RDONLY | O_DIRECTORY));
    // O_EXCL refuses the planted link to a missing file with EEXIST and does not create the link's
    // target, just as it refuses the existing 1.msg.
    EXPECT_EQ(openForWritingAt(home.get(), "planted", O_WRONLY | O_CREAT | O_EXCL, ".msg"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(openForWritingAt(home.get(), "1.msg", O_WRONLY | O_CREAT | O_EXCL, ".msg"), -1);
    EXPECT_FALSE(fs::exists(dir.file("other/missing")));
}

TEST_F(SafeOpenTest, AMessageFileIsUpdatedOnlyWhenItIsNoLink) {
    link("../other/file", "home/2.msg");
    Descriptor home(open(dir.file("home").c_str(), O_RDONLY | O_DIRECTORY));
    // Without O_CREAT, a link in a message file's place is refused with ELOOP, although it leads
    // to the user's own file.
    EXPECT_EQ(openForWritingAt(home.get(), "2.msg", O_RDWR, ".msg"), -1);
    EXPECT_EQ(errno, ELOOP);
    Descriptor message(openForWritingAt(home.get(), "1.msg", O_RDWR, ".msg"));
    EXPECT_TRUE(message.isOpen());
}

TEST_F(SafeOpenTest, ADirectoryIsReachedByTheSameRule) {
    link("../secret", "home/area");
    link("../other", "home/mine");
    // The user's link to root's directory is refused with EPERM, while the user's link to the
    // user's own directory gives a descriptor in which the file is found.
    EXPECT_EQ(openDirectoryForWriting(dir.file("home/area")), -1);
    EXPECT_EQ(errno, EPERM);
    Descriptor mine(openDirectoryForWriting(dir.file("home/mine")));
    ASSERT_TRUE(mine.isOpen());
    struct stat status;
    ASSERT_EQ(fstatat(mine.get(), "file", &status, 0), 0);
}

TEST_F(SafeOpenTest, AStreamAppendsToTheFileChecked) {
    writeFileBytes(dir.file("home/tulm2.log"), "before\n");
    std::ofstream log;
    // The stream appends after the existing content. For a planted link to root's file the call
    // returns false, leaves the stream closed and leaves root's file as it was.
    ASSERT_TRUE(openForAppending(log, dir.file("home/tulm2.log")));
    log << "after\n";
    log.close();
    EXPECT_EQ(readFileBytes(dir.file("home/tulm2.log")), "before\nafter\n");
    link("../secret/file", "home/planted.log");
    std::ofstream planted;
    EXPECT_FALSE(openForAppending(planted, dir.file("home/planted.log")));
    EXPECT_FALSE(planted.is_open());
    EXPECT_EQ(readFileBytes(dir.file("secret/file")), "root only\n");
}

// The user running the program follows root's links, as root follows its own.
TEST_F(SafeOpenTest, RootsLinksAreFollowedByEveryUser) {
    // The temporary tree is made traversable so that the child can reach system/link.
    chmod(dir.path().c_str(), 0755);
    fs::create_directory(dir.file("system"));
    // Both system and the link are root's, so an unprivileged process follows the link to the
    // user's file.
    link("../other/file", "system/link", false);
    const std::string path = dir.file("system/link");
    pid_t child = fork();
    if (child == 0) {
        // The group is changed before the user, since after setuid it could no longer be changed.
        bool ok = setgid(user.gid) == 0 && setuid(user.uid) == 0;
        Descriptor file(ok ? openForWriting(path, O_WRONLY | O_APPEND) : -1);
        _exit(file.isOpen() && write(file.get(), "y", 1) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFileBytes(dir.file("other/file")), "the user's\ny");
}
