// The tulmex program as a whole: its start, the failure lines and exit codes,
// the log, the switches, the job order and the single-instance lock.
#include "node_fixture.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

// The first console line of every run, printed even when the run fails before any work.
const std::string ID = "CORVANDER/2 0.95\n";
const std::string WORKING = "Working, please wait ....\n";
// Log lines as node.log() returns them, each stamp shown as "@ ". END carries an empty line after
// it, so two runs read as BEGIN + END + BEGIN + END.
const std::string BEGIN = "@ Begin CORVANDER/2 0.95\n";
const std::string END = "@ End CORVANDER/2 0.95\n\n";

class TulmexTest : public ::testing::Test {
protected:
    // Each test starts from a squish.cfg that names one echo area, ECHO; tests that need another
    // squish.cfg overwrite or remove it.
    void SetUp() override { node.writeSquishCfg("EchoArea ECHO mail\\echo -$\n"); }
    // tulm2.log is where the runs in this file log unless a record names another file; its absence
    // shows that a failing run stopped before opening any log.
    bool logExists() const { return std::filesystem::exists(node.file("tulm2.log")); }
    Node node;
};

}  // namespace

// A kill job is configured but -k is not given, so only Begin and End are logged. The second run
// appends to the same log, and test mode adds a banner on the console and a line indented by 20
// blanks in the log.
TEST_F(TulmexTest, RunWithoutJobSwitches) {
    node.writeConfig(node.config().record(TAG_KILL_JOB, killJob("k", "ECHO")));
    RunResult result = node.run({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ID + WORKING);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(node.log(), BEGIN + END);

    result = node.run({"-t"});
    EXPECT_EQ(result.out, ID + ">> Testmode <<\n" + WORKING);
    EXPECT_EQ(node.log(), BEGIN + END + BEGIN + "                    >> TESTMODE <<\n" + END);
}

// runTulmex passes its argument list as given, so an empty list leaves the configuration name
// empty, and the message shows an empty name between its two line breaks.
TEST_F(TulmexTest, WithoutArgumentsTheEmptyNameIsNotValid) {
    RunResult result = runTulmex(node.path(), {});
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, ID + WORKING + "\n\n is not a valid Corvander/2 configuration file!\n");
    EXPECT_FALSE(logExists());
}

TEST_F(TulmexTest, ConfigurationFailures) {
    const std::string invalid = ID + WORKING + "\ntulm2.cfg\n is not a valid Corvander/2 configuration file!\n";
    // The bytes of a valid file that holds no records; the cases cut it short, change its first
    // four bytes or append one bad record tag to it.
    const std::string header = ConfigFileBuilder("Joe", node.path()).bytes();
    struct Case {
        const char* what;
        std::string bytes;  // "<none>": no file
        std::string out;
    };
    // Every case ends with exit code 255 and no log. The old format adds a conversion hint, and a
    // bad tag after a valid header gives the shorter cfg-file error instead of the validity
    // message.
    const Case cases[] = {
        {"missing file", "<none>", invalid},
        {"empty file", "", invalid},
        {"three bytes", header.substr(0, 3), invalid},
        {"other magic", "\x01\x02\x03\x04" + header.substr(4), invalid},
        {"old format", ConfigFileBuilder("Joe", node.path(), CONFIG_MAGIC_V08).bytes(),
         invalid + "It's from an old version (08x). Please run the PM-Configuration-Tool\nto convert it!\n"},
        {"legacy tag", header + "\x0c" + std::string(8, '\0'), ID + WORKING + "Error in cfg-file \"tulm2.cfg\"\n"},
        {"unknown tag", header + "\x17", ID + WORKING + "Error in cfg-file \"tulm2.cfg\"\n"},
        {"tag 0", header + std::string(1, '\0'), ID + WORKING + "Error in cfg-file \"tulm2.cfg\"\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(node.file("tulm2.cfg"));
        if (c.bytes != "<none>") writeFileBytes(node.file("tulm2.cfg"), c.bytes);
        RunResult result = node.run({"-k"});
        EXPECT_EQ(result.exitCode, 255) << c.what;
        EXPECT_EQ(result.out, c.out) << c.what;
        EXPECT_FALSE(logExists()) << c.what;
    }
}

// All job switches on a file without records: the run does nothing but log Begin and End.
TEST_F(TulmexTest, FileWithOnlyTheHeaderRunsNoJobs) {
    node.writeConfig(node.config());
    RunResult result = node.run({"-k", "-m", "-c", "-f", "-r", "-d"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ID + WORKING);
    EXPECT_EQ(node.log(), BEGIN + END);
}

// The lone argument "-k" is read as the configuration name, not as the kill switch, so the file
// named "-k" is loaded and the run ends normally.
TEST_F(TulmexTest, ConfigurationNameMayBeginWithAMinus) {
    writeFileBytes(node.file("-k"), node.config().bytes());
    RunResult result = runTulmex(node.path(), {"-k"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ID + WORKING);
}

TEST_F(TulmexTest, InvalidSquishCfg) {
    node.writeConfig(node.config());
    // The failure message joins the node's path and the file name with a backslash.
    const std::string name = node.path() + "\\squish.cfg";
    // No file; an empty file; and a file whose only active EchoArea line has no tag and no path,
    // the other one being commented out with ';'.
    const std::string texts[] = {"<none>", "", "Address 2:240/5\n; EchoArea X x\nEchoArea\n"};
    for (const std::string& text : texts) {
        std::filesystem::remove(node.file("squish.cfg"));
        // The log is removed on each pass so that it holds only this run; it then ends at the
        // error line, marked "@ !", without an End line.
        std::filesystem::remove(node.file("tulm2.log"));
        if (text != "<none>") node.writeSquishCfg(text);
        RunResult result = node.run({"-t"});
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_EQ(result.out, ID + ">> Testmode <<\n" + WORKING + "Invalid Squish-File: " + name + "\n");
        EXPECT_EQ(node.log(), BEGIN + "                    >> TESTMODE <<\n@ !Invalid Squish-File: " + name + "\n");
    }
}

// A logFile record names the log, with a backslash as separator; the run writes logs/run.log and
// no tulm2.log.
TEST_F(TulmexTest, LogFileRecord) {
    std::filesystem::create_directory(node.file("logs"));
    node.writeConfig(node.config().logFile("logs\\run.log"));
    EXPECT_EQ(node.run({}).exitCode, 0);
    EXPECT_EQ(node.log("logs/run.log"), BEGIN + END);
    EXPECT_FALSE(logExists());

    // A second logFile record with an empty name follows the first, and the run logs to tulm2.log
    // again.
    node.writeConfig(node.config().logFile("logs\\run.log").logFile(""));
    EXPECT_EQ(node.run({}).exitCode, 0);
    EXPECT_EQ(node.log(), BEGIN + END);

    // A log in a directory that does not exist does not fail the run: the console and the exit
    // code stay those of a normal run.
    node.writeConfig(node.config().logFile("nodir\\run.log"));
    RunResult result = node.run({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ID + WORKING);
}

// A leading minus and the next letter, in either case, pick the switch. "-KILL" and "-Kx" act as
// -k, "-D" as -d and "-test" as -t. "-x", "-", "k" and "--k" pick no job, and the last case leaves
// out -k, so the kill job does not run. With -D the job's criteria block comes before its skip
// line.
TEST_F(TulmexTest, SwitchesByTheirFirstTwoCharacters) {
    node.writeConfig(node.config().record(TAG_KILL_JOB, killJob("k", "NOWHERE")));
    const std::string unknown = "Unknown echo 'NOWHERE' - skipping\n";
    const std::string criteria = "Kill:(k)\nSource: NOWHERE\nFrom:   *, *\nTo:     *, *\n";
    struct Case {
        std::vector<std::string> switches;
        std::string out;
    };
    const Case cases[] = {
        {{"-k"}, ID + WORKING + unknown},
        {{"-KILL", "-k"}, ID + WORKING + unknown},
        {{"-x", "-", "k", "--k"}, ID + WORKING},
        {{"-Kx", "-D"}, ID + WORKING + criteria + unknown},
        {{"-test", "-k"}, ID + ">> Testmode <<\n" + WORKING + unknown},
        {{"-m", "-c", "-f", "-r", "-d", "-a"}, ID + WORKING},
    };
    for (const Case& c : cases) {
        RunResult result = node.run(c.switches);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, c.out) << c.switches[0];
    }
}

// Priorities 9, 9, 5, 5 and 1 run highest first, with ties in file order; the jobs with priority 0
// and 10 do not run at all.
TEST_F(TulmexTest, JobsRunByPriorityInFileOrder) {
    ConfigFileBuilder config = node.config();
    const std::pair<const char*, int> jobs[] = {{"a", 5}, {"b", 9}, {"c", 0}, {"d", 10}, {"e", 1}, {"f", 5}, {"g", 9}};
    for (const auto& [comment, priority] : jobs) {
        KillJob job = killJob(comment, std::string("AREA_") + comment);
        job.priority = priority;
        config.record(TAG_KILL_JOB, job);
    }
    node.writeConfig(config);
    // With -d each job prints its "Kill:(comment)" heading, and the order is read from those
    // headings.
    RunResult result = node.run({"-k", "-d"});
    EXPECT_EQ(result.exitCode, 0);
    std::string order;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Kill:(", 0) == 0) order += line.substr(6, 1);
    EXPECT_EQ(order, "bgafe");
    // The log gets only the skip lines, in the same order; the criteria printed by -d go to the
    // console alone.
    EXPECT_EQ(node.log(), BEGIN +
                              "@ Unknown echo 'AREA_b' - skipping\n@ Unknown echo 'AREA_g' - skipping\n"
                              "@ Unknown echo 'AREA_a' - skipping\n@ Unknown echo 'AREA_f' - skipping\n"
                              "@ Unknown echo 'AREA_e' - skipping\n" +
                              END);
}

TEST_F(TulmexTest, EmptySourceIsAnUnknownArea) {
    // An empty source name is reported like any area that squish.cfg does not name.
    node.writeConfig(node.config().record(TAG_KILL_JOB, killJob("k", "")));
    RunResult result = node.run({"-k"});
    EXPECT_EQ(result.out, ID + WORKING + "Unknown echo '' - skipping\n");
}

// With -w and either the default input or an empty input, the prompt is printed and the run still
// ends with code 0, so a run without a terminal does not hang.
TEST_F(TulmexTest, WaitForKeyWithoutATerminal) {
    node.writeConfig(node.config());
    RunOptions closedInput;
    closedInput.input = "";
    for (const RunOptions& options : {RunOptions{}, closedInput}) {
        RunResult result = node.run({"-w"}, options);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, ID + WORKING + "Press any key \n");
    }
}

// The lock file lies in the lock directory given by the run options. A directory that does not
// exist fails its creation with ENOENT, and the run stops with code 255 before opening its log.
TEST_F(TulmexTest, LockThatCannotBeCreated) {
    node.writeConfig(node.config());
    RunOptions options;
    options.lockDirectory = node.file("missing");
    RunResult result = node.run({}, options);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, ID + "MutexCreateError: " + std::to_string(ENOENT) + "\nLock file " +
                              node.file("missing/SEM32_TULMEX.lock") + ": No such file or directory\n");
    EXPECT_FALSE(logExists());
}

TEST_F(TulmexTest, LockThatCannotBeOpened) {
    node.writeConfig(node.config());
    // The lock file's name is a symbolic link to a file that does not exist.
    std::filesystem::create_symlink(node.file("target"), node.file("SEM32_TULMEX.lock"));
    RunResult result = node.run({});
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, ID + "MutexOpenError: " + std::to_string(ELOOP) + "\nLock file " +
                              node.file("SEM32_TULMEX.lock") + " is a symbolic link\n");
    // The run refused the link with ELOOP and did not create its target.
    EXPECT_FALSE(std::filesystem::exists(node.file("target")));
}

TEST_F(TulmexTest, SecondRunWaitsForTheFirst) {
    node.writeConfig(node.config());
    // A pseudo-terminal serves as the first run's keyboard, so its -w prompt waits for a key while
    // the run holds the lock.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    RunOptions keyboard;
    keyboard.input = ptsname(master);

    TulmexProcess first(node.path(), {"tulm2.cfg", "-w"}, keyboard);
    ASSERT_TRUE(first.readUntil("Press any key \n"));
    // The second run finds the lock held, says so and waits. Until then only the first run has
    // logged, and only its Begin line.
    TulmexProcess second(node.path(), {"tulm2.cfg"});
    ASSERT_TRUE(second.readUntil("Waiting for it's termination ....\n"));
    EXPECT_EQ(second.out, ID + "Corvander/2 is running in another task!\nWaiting for it's termination ....\n");
    EXPECT_TRUE(second.running());
    EXPECT_EQ(node.log(), BEGIN);

    // A key on the terminal ends the first run; the second then gets the lock and does its work,
    // and the two runs' lines follow each other in the log.
    ASSERT_EQ(write(master, "q", 1), 1);
    RunResult firstResult = first.wait();
    RunResult secondResult = second.wait();
    close(master);
    EXPECT_EQ(firstResult.exitCode, 0);
    EXPECT_EQ(firstResult.out, ID + WORKING + "Press any key \n");
    EXPECT_EQ(secondResult.exitCode, 0);
    EXPECT_EQ(secondResult.out,
              ID + "Corvander/2 is running in another task!\nWaiting for it's termination ....\n" + WORKING);
    EXPECT_EQ(node.log(), BEGIN + END + BEGIN + END);
}

TEST_F(TulmexTest, SecondRunGoesOnAfterAFailedFirst) {
    node.writeConfig(node.config());
    // A run that fails on an invalid file must leave the lock free: the next run goes on without
    // the waiting message.
    writeFileBytes(node.file("bad.cfg"), "xx");
    EXPECT_EQ(runTulmex(node.path(), {"bad.cfg"}).exitCode, 255);
    RunResult result = node.run({});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, ID + WORKING);
}

#ifndef TULM_SANITIZE
TEST_F(TulmexTest, ExhaustedHeap) {
    // A sysop name line far longer than the memory the run may use.
    writeFileBytes(node.file("huge.cfg"), node.config().bytes().substr(0, 4));
    // 4ull << 30 makes 4 GiB of zero bytes after the file's first four bytes, the part that the
    // other-magic case replaces. The address space limit of 64ull << 20, which is 64 MiB, cannot
    // hold such a line.
    std::filesystem::resize_file(node.file("huge.cfg"), 4ull << 30);
    // An empty log made beforehand must still be empty afterwards.
    writeFileBytes(node.file("tulm2.log"), "");
    RunOptions limited;
    limited.addressSpaceLimit = 64ull << 20;
    RunResult result = runTulmex(node.path(), {"huge.cfg"}, limited);
    // Running out of memory gives exit code 1 and a message on standard error, unlike the 255 of
    // the other failures.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, ID + WORKING);
    EXPECT_EQ(result.err, "Operator new failed: no storage is available.\n");
    EXPECT_EQ(readFileBytes(node.file("tulm2.log")), "") << "the log is not open yet";
}
#endif

TEST_F(TulmexTest, JobTypesRunInTheirOrderWithinEachPriority) {
    ConfigFileBuilder config = node.config();
    // Sets the same wildcard criteria on every job type, so only type and priority decide the
    // order.
    auto common = [](auto& job, const char* comment, int priority) {
        job.comment = comment;
        job.source = "NOWHERE";
        job.fromName = job.toName = job.subject = "*";
        job.fromAddress = job.toAddress = parseAddress("*");
        job.priority = priority;
    };
    KillJob kill;
    common(kill, "kill 5", 5);
    MoveJob move;
    common(move, "move 5", 5);
    CopyJob copy;
    common(copy, "copy 9", 9);
    copy.destinationKind = DESTINATION_AREA;
    ForwardJob forward;
    common(forward, "forward 5", 5);
    RejectJob reject;
    common(reject, "reject 6", 6);
    MoveJob move1;
    common(move1, "move 1", 1);
    config.record(TAG_KILL_JOB, kill).record(TAG_MOVE_JOB, move).record(TAG_COPY_JOB, copy);
    config.record(TAG_FORWARD_JOB, forward).record(TAG_REJECT_JOB, reject).record(TAG_MOVE_JOB, move1);
    node.writeConfig(config);

    // The -d headings are the console lines that end in ')'.
    auto headings = [](const std::string& out) {
        std::string result;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.back() == ')') result += line + "\n";
        return result;
    };
    // At priority 5 the kill job comes first in the file, yet the order is move, forward, kill.
    // Priorities 9, 6 and 1 still place the other jobs.
    EXPECT_EQ(headings(node.run({"-m", "-c", "-f", "-r", "-k", "-d"}).out),
              "COPY: (copy 9)\nReject:(reject 6)\nMOVE: (move 5)\nForward:(forward 5)\nKill:(kill 5)\n"
              "MOVE: (move 1)\n");
    // Without -c, -f and -r those jobs are left out, and the rest keep the same order.
    EXPECT_EQ(headings(node.run({"-k", "-m", "-d"}).out), "MOVE: (move 5)\nKill:(kill 5)\nMOVE: (move 1)\n");
}
