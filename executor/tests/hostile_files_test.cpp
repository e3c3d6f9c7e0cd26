// tulmex with something other than a regular file in place of each file it
// reads: a FIFO, which blocks an ordinary open, and a device (a link to
// /dev/zero), which reads without end. Each run ends with what the program
// says of a file that cannot be read and changes nothing else.
#include "node_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The console output of a run that stops on an unreadable file is expected to begin with these
// lines, in this order, and the tests compare the whole output against them.
const std::string ID = "CORVANDER/2 0.95\n";
const std::string WORKING = "Working, please wait ....\n";
const std::string TESTMODE = ">> Testmode <<\n";

// A run that hangs is ended after this, so that it fails instead of blocking the suite.
constexpr unsigned HANG_LIMIT_SECONDS = 120;

// Which kind of non-regular file takes the place of a file the program reads.
enum class Stand { Fifo, Device };

struct HostileFile {
    const char* name;
    Stand stand;
};

// Whatever is at the name is removed first, because mkfifo and create_symlink both fail when the
// path already exists. A failed ASSERT here ends only this helper, not the calling test.
void putInPlace(const std::string& name, Stand stand) {
    fs::remove(name);
    if (stand == Stand::Fifo)
        ASSERT_EQ(mkfifo(name.c_str(), 0600), 0) << name;
    else
        fs::create_symlink("/dev/zero", name);
}

// The symlink check does not follow the link and compares its target. So it fails if the program
// replaced the link with a regular file, as well as if it removed it.
bool stillInPlace(const std::string& name, Stand stand) {
    return stand == Stand::Fifo ? fs::is_fifo(name) : fs::is_symlink(name) && fs::read_symlink(name) == "/dev/zero";
}

// The search resumes one character after each hit, so overlapping matches are counted. An empty
// `what` matches at every position, giving text.size() + 1.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// A Copy job that selects by recipient name alone: on a Squish area it reads the index.
CopyJob copyToBob(const std::string& source) {
    // The destination is the file bob.txt, whose absence expectAreasUnchanged uses to show that no
    // copy was made.
    CopyJob job;
    job.comment = "bob";
    job.source = source;
    job.fromName = "*";
    job.toName = "Bob";
    job.subject = "*";
    job.fromAddress = parseAddress("*");
    job.toAddress = parseAddress("*");
    job.destinationKind = DESTINATION_FILE;
    job.destination = "bob.txt";
    job.priority = 5;
    return job;
}

class HostileFiles : public ::testing::TestWithParam<Stand> {
protected:
    // Both areas hold the same two messages to Bob, one area in each format. Kill jobs on both and
    // a Copy on ECHO mean that a run with -k and -c touches both formats.
    void SetUp() override {
        node.writeSquishCfg("NetArea NET mail\\net\nEchoArea ECHO mail\\echo -$\n");
        const std::vector<TestMessage> messages{{"Al", "2:240/1", "Bob", "2:240/5", "first"},
                                                {"Cy", "2:240/2", "Bob", "2:240/5", "second"}};
        writeArea(node.file("mail/net"), AREA_FORMAT_MSG, messages);
        writeArea(node.file("mail/echo"), AREA_FORMAT_SQUISH, messages);
        node.writeConfig(node.config()
                             .record(TAG_KILL_JOB, killJob("net", "NET"))
                             .record(TAG_KILL_JOB, killJob("echo", "ECHO"))
                             .record(TAG_COPY_JOB, copyToBob("ECHO")));
    }
    // With the limit, a run that blocks on opening a FIFO fails after HANG_LIMIT_SECONDS instead
    // of hanging the whole suite.
    RunResult run(const std::vector<std::string>& switches) const {
        RunOptions options;
        options.hangLimitSeconds = HANG_LIMIT_SECONDS;
        return node.run(switches, options);
    }
    // Both subjects must still be present in their original order, so neither Kill took effect.
    void expectAreasUnchanged() const {
        const std::vector<std::string> both{"first", "second"};
        EXPECT_EQ(areaSubjects(node.file("mail/net"), AREA_FORMAT_MSG), both);
        EXPECT_EQ(areaSubjects(node.file("mail/echo"), AREA_FORMAT_SQUISH), both);
        EXPECT_FALSE(fs::exists(node.file("bob.txt")));
    }
    Node node;
};

}  // namespace

TEST_P(HostileFiles, ConfigurationFileIsNotValid) {
    putInPlace(node.file("tulm2.cfg"), GetParam());
    // Exit code 255 together with a missing tulm2.log means the configuration is rejected before
    // anything is logged.
    RunResult result = run({"-k", "-c"});
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, ID + WORKING + "\ntulm2.cfg\n is not a valid Corvander/2 configuration file!\n");
    EXPECT_FALSE(fs::exists(node.file("tulm2.log")));
    EXPECT_TRUE(stillInPlace(node.file("tulm2.cfg"), GetParam()));
    expectAreasUnchanged();
}

TEST_P(HostileFiles, SquishCfgIsInvalid) {
    putInPlace(node.file("squish.cfg"), GetParam());
    RunResult result = run({"-k", "-c"});
    // The program names the file by joining the node path and the name with a backslash.
    const std::string name = node.path() + "\\squish.cfg";
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.out, ID + WORKING + "Invalid Squish-File: " + name + "\n");
    EXPECT_NE(node.log().find("@ !Invalid Squish-File: " + name + "\n"), std::string::npos);
    EXPECT_TRUE(stillInPlace(node.file("squish.cfg"), GetParam()));
    expectAreasUnchanged();
}

// A lastread file that cannot be read: the scan starts at the first message.
TEST_P(HostileFiles, LastreadFilesCountAsMissing) {
    // The Msg area's lastread file sits inside its directory, and the Squish one sits beside the
    // base.
    const HostileFile lastreads[] = {{"mail/net/lastread", GetParam()}, {"mail/echo.sql", GetParam()}};
    for (const HostileFile& lastread : lastreads) putInPlace(node.file(lastread.name), lastread.stand);
    RunResult result = run({"-k", "-t"});
    EXPECT_EQ(result.exitCode, 0) << result.out;
    // Two reports per area show that both messages were scanned from the start. The areas must
    // still hold both, so this run reports kills without performing them.
    EXPECT_EQ(occurrences(result.out, "Killed Msg (net)"), 2u) << result.out;
    EXPECT_EQ(occurrences(result.out, "Killed Msg (echo)"), 2u) << result.out;
    for (const HostileFile& lastread : lastreads) EXPECT_TRUE(stillInPlace(node.file(lastread.name), lastread.stand));
    expectAreasUnchanged();
}

TEST_P(HostileFiles, SquishIndexCannotBeOpened) {
    // The real index is set aside and restored after the run, so that expectAreasUnchanged reads
    // the Squish base through it.
    fs::rename(node.file("mail/echo.sqi"), node.file("echo.sqi.kept"));
    putInPlace(node.file("mail/echo.sqi"), GetParam());
    RunResult result = run({"-c"});
    // Exit code 0: failing to open one area is reported but does not fail the run.
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, ID + WORKING + "Can't open ECHO!\n");
    EXPECT_NE(node.log().find("@ Can't open ECHO!\n"), std::string::npos);
    EXPECT_TRUE(stillInPlace(node.file("mail/echo.sqi"), GetParam()));
    fs::remove(node.file("mail/echo.sqi"));
    fs::rename(node.file("echo.sqi.kept"), node.file("mail/echo.sqi"));
    expectAreasUnchanged();
}

INSTANTIATE_TEST_SUITE_P(InPlaceOfTheFile, HostileFiles, ::testing::Values(Stand::Fifo, Stand::Device),
                         [](const ::testing::TestParamInfo<Stand>& info) {
                             // The parameter names appear in the test names as the suffixes Fifo
                             // and Device.
                             return std::string(info.param == Stand::Fifo ? "Fifo" : "Device");
                         });
