// tulmex run by root in a node directory that another user owns, with the
// user's configuration (and so the user's rights) or with root's (and so
// root's rights within the link rules). What that user plants in the node
// (links to root's files, FIFOs, a lock of theirs) changes no file outside
// the node, and each case ends with its error within a bounded time. Files
// that root's tulmex creates in the node belong to the node's owner; the
// sysop's own links keep working.
#include "descriptor.h"
#include "node_builder.h"
#include "node_fixture.h"
#include "other_user.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A run still going after this is ended by SIGALRM, and the case fails.
constexpr unsigned HANG_LIMIT_SECONDS = 60;

const std::string COPIED_TO_AREA = "Copied Msg (to-dst)";
const std::string COPIED_TO_MSG = "Copied Msg (to-net)";
const std::string COPIED_TO_FILE = "Copied Msg (to-file)";

// A Copy of every message of SRC that leaves the source as it is.
CopyJob copyJob(const std::string& comment, std::int32_t kind, const std::string& destination) {
    CopyJob job = defaultJob<CopyJob>(comment.c_str(), "SRC", 5);
    job.unreceivedOnly = 0;
    job.setReceived = 0;
    job.destinationKind = kind;
    job.destination = destination;
    return job;
}

std::string ownerAndBits(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return "missing";
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u %04o", static_cast<unsigned>(status.st_uid),
                  static_cast<unsigned>(status.st_gid), static_cast<unsigned>(status.st_mode & 07777));
    return text;
}

// Below a directory that only root may list: "node", the user's node with a
// Squish source SRC, a Squish area DST, a *.MSG area NET and Copy jobs to
// both and to the report file "report.txt"; "secret", root's own files and
// areas; "sysop", root's log directory; "locks", a directory open to all
// (like /tmp); "lock", where the lock lives when no case plants one. The
// configuration file is the user's (tulmex runs with the user's rights) or
// root's (tulmex runs as root and keeps to the link rules).
class Scene {
public:
    explicit Scene(bool usersConfiguration) {
        for (const char* name : {"node", "node/mail", "secret", "sysop", "locks", "lock"})
            fs::create_directory(file(name));
        chmod(file("locks").c_str(), 01777);
        chmod(file("secret").c_str(), 0700);
        const TestMessage message{"Al", "2:240/1", "Bob", "2:240/5", "hello"};
        writeFileBytes(file("secret/file"), "root only\n");
        writeArea(file("secret/base"), AREA_FORMAT_SQUISH, {message});
        writeArea(file("secret/msgs"), AREA_FORMAT_MSG, {message});

        writeFileBytes(file("node/squish.cfg"),
                       "NetArea SRC mail\\src -$\nEchoArea DST mail\\dst -$\nNetArea NET mail\\net\n");
        writeArea(file("node/mail/src"), AREA_FORMAT_SQUISH, {message});
        writeArea(file("node/mail/dst"), AREA_FORMAT_SQUISH, {});
        writeArea(file("node/mail/net"), AREA_FORMAT_MSG, {message});
        ConfigFileBuilder config("Joe Sysop", file("node"));
        config.record(TAG_COPY_JOB, copyJob("to-dst", DESTINATION_AREA, "DST"))
            .record(TAG_COPY_JOB, copyJob("to-net", DESTINATION_AREA, "NET"))
            .record(TAG_COPY_JOB, copyJob("to-file", DESTINATION_FILE, "report.txt"));
        writeFileBytes(file("node/tulm2.cfg"), config.bytes());
        for (const auto& entry : fs::recursive_directory_iterator(file("node")))
            if (entry.is_regular_file()) chmod(entry.path().c_str(), 0640);
        chmod(file("node/mail/net/2.msg").c_str(), 0660);
        user.giveAll(file("node"));
        if (usersConfiguration) {
            // The user reaches the node by its full name, and keeps a lock directory.
            chmod(dir.path().c_str(), 0711);
            chmod(file("lock").c_str(), 0700);
            user.give(file("lock"));
        } else {
            OtherUser{0, 0}.give(file("node/tulm2.cfg"));
        }
    }

    std::string file(const std::string& name) const { return dir.file(name); }

    // A link at `path` to `target`, the user's (planted) or root's.
    void link(const std::string& target, const std::string& path, bool planted = true) const {
        fs::remove(file(path));
        fs::create_symlink(target, file(path));
        if (planted) user.give(file(path));
    }
    void fifo(const std::string& path) const {
        fs::remove(file(path));
        ASSERT_EQ(mkfifo(file(path).c_str(), 0666), 0);
        user.give(file(path));
    }

    TreePicture outside() const { return TreePicture(dir.path().string(), {file("node"), file("lock")}); }

    RunResult run(const std::string& lockDirectory = "lock") const {
        RunOptions options;
        options.lockDirectory = file(lockDirectory);
        options.hangLimitSeconds = HANG_LIMIT_SECONDS;
        return runTulmex(file("node"), {"tulm2.cfg", "-c"}, options);
    }

    TempDir dir;
    OtherUser user = OtherUser::nobody();
};

struct Planting {
    const char* name;
    std::function<void(Scene&)> plant;
    std::vector<std::string> lines;  // console lines the run must show
    int exitCode = 0;
    const char* lockDirectory = "lock";
};

const Planting PLANTINGS[] = {
    {"log linked to root's file",
     [](Scene& s) { s.link("../secret/file", "node/tulm2.log"); },
     {COPIED_TO_AREA, COPIED_TO_MSG, COPIED_TO_FILE}},
    {"log linked to a new file in root's directory",
     [](Scene& s) { s.link("../secret/new.log", "node/tulm2.log"); },
     {COPIED_TO_AREA, COPIED_TO_MSG, COPIED_TO_FILE}},
    {"report linked to root's file",
     [](Scene& s) { s.link("../secret/file", "node/report.txt"); },
     {COPIED_TO_AREA, COPIED_TO_MSG, "\aError while copying"}},
    {"index linked to root's file",
     [](Scene& s) { s.link("../../secret/file", "node/mail/dst.sqi"); },
     {"\aCan't open area DST", "\aError while copying", COPIED_TO_MSG, COPIED_TO_FILE}},
    {"base linked into root's directory",
     [](Scene& s) {
         s.link("../../secret/base.sqd", "node/mail/dst.sqd");
         s.link("../../secret/base.sqi", "node/mail/dst.sqi");
     },
     {"\aCan't open area DST", "\aError while copying", COPIED_TO_MSG, COPIED_TO_FILE}},
    {"base files that are second names of root's",
     [](Scene& s) {
         for (const char* extension : {".sqd", ".sqi"}) {
             fs::remove(s.file("node/mail/dst") + extension);
             fs::create_hard_link(s.file("secret/base") + extension, s.file("node/mail/dst") + extension);
         }
     },
     {"\aCan't open area DST", "\aError while copying", COPIED_TO_MSG, COPIED_TO_FILE}},
    {"*.MSG area linked to root's directory",
     [](Scene& s) {
         fs::remove_all(s.file("node/mail/net"));
         s.link("../../secret/msgs", "node/mail/net");
     },
     {COPIED_TO_AREA, "\aCan't open area NET", "\aError while copying", COPIED_TO_FILE}},
    {"FIFO as the log", [](Scene& s) { s.fifo("node/tulm2.log"); }, {COPIED_TO_AREA, COPIED_TO_MSG, COPIED_TO_FILE}},
    {"FIFO as the report",
     [](Scene& s) { s.fifo("node/report.txt"); },
     {COPIED_TO_AREA, COPIED_TO_MSG, "\aError while copying"}},
    {"lock of the user's held shared",
     [](Scene& s) { writeFileBytes(s.file("locks/SEM32_TULMEX.lock"), ""); },
     {"MutexOpenError: " + std::to_string(EPERM), "Lock file ",
      "SEM32_TULMEX.lock or its directory is not this user's alone"},
     255,
     "locks"},
    {"FIFO as the lock",
     [](Scene& s) { s.fifo("locks/SEM32_TULMEX.lock"); },
     {"MutexOpenError: " + std::to_string(EINVAL), "SEM32_TULMEX.lock is not a regular file"},
     255,
     "locks"},
    {"link as the lock",
     [](Scene& s) { s.link("../secret/file", "locks/SEM32_TULMEX.lock"); },
     {"MutexOpenError: " + std::to_string(ELOOP), "SEM32_TULMEX.lock is a symbolic link"},
     255,
     "locks"},
};

}  // namespace

// With the user's configuration the user's rights keep root's files out of
// reach; with root's, the link rules do. Either way the same errors.
TEST(PlantedFiles, NothingOutsideTheNodeChangesAndEachCaseEndsWithItsError) {
    SKIP_UNLESS_ROOT();
    for (bool usersConfiguration : {true, false})
        for (const Planting& planting : PLANTINGS) {
            SCOPED_TRACE(std::string(planting.name) + (usersConfiguration ? ", the user's configuration" : ", root's"));
            Scene scene(usersConfiguration);
            planting.plant(scene);
            // The user holds a shared lock on whatever lock file they made.
            const std::string lock = scene.file("locks/SEM32_TULMEX.lock");
            if (fs::is_regular_file(fs::symlink_status(lock))) scene.user.give(lock);
            Descriptor held(open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW));
            std::optional<SharedLockHolder> holder;
            if (held.isOpen()) holder.emplace(held.get(), scene.user);

            const TreePicture before = scene.outside();
            RunResult result = scene.run(planting.lockDirectory);
            const TreePicture after = scene.outside();
            EXPECT_TRUE(after == before) << before.differenceFrom(after);
            EXPECT_EQ(result.exitCode, planting.exitCode) << result.out;
            for (const std::string& line : planting.lines)
                EXPECT_NE(result.out.find(line), std::string::npos) << line << " in\n" << result.out;
            EXPECT_FALSE(fs::exists(scene.file("secret/new.log")));
        }
}

// The links of the configuration's owner lead to that owner's files: root's
// or, with the user's configuration, the user's.
TEST(PlantedFiles, TheSysopsOwnLinksKeepWorking) {
    SKIP_UNLESS_ROOT();
    for (bool usersConfiguration : {true, false}) {
        SCOPED_TRACE(usersConfiguration ? "the user's configuration" : "root's");
        Scene scene(usersConfiguration);
        writeFileBytes(scene.file("sysop/tulm2.log"), "earlier\n");
        if (usersConfiguration) scene.user.giveAll(scene.file("sysop"));
        scene.link("../sysop/tulm2.log", "node/tulm2.log", usersConfiguration);
        scene.link("../sysop/report.txt", "node/report.txt", usersConfiguration);
        RunResult result = scene.run();
        EXPECT_EQ(result.exitCode, 0) << result.out;
        EXPECT_NE(result.out.find(COPIED_TO_FILE), std::string::npos) << result.out;
        const std::string log = readFileBytes(scene.file("sysop/tulm2.log"));
        EXPECT_EQ(log.rfind("earlier\n", 0), 0u) << log;
        EXPECT_NE(log.find(COPIED_TO_FILE), std::string::npos) << log;
        EXPECT_NE(readFileBytes(scene.file("sysop/report.txt")).find("hello"), std::string::npos);
        EXPECT_EQ(ownerAndBits(scene.file("sysop/report.txt")), ownerAndBits(scene.file("sysop/tulm2.log")));
    }
}

// As root, in the node of the user's (with root's configuration).
TEST(PlantedFiles, CreatedFilesBelongToTheNodesOwner) {
    SKIP_UNLESS_ROOT();
    Scene scene(false);
    RunResult result = scene.run();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const std::string owner = std::to_string(scene.user.uid) + ":" + std::to_string(scene.user.gid);
    EXPECT_EQ(ownerAndBits(scene.file("node/tulm2.log")), owner + " 0640");
    EXPECT_EQ(ownerAndBits(scene.file("node/report.txt")), owner + " 0640");
    EXPECT_EQ(ownerAndBits(scene.file("node/mail/net/3.msg")), owner + " 0660");
    EXPECT_EQ(areaSubjects(scene.file("node/mail/net"), AREA_FORMAT_MSG), (std::vector<std::string>{"hello", "hello"}));
    EXPECT_EQ(areaSubjects(scene.file("node/mail/dst"), AREA_FORMAT_SQUISH), std::vector<std::string>{"hello"});
    for (const char* extension : {".sqd", ".sqi"})
        EXPECT_EQ(ownerAndBits(scene.file("node/mail/dst") + extension), owner + " 0640");

    // Where the owner has no files yet, the bits are the umask's.
    fs::create_directory(scene.file("node/mail/new"));
    scene.user.give(scene.file("node/mail/new"));
    writeFileBytes(scene.file("node/squish.cfg"), "NetArea SRC mail\\src -$\nNetArea NET mail\\new\n");
    ConfigFileBuilder config("Joe Sysop", scene.file("node"));
    config.record(TAG_COPY_JOB, copyJob("to-net", DESTINATION_AREA, "NET"));
    writeFileBytes(scene.file("node/tulm2.cfg"), config.bytes());
    result = scene.run();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    mode_t mask = umask(0);
    umask(mask);
    char bits[8];
    std::snprintf(bits, sizeof bits, "%04o", static_cast<unsigned>(0666 & ~mask));
    EXPECT_EQ(ownerAndBits(scene.file("node/mail/new/2.msg")), owner + " " + bits) << result.out;
}
