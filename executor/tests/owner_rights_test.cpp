// tulmex run by root on a configuration file of another user's works with
// that user's rights alone. What the user's configuration and squish.cfg name
// of root's (areas to copy from, kill in or move into, a directory for the
// log or as a *.MSG area, a message file that is a second name of root's)
// stays as it was and unread; the process holds the owner's ids and groups
// and no others; a switch that fails ends the run before anything is opened;
// and the configuration file is taken through no link that its owner planted
// to root's file.
#include "descriptor.h"
#include "node_builder.h"
#include "node_fixture.h"
#include "other_user.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string ID = "CORVANDER/2 0.95\n";
const std::string SECRET = "root only";

NodeMessage message(const std::string& subject) {
    NodeMessage stored;
    stored.header = messageHeader("Sender", FidoAddress{2, 240, 7, 0}, "All", FidoAddress{2, 240, 5, 0}, subject, 0,
                                  DateTimeParts{2026, 11, 3, 14, 5, 30});
    stored.text = "Text of " + subject + "\r";
    return stored;
}

void makeArea(const std::string& path, std::int16_t format, const std::vector<NodeMessage>& messages) {
    if (format == AREA_FORMAT_MSG) fs::create_directories(path);
    ASSERT_TRUE(appendMessages(path, format, messages)) << path;
}

// Below a directory that others may pass but not list: "node", the user's,
// with the Squish area MINE holding "Mine" and the *.MSG area NET holding
// "Net"; "root", root's (others may read it): "closed", a directory of
// root's alone with a Squish base and a *.MSG area; "open", a Squish base
// and a *.MSG area that others may read; and "secret.msg", a message file
// root's alone. Every message of root's says SECRET.
class Scene {
public:
    Scene() {
        chmod(dir.path().c_str(), 0711);
        for (const char* name : {"node", "node/mail", "root", "root/closed", "root/open"})
            fs::create_directory(file(name));
        chmod(file("root").c_str(), 0755);
        chmod(file("root/closed").c_str(), 0700);
        chmod(file("root/open").c_str(), 0755);
        const std::vector<NodeMessage> secret{message(SECRET)};
        for (const char* area : {"root/closed/base", "root/open/base"})
            makeArea(file(area), AREA_FORMAT_SQUISH, secret);
        for (const char* area : {"root/closed/msgs", "root/open/msgs"}) makeArea(file(area), AREA_FORMAT_MSG, secret);
        for (const auto& entry : fs::recursive_directory_iterator(file("root/open")))
            chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        makeArea(file("root/secret"), AREA_FORMAT_MSG, secret);
        fs::rename(file("root/secret/2.msg"), file("root/secret.msg"));
        fs::remove_all(file("root/secret"));
        chmod(file("root/secret.msg").c_str(), 0600);

        makeArea(file("node/mail/mine"), AREA_FORMAT_SQUISH, {message("Mine")});
        makeArea(file("node/mail/net"), AREA_FORMAT_MSG, {message("Net")});
        writeFileBytes(file("node/squish.cfg"), "Address 2:240/5\nEchoArea MINE mail/mine -$\nNetArea NET mail/net\n");
        writeFileBytes(file("node/tulm2.cfg"), ConfigFileBuilder("Joe Sysop", file("node")).bytes());
        user.giveAll(file("node"));
    }

    std::string file(const std::string& name) const { return dir.file(name); }

    // squish.cfg with `areas` besides MINE and NET, and the configuration
    // (the user's) of `config`.
    void configure(const std::string& areas, const ConfigFileBuilder& config) const {
        writeFileBytes(file("node/squish.cfg"),
                       "Address 2:240/5\nEchoArea MINE mail/mine -$\nNetArea NET mail/net\n" + areas);
        writeFileBytes(file("node/tulm2.cfg"), config.bytes());
    }
    ConfigFileBuilder config() const { return ConfigFileBuilder("Joe Sysop", file("node")); }

    RunResult run(const std::vector<std::string>& arguments, const RunOptions& options = {}) const {
        RunOptions bounded = options;
        bounded.hangLimitSeconds = 60;
        return runTulmex(file("node"), arguments, bounded);
    }

    // Whether a file of the node (but a second name of root's file) holds a text of root's.
    bool nodeHoldsSecret() const {
        for (const auto& entry : fs::recursive_directory_iterator(file("node")))
            if (entry.is_regular_file() && !fs::equivalent(entry.path(), file("root/secret.msg")) &&
                readFileBytes(entry.path().string()).find(SECRET) != std::string::npos)
                return true;
        return false;
    }

    TempDir dir;
    OtherUser user = OtherUser::nobody();
};

template <class Job>
Job jobFrom(const char* source, const char* destination = "") {
    Job job = defaultJob<Job>("Job", source, 5);
    job.destination = destination;
    return job;
}

struct RootCase {
    const char* name;
    std::function<void(Scene&)> prepare;
    const char* switchText;
    std::string line;  // a console line the run shows; "" for none
};

std::string area(const Scene& scene, const char* keyword, const char* path, bool squish) {
    return std::string(keyword) + " ROOT " + scene.file(path) + (squish ? " -$\n" : "\n");
}

const RootCase ROOT_CASES[] = {
    {"copy from root's Squish base",
     [](Scene& s) {
         CopyJob job = jobFrom<CopyJob>("ROOT", "MINE");
         job.unreceivedOnly = job.setReceived = 0;
         s.configure(area(s, "EchoArea", "root/closed/base", true), s.config().record(TAG_COPY_JOB, job));
     },
     "-c", "Can't open area \"ROOT\"!"},
    {"copy from root's *.MSG area",
     [](Scene& s) {
         CopyJob job = jobFrom<CopyJob>("ROOT", "MINE");
         job.unreceivedOnly = job.setReceived = 0;
         s.configure(area(s, "NetArea", "root/closed/msgs", false), s.config().record(TAG_COPY_JOB, job));
     },
     "-c", "Can't open area \"ROOT\"!"},
    {"kill in root's Squish base",
     [](Scene& s) {
         s.configure(area(s, "EchoArea", "root/open/base", true),
                     s.config().record(TAG_KILL_JOB, killJob("k", "ROOT")));
     },
     "-k", "Can't open area \"ROOT\" for writing!"},
    {"kill in root's *.MSG area",
     [](Scene& s) {
         s.configure(area(s, "NetArea", "root/open/msgs", false),
                     s.config().record(TAG_KILL_JOB, killJob("k", "ROOT")));
     },
     "-k", "Can't open area \"ROOT\" for writing!"},
    {"move into root's Squish base",
     [](Scene& s) {
         s.configure(area(s, "EchoArea", "root/open/base", true),
                     s.config().record(TAG_MOVE_JOB, jobFrom<MoveJob>("MINE", "ROOT")));
     },
     "-m", "\aError while moving"},
    {"move into root's directory as a *.MSG area",
     [](Scene& s) {
         s.configure(area(s, "NetArea", "root", false),
                     s.config().record(TAG_MOVE_JOB, jobFrom<MoveJob>("MINE", "ROOT")));
     },
     "-m", "\aError while moving"},
    {"log in root's directory", [](Scene& s) { s.configure("", s.config().logFile(s.file("root/profile.sh"))); }, "-k",
     ""},
    {"message file that is a second name of root's",
     [](Scene& s) {
         fs::create_hard_link(s.file("root/secret.msg"), s.file("node/mail/net/3.msg"));
         CopyJob job = jobFrom<CopyJob>("NET", "MINE");
         job.unreceivedOnly = job.setReceived = 0;
         s.configure("", s.config().record(TAG_COPY_JOB, job));
     },
     "-c", "Copied Msg (Job)"},
};

// The ids of a process as /proc shows them: "Uid:", "Gid:" and "Groups:".
std::map<std::string, std::string> idsOf(pid_t pid) {
    std::map<std::string, std::string> ids;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        if (name != "Uid" && name != "Gid" && name != "Groups") continue;
        std::istringstream values(line.substr(colon + 1));
        std::vector<long> numbers;
        for (long value; values >> value;) numbers.push_back(value);
        if (name == "Groups") std::sort(numbers.begin(), numbers.end());
        std::string text;
        for (long value : numbers) text += std::to_string(value) + " ";
        ids[name] = text;
    }
    return ids;
}

std::string repeated(long id) {
    const std::string one = std::to_string(id) + " ";
    return one + one + one + one;
}

std::string groupsText(std::vector<gid_t> groups) {
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    std::string text;
    for (gid_t group : groups) text += std::to_string(group) + " ";
    return text;
}

// A user id and group id that the user and group databases do not know.
OtherUser unknownUser() {
    for (uid_t id = 43210;; ++id)
        if (!getpwuid(id) && !getgrgid(id)) return OtherUser{id, id};
}

}  // namespace

TEST(OwnerRights, NothingOfRootsThatTheConfigurationNamesIsReached) {
    SKIP_UNLESS_ROOT();
    for (const RootCase& c : ROOT_CASES) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.prepare(scene);
        const TreePicture before(scene.file("root"));
        RunResult run = scene.run({"tulm2.cfg", c.switchText});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        if (!c.line.empty()) {
            EXPECT_NE(run.out.find(c.line + "\n"), std::string::npos) << run.out;
        }
        const TreePicture after(scene.file("root"));
        EXPECT_TRUE(after == before) << before.differenceFrom(after);
        EXPECT_FALSE(scene.nodeHoldsSecret()) << "a text of root's reached the node";
        // MINE keeps its own message, and has none of root's.
        const std::string mine = scene.file("node/mail/mine");
        std::vector<std::string> expected{"Mine"};
        if (std::string(c.switchText) == "-c" && c.line == "Copied Msg (Job)") expected.push_back("Net");
        EXPECT_EQ(areaSubjects(mine, AREA_FORMAT_SQUISH), expected);
    }
}

TEST(OwnerRights, TheRunHoldsTheOwnersIdsAndGroupsAlone) {
    SKIP_UNLESS_ROOT();
    const OtherUser nobody = OtherUser::nobody();
    std::vector<gid_t> nobodysGroups(64);
    int count = static_cast<int>(nobodysGroups.size());
    ASSERT_GE(getgrouplist("nobody", nobody.gid, nobodysGroups.data(), &count), 0);
    nobodysGroups.resize(static_cast<std::size_t>(count));
    std::vector<gid_t> ownGroups(static_cast<std::size_t>(getgroups(0, nullptr)));
    ASSERT_EQ(getgroups(static_cast<int>(ownGroups.size()), ownGroups.data()), static_cast<int>(ownGroups.size()));
    const OtherUser unknown = unknownUser();
    struct Owner {
        const char* name;
        OtherUser user;
        std::string groups;
    };
    const Owner owners[] = {
        {"a user of the user database", nobody, groupsText(nobodysGroups)},
        {"a user the database does not know", unknown, ""},
        {"root", OtherUser{0, 0}, groupsText(ownGroups)},
    };
    for (const Owner& owner : owners) {
        SCOPED_TRACE(owner.name);
        Node node;
        node.writeSquishCfg("EchoArea MINE mail/mine -$\n");
        node.writeConfig(node.config());
        owner.user.giveAll(node.path());
        // The run's lock, held here: the run waits for it with its rights taken.
        const std::string lock = node.file("SEM32_TULMEX.lock");
        Descriptor held(open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(held.isOpen());
        owner.user.give(lock);
        ASSERT_EQ(flock(held.get(), LOCK_EX), 0);

        RunOptions options;
        options.hangLimitSeconds = 60;
        TulmexProcess process(node.path(), {"tulm2.cfg"}, options);
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (!lockWaitedFor(lock) && process.running() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(lockWaitedFor(lock)) << process.out;
        const std::map<std::string, std::string> ids = idsOf(process.pid());
        process.signal(SIGTERM);
        RunResult run = process.wait();
        EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.out;
        EXPECT_EQ(ids.at("Uid"), repeated(owner.user.uid));
        EXPECT_EQ(ids.at("Gid"), repeated(owner.user.gid));
        EXPECT_EQ(ids.at("Groups"), owner.groups);
    }
}

TEST(OwnerRights, ASwitchThatFailsEndsTheRunBeforeAnythingIsOpened) {
    SKIP_UNLESS_ROOT();
    for (int missing : {CAP_SETGID, CAP_SETUID}) {
        SCOPED_TRACE(missing == CAP_SETGID ? "groups cannot be set" : "the user cannot be set");
        Scene scene;
        scene.configure("", scene.config().record(TAG_KILL_JOB, killJob("k", "MINE")));
        RunOptions options;
        options.droppedCapabilities = {missing};
        RunResult run = scene.run({"tulm2.cfg", "-k"}, options);
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(run.out, ID + "Can't take the rights of user " + std::to_string(scene.user.uid) +
                               ", the owner of \"tulm2.cfg\": " + std::strerror(EPERM) + "\n");
        EXPECT_FALSE(fs::exists(scene.file("node/SEM32_TULMEX.lock"))) << "the lock was made";
        EXPECT_FALSE(fs::exists(scene.file("node/tulm2.log"))) << "the log was made";
        EXPECT_EQ(areaSubjects(scene.file("node/mail/mine"), AREA_FORMAT_SQUISH), std::vector<std::string>{"Mine"});
    }
}

// A configuration of root's that kills MINE and names squish.cfg relative to
// where the run starts: through a link of the user's it would run as root.
TEST(OwnerRights, TheConfigurationIsTakenThroughNoLinkOfTheOwnersToRootsFile) {
    SKIP_UNLESS_ROOT();
    struct LinkCase {
        const char* name;
        const char* configuration;  // as the command line names it, from the node
        std::function<void(Scene&)> plant;
        int exitCode;
        std::vector<std::string> left;  // MINE afterwards
    };
    const LinkCase cases[] = {
        {"the user's link to root's configuration",
         "tulm2.cfg",
         [](Scene& s) {
             fs::remove(s.file("node/tulm2.cfg"));
             fs::create_symlink("../root/root.cfg", s.file("node/tulm2.cfg"));
             s.user.give(s.file("node/tulm2.cfg"));
         },
         255,
         {"Mine"}},
        {"a second name of root's configuration",
         "tulm2.cfg",
         [](Scene& s) {
             fs::remove(s.file("node/tulm2.cfg"));
             fs::create_hard_link(s.file("root/root.cfg"), s.file("node/tulm2.cfg"));
         },
         255,
         {"Mine"}},
        // Root's own link is followed, to the user's file: the user's rights,
        // which reach MINE but not root's directory for the log.
        {"root's link to the user's configuration",
         "../root/link.cfg",
         [](Scene& s) {
             s.configure("", s.config().record(TAG_KILL_JOB, killJob("k", "MINE")).logFile(s.file("root/c.log")));
             fs::create_symlink("../node/tulm2.cfg", s.file("root/link.cfg"));
         },
         0,
         {}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        writeFileBytes(scene.file("root/root.cfg"),
                       ConfigFileBuilder("Root", ".").record(TAG_KILL_JOB, killJob("k", "MINE")).bytes());
        c.plant(scene);
        RunResult run = scene.run({c.configuration, "-k"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        if (c.exitCode == 255) {
            EXPECT_NE(run.out.find(" is not a valid Corvander/2 configuration file!\n"), std::string::npos) << run.out;
        }
        EXPECT_EQ(areaSubjects(scene.file("node/mail/mine"), AREA_FORMAT_SQUISH), c.left);
        EXPECT_FALSE(fs::exists(scene.file("root/c.log")));
    }
}
