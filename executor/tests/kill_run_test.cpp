// Kill jobs run by the tulmex program on real Squish and *.MSG areas: the
// scan from the lastread position, the reports and log blocks, test mode.
#include "node_fixture.h"

#include <algorithm>
#include <map>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Console output of every run starts with this line. The expected outputs below are built by
// concatenating these constants.
const std::string ID = "CORVANDER/2 0.95\n";
// Printed after ID in normal runs. In test mode a ">> Testmode <<" line comes between ID and this
// line.
const std::string WORKING = "Working, please wait ....\n";
// BEGIN and END bracket the log entries of one run. END carries an extra blank line.
const std::string BEGIN = "@ Begin CORVANDER/2 0.95\n";
const std::string END = "@ End CORVANDER/2 0.95\n\n";
// In the log, the first line of a report starts with "@ ". Its follow-on lines start with these 20
// blanks instead.
const std::string BLANKS(20, ' ');

// Pairs an area tag from SetUp's squish config with its storage format, so a test loop can run
// once per format.
struct AreaCase {
    const char* tag;
    std::int16_t format;
};

// ECHO is the Squish area and NET the *.MSG area, matching the tags declared in SetUp.
const AreaCase BOTH_FORMATS[] = {{"ECHO", AREA_FORMAT_SQUISH}, {"NET", AREA_FORMAT_MSG}};

// Every message goes from 2:240/7.1 to "All" at 2:240/0. Reports print that destination with a
// ".0" point added.
TestMessage message(const std::string& subject, const std::string& fromName = "Ann") {
    return TestMessage{fromName, "2:240/7.1", "All", "2:240/0", subject};
}

// Position n (1-based) holds subject "mn", so subjects({...}) below can name expected survivors or
// kills by position. A count of 0 gives an empty list.
std::vector<TestMessage> numbered(int count) {
    std::vector<TestMessage> messages;
    for (int i = 1; i <= count; ++i) messages.push_back(message("m" + std::to_string(i)));
    return messages;
}

std::vector<std::string> subjects(std::initializer_list<int> numbers) {
    std::vector<std::string> result;
    for (int n : numbers) result.push_back("m" + std::to_string(n));
    return result;
}

class KillRunTest : public ::testing::Test {
protected:
    // 2:240/5 is listed first and is the address MainAddressGivesTheDefaultZone relies on for zone
    // 2. No test writes files for GONE, so that area cannot be opened.
    void SetUp() override {
        node.writeSquishCfg(
            "Address 2:240/5\nAddress 1:100/200.3\n"
            "NetArea NET mail\\net\nEchoArea ECHO mail\\echo -$\nEchoArea GONE mail\\gone -$\n");
    }
    std::string areaPath(const char* tag) const {
        // Every tag except NET maps to mail/echo, GONE included. For Squish this is the base path
        // to which .sqi and .sql are appended.
        return node.file(std::string("mail/") + (std::string(tag) == "NET" ? "net" : "echo"));
    }
    // Replaces the whole config with one holding a single kill job.
    void writeKillConfig(const KillJob& job) { node.writeConfig(node.config().record(TAG_KILL_JOB, job)); }
    // The subjects of the "      S: " lines of the console reports.
    static std::vector<std::string> reported(const std::string& out) {
        // Only console output fits this: log lines put BLANKS before "      S: ". The 9 passed to
        // substr is the length of that 6-space-plus-"S: " prefix.
        std::vector<std::string> result;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("      S: ", 0) == 0) result.push_back(line.substr(9));
        return result;
    }
    // Message file numbers of a *.MSG area, ascending.
    std::vector<int> messageFiles() const {
        std::vector<int> numbers;
        // Only files with a lowercase ".msg" extension count, so the MSG "lastread" file is
        // skipped.
        for (const auto& entry : std::filesystem::directory_iterator(areaPath("NET")))
            if (entry.path().extension() == ".msg") numbers.push_back(std::stoi(entry.path().stem().string()));
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // The unique id of message `number` of the Squish area, from its index.
    std::uint32_t squishId(int number) const {
        std::string index = readFileBytes(areaPath("ECHO") + ".sqi");
        // Each .sqi record is 12 bytes and the id sits 4 bytes into it. For example, number 3
        // reads from byte 12*2+4 = 28. The position shifts if an earlier message is deleted.
        return decodeUInt32(reinterpret_cast<const unsigned char*>(index.data()) + 12 * (number - 1) + 4);
    }
    Node node;
};

}  // namespace

// The job subject "Spam" kills "spam two" and "SPAM four" but spares the rest, so the subject test
// ignores case and does not need the whole subject to match.
TEST_F(KillRunTest, KillsTheMatchesAndReportsThem) {
    for (const AreaCase& area : BOTH_FORMATS) {
        writeArea(areaPath(area.tag), area.format,
                  {message("one"), message("spam two", "Spammer"), message("three"), message("SPAM four", "Spammer"),
                   message("five")});
        KillJob job = killJob("no spam", area.tag);
        job.subject = "Spam";
        writeKillConfig(job);

        RunResult result = node.run({"-k", "-a"});
        // Console reports name the area on a "Source:" line. The log reports below have no such
        // line.
        const std::string source = std::string("Source: ") + area.tag + "\n";
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, ID + WORKING + "Killed Msg (no spam)\n" + source + "   FROM: Spammer, 2:240/7.1\n" +
                                  "     TO: All, 2:240/0.0\n      S: spam two\n" + "Killed Msg (no spam)\n" + source +
                                  "   FROM: Spammer, 2:240/7.1\n" + "     TO: All, 2:240/0.0\n      S: SPAM four\n");
        EXPECT_EQ(node.log(), BEGIN + "@ Killed Msg (no spam)\n" + BLANKS + "   FROM: Spammer, 2:240/7.1\n" + BLANKS +
                                  "     TO: All, 2:240/0.0\n" + BLANKS + "      S: spam two\n" +
                                  "@ Killed Msg (no spam)\n" + BLANKS + "   FROM: Spammer, 2:240/7.1\n" + BLANKS +
                                  "     TO: All, 2:240/0.0\n" + BLANKS + "      S: SPAM four\n" + END);
        EXPECT_EQ(areaSubjects(areaPath(area.tag), area.format), (std::vector<std::string>{"one", "three", "five"}));
        // Removing the log lets the next format's iteration compare only its own BEGIN..END block.
        std::filesystem::remove(node.file("tulm2.log"));
    }
}

// All seven kills are reported once, in order, and the area ends up empty. Deleting during the
// scan must therefore neither skip nor repeat a message.
TEST_F(KillRunTest, KillingEveryMessageVisitsEachOnce) {
    for (const AreaCase& area : BOTH_FORMATS) {
        writeArea(areaPath(area.tag), area.format, numbered(7));
        writeKillConfig(killJob("all", area.tag));
        RunResult result = node.run({"-k", "-a"});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(reported(result.out), subjects({1, 2, 3, 4, 5, 6, 7})) << area.tag;
        EXPECT_EQ(areaSubjects(areaPath(area.tag), area.format), std::vector<std::string>{}) << area.tag;
    }
}

TEST_F(KillRunTest, TestModeReportsAlikeAndChangesNothing) {
    for (const AreaCase& area : BOTH_FORMATS) {
        writeArea(areaPath(area.tag), area.format, numbered(4));
        KillJob job = killJob("evens", area.tag);
        // "ALL" matches the "All" recipient of every message, so despite the job name all four are
        // killed.
        job.toName = "ALL";
        writeKillConfig(job);
        std::map<std::string, std::string> before;
        // Snapshots the bytes of every file under mail, so any write by the test-mode run shows up
        // as a map difference.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(node.file("mail")))
            if (entry.is_regular_file()) before[entry.path().string()] = readFileBytes(entry.path().string());

        RunResult test = node.run({"-k", "-T"});
        std::map<std::string, std::string> after;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(node.file("mail")))
            if (entry.is_regular_file()) after[entry.path().string()] = readFileBytes(entry.path().string());
        EXPECT_EQ(before, after) << area.tag;

        // No lastread file exists, so this plain run also scans the whole area.
        RunResult real = node.run({"-k"});
        // The test-mode output equals the real one except for the ">> Testmode <<" line inserted
        // right after ID.
        EXPECT_EQ(test.out, ID + ">> Testmode <<\n" + real.out.substr(ID.size())) << area.tag;
        EXPECT_EQ(reported(real.out), subjects({1, 2, 3, 4})) << area.tag;
        EXPECT_EQ(areaSubjects(areaPath(area.tag), area.format), std::vector<std::string>{}) << area.tag;
        std::filesystem::remove(node.file("tulm2.log"));
    }
}

// The MSG lastread file holds a 2-byte file number, not a position. The cases therefore use the
// actual numbers from messageFiles().
TEST_F(KillRunTest, MsgScanStartsAfterTheLastReadMessage) {
    writeArea(areaPath("NET"), AREA_FORMAT_MSG, numbered(5));
    std::vector<int> files = messageFiles();
    ASSERT_EQ(files.size(), 5u);
    writeKillConfig(killJob("after lastread", "NET"));
    auto lastread = [&](int number) {
        unsigned char bytes[2];
        encodeUInt16(bytes, static_cast<std::uint16_t>(number));
        writeFileBytes(areaPath("NET") + "/lastread", std::string(reinterpret_cast<char*>(bytes), 2));
    };
    struct Case {
        int lastread;  // -1: no lastread file
        std::vector<std::string> killed;
    };
    // With lastread at the fifth file nothing follows. At the third, files four and five are
    // scanned. Past the last file, at 0, or without the file, the whole area is scanned.
    const Case cases[] = {
        {files[4], {}},
        {files[2], subjects({4, 5})},
        {files[4] + 1, subjects({1, 2, 3, 4, 5})},
        {0, subjects({1, 2, 3, 4, 5})},
        {-1, subjects({1, 2, 3, 4, 5})},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(areaPath("NET") + "/lastread");
        if (c.lastread >= 0) lastread(c.lastread);
        // Test-mode runs leave all five messages in place, so every case sees the same area.
        EXPECT_EQ(reported(node.run({"-k", "-t"}).out), c.killed) << c.lastread;
        // "-a" ignores the lastread position and always scans all five.
        EXPECT_EQ(reported(node.run({"-k", "-t", "-a"}).out), subjects({1, 2, 3, 4, 5})) << c.lastread;
    }

    // Now lastread names a file number that no longer exists. The scan still resumes with the next
    // higher file, and the real run leaves only m1 and m2.
    std::filesystem::remove(areaPath("NET") + "/" + std::to_string(files[2]) + ".msg");
    lastread(files[2]);
    EXPECT_EQ(reported(node.run({"-k"}).out), subjects({4, 5})) << "starts behind the message before the gap";
    EXPECT_EQ(areaSubjects(areaPath("NET"), AREA_FORMAT_MSG), subjects({1, 2}));
}

TEST_F(KillRunTest, SquishScanStartsAfterTheLastReadMessage) {
    writeArea(areaPath("ECHO"), AREA_FORMAT_SQUISH, numbered(5));
    writeKillConfig(killJob("after lastread", "ECHO"));
    // The Squish lastread is the 4-byte unique id in the .sql file, not a message number.
    auto lastread = [&](std::uint32_t id) {
        unsigned char bytes[4];
        encodeUInt32(bytes, id);
        writeFileBytes(areaPath("ECHO") + ".sql", std::string(reinterpret_cast<char*>(bytes), 4));
    };
    const std::uint32_t second = squishId(2);
    // Read before the deletion below, because afterwards index position 3 would give message 4's
    // id.
    const std::uint32_t third = squishId(3);
    lastread(second);
    // The id of message 2 makes the scan start at message 3.
    EXPECT_EQ(reported(node.run({"-k", "-t"}).out), subjects({3, 4, 5}));
    EXPECT_EQ(reported(node.run({"-k", "-t", "-a"}).out), subjects({1, 2, 3, 4, 5}));
    lastread(squishId(5));
    EXPECT_EQ(reported(node.run({"-k", "-t"}).out), std::vector<std::string>{});
    // An id of 0 matches no message and restarts the scan at the first one.
    lastread(0);
    EXPECT_EQ(reported(node.run({"-k", "-t"}).out), subjects({1, 2, 3, 4, 5}));

    std::unique_ptr<AreaHandle> area = openMessageArea(areaPath("ECHO").c_str(), AREA_EXISTING, AREA_FORMAT_SQUISH);
    ASSERT_TRUE(area);
    // Deleted through the library, so the .sql id of message 3 no longer names any message in the
    // area.
    ASSERT_EQ(area->deleteMessage(3), 0);
    area->closeMessageArea();
    lastread(third);
    EXPECT_EQ(reported(node.run({"-k"}).out), subjects({4, 5})) << "a deleted lastread message: after the one before";
    EXPECT_EQ(areaSubjects(areaPath("ECHO"), AREA_FORMAT_SQUISH), subjects({1, 2}));
}

TEST_F(KillRunTest, ExceptionsSpareMessages) {
    writeArea(areaPath("ECHO"), AREA_FORMAT_SQUISH,
              {message("keep me"), message("m2"), TestMessage{"joe sysop", "1:100/200.3", "All", "2:240/0", "m3"},
               TestMessage{"Joe Sysop", "1:100/200.4", "All", "2:240/0", "m4"}});
    JobException keep = openException();
    // "KEEP ME" spares the "keep me" message, so exception subjects ignore case like job subjects.
    keep.subject = "KEEP ME";
    JobException fromSysop = openException();
    // This spares m3 ("joe sysop" from 1:100/200.3, the node's second address) but not m4 from
    // point .4. Both the name, regardless of case, and the node address must match.
    fromSysop.fromSysop = 1;
    // The first exception stands before any Kill job: it belongs to the next one.
    node.writeConfig(node.config("Joe Sysop")
                         .record(TAG_KILL_EXCEPTION, keep)
                         .record(TAG_KILL_JOB, killJob("all", "ECHO"))
                         .record(TAG_KILL_EXCEPTION, fromSysop));
    RunResult result = node.run({"-k", "-a"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(reported(result.out), (std::vector<std::string>{"m2", "m4"}));
    EXPECT_EQ(areaSubjects(areaPath("ECHO"), AREA_FORMAT_SQUISH), (std::vector<std::string>{"keep me", "m3"}));
}

// With "-d" the criteria are printed per area of the group instead of killing. NET shows the from
// name lowercased while ECHO shows it as written, and the unset to address prints as "*".
TEST_F(KillRunTest, CriteriaShowTheFieldsAsCompared) {
    writeArea(areaPath("ECHO"), AREA_FORMAT_SQUISH, {message("m1")});
    writeArea(areaPath("NET"), AREA_FORMAT_MSG, {message("m1")});
    KillJob job = killJob("Both", "[Both]");
    job.fromName = "NoBody";
    job.toName = "All";
    job.fromAddress = parseAddress("2:240/5.1");
    node.writeConfig(node.config().group("Both", GROUP_ALL_SELECTED, {"ECHO", "NET"}).record(TAG_KILL_JOB, job));
    RunResult result = node.run({"-k", "-d"});
    EXPECT_EQ(result.out, ID + WORKING + "Kill:(Both)\nSource: ECHO\nFrom:   NoBody, 2:240/5.1\nTo:     All, *\n" +
                              "Kill:(Both)\nSource: NET\nFrom:   nobody, 2:240/5.1\nTo:     All, *\n");
}

TEST_F(KillRunTest, AreaThatDoesNotOpen) {
    writeKillConfig(killJob("gone", "GONE"));
    RunResult result = node.run({"-k"});
    EXPECT_EQ(result.exitCode, 0);
    // Exit code stays 0. The log line uses a lowercase "can't" and ends without "!".
    EXPECT_EQ(result.out, ID + WORKING + "Can't open area \"GONE\"!\n");
    EXPECT_EQ(node.log(), BEGIN + "@ can't open area \"GONE\"\n" + END);
}

TEST_F(KillRunTest, MessageThatDoesNotOpenEndsTheRun) {
    writeArea(areaPath("NET"), AREA_FORMAT_MSG, numbered(3));
    std::vector<int> files = messageFiles();
    // Truncating the third file to zero bytes makes it unopenable.
    writeFileBytes(areaPath("NET") + "/" + std::to_string(files[2]) + ".msg", "");
    KillJob second = killJob("second", "NET");
    // Output shows the default job killing m1 and m2 first, so this priority-1 job runs after it.
    second.priority = 1;
    node.writeConfig(node.config().record(TAG_KILL_JOB, killJob("all", "NET")).record(TAG_KILL_JOB, second));
    RunResult result = node.run({"-k"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(reported(result.out), subjects({1, 2}));
    // Both jobs name the broken message, not the one killed before it.
    const std::string failure = "Can't open msg #" + std::to_string(files[2]) + "(Area: NET)!\n";
    std::size_t first = result.out.find("      S: m2\n" + failure);
    ASSERT_NE(first, std::string::npos) << result.out;
    // The second job finds m1 and m2 gone and hits the broken file at once. Its failure line
    // therefore follows the first one directly.
    std::size_t again = result.out.find(failure + failure, first);
    ASSERT_NE(again, std::string::npos) << "the next job runs: " << result.out;
    // Nothing is printed after the second failure line.
    EXPECT_EQ(result.out.size(), again + 2 * failure.size());
    std::string log = node.log();
    EXPECT_NE(log.find("      S: m2\n@ " + failure), std::string::npos) << log;
    // The failure text is the last log entry before END.
    EXPECT_EQ(log.substr(log.size() - failure.size() - END.size()), failure + END);
}

TEST_F(KillRunTest, FailedDeleteEndsTheRun) {
    // Deletes from the Squish area fail while the test holds its base lock.
    writeArea(areaPath("ECHO"), AREA_FORMAT_SQUISH, numbered(2));
    writeArea(areaPath("NET"), AREA_FORMAT_MSG, numbered(2));
    KillJob second = killJob("second", "NET");
    second.subject = "m2";
    second.priority = 1;
    node.writeConfig(node.config().record(TAG_KILL_JOB, killJob("all", "ECHO")).record(TAG_KILL_JOB, second));
    // Declared outside the block so the lock is released before the areas are inspected.
    RunResult result;
    {
        SquishLockHolder lock(areaPath("ECHO"));
        ASSERT_TRUE(lock.locked());
        result = node.run({"-k", "-a"});
    }
    EXPECT_EQ(result.exitCode, 0);
    const std::string killedSecond =
        "Killed Msg (second)\nSource: NET\n   FROM: Ann, 2:240/7.1\n"
        "     TO: All, 2:240/0.0\n      S: m2\n";
    // The Squish job fails, shown by a bell character on the console and "!!" in the log. The NET
    // job still runs and kills m2.
    EXPECT_EQ(result.out, ID + WORKING + "\aError while killing\n" + killedSecond);
    EXPECT_EQ(node.log(), BEGIN + "@ !!Error while killing\n@ Killed Msg (second)\n" + BLANKS +
                              "   FROM: Ann, 2:240/7.1\n" + BLANKS + "     TO: All, 2:240/0.0\n" + BLANKS +
                              "      S: m2\n" + END);
    // Neither Squish message was deleted while the lock was held.
    EXPECT_EQ(areaSubjects(areaPath("ECHO"), AREA_FORMAT_SQUISH), subjects({1, 2}));
    EXPECT_EQ(areaSubjects(areaPath("NET"), AREA_FORMAT_MSG), subjects({1}));
}

TEST_F(KillRunTest, HighWaterMarkIsNoMessage) {
    // A tosser's high-water mark in 1.msg, as crashmail signs it.
    writeArea(areaPath("NET"), AREA_FORMAT_MSG,
              {TestMessage{"CrashMail II", "0:0/0", "All", "0:0/0", "HighWater mark"}});
    const std::string mark = areaPath("NET") + "/1.msg";
    std::filesystem::rename(areaPath("NET") + "/" + std::to_string(messageFiles()[0]) + ".msg", mark);
    const std::string markBytes = readFileBytes(mark);
    // The three numbered messages are added to the area that already holds 1.msg.
    writeArea(areaPath("NET"), AREA_FORMAT_MSG, numbered(3));
    writeKillConfig(killJob("all", "NET"));
    for (int run = 0; run < 2; ++run) {
        RunResult result = node.run({"-k", "-a"});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out.find("Error"), std::string::npos) << result.out;
        // The second run finds only 1.msg, reports nothing and prints no error.
        EXPECT_EQ(reported(result.out), run == 0 ? subjects({1, 2, 3}) : std::vector<std::string>{});
        EXPECT_EQ(messageFiles(), std::vector<int>{1});
        // The kill-all job leaves 1.msg byte-for-byte unchanged on both runs.
        EXPECT_EQ(readFileBytes(mark), markBytes);
    }
}

TEST_F(KillRunTest, MainAddressGivesTheDefaultZone) {
    // Messages without zone information take the library's default zone.
    writeArea(areaPath("NET"), AREA_FORMAT_MSG, {TestMessage{"Ann", "0:240/7", "Bob", "0:240/5", "m1"}});
    KillJob job = killJob("zone 2", "NET");
    job.fromAddress = parseAddress("2:240/7");
    writeKillConfig(job);
    const std::string report =
        "Killed Msg (zone 2)\nSource: NET\n   FROM: Ann, 2:240/7.0\n"
        "     TO: Bob, 2:240/5.0\n      S: m1\n";
    EXPECT_EQ(node.run({"-k", "-t"}).out, ID + ">> Testmode <<\n" + WORKING + report);

    // Without any Address line the zone stays 0, so the 2:240/7 job no longer matches and only the
    // header lines are printed.
    node.writeSquishCfg("NetArea NET mail\\net\n");
    EXPECT_EQ(node.run({"-k", "-t"}).out, ID + ">> Testmode <<\n" + WORKING);
    // A job address in zone 0 matches again, and the report prints zone 0.
    job.fromAddress = parseAddress("0:240/7");
    writeKillConfig(job);
    EXPECT_NE(node.run({"-k", "-t"}).out.find("   FROM: Ann, 0:240/7.0\n"), std::string::npos);
}
