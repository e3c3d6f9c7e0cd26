/*
 * Checks saving and loading whole configuration files in a temporary directory: the 4-byte magic,
 * the sysop and squish.cfg path lines, then tagged records. saveConfiguration and
 * loadConfiguration report problems through a ConfigNotices object, which RecordingNotices logs in
 * order. The tests cover byte-exact round trips, failed saves that keep the earlier file,
 * conversion of older files, files that are not valid, and loads of damaged or random bytes.
 */
#include "config_bytes.h"
#include "config_model.h"
#include "file_size_limit.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Records the notices in the order they come.
class RecordingNotices : public ConfigNotices {
public:
    void notValidFile(const IString& fileName) override { events.push_back("invalid " + fileName.str()); }
    void oldFileConverted(const IString& fileName) override {
        events.push_back("old " + fileName.str());
        // The notice comes before the configuration is replaced.
        events.push_back(MoveJobList.first == MoveJobList.end ? "empty" : "still loaded");
    }
    void saveFailed(const IString& fileName) override { events.push_back("failed " + fileName.str()); }

    std::vector<std::string> events;
};

class ConfigStorage : public testing::Test {
protected:
    void SetUp() override { createConfiguration(ConfigProgram::Configurator); }
    void TearDown() override { OldFormatLoad = 0; }

    // Returns the full file name, so tests can compare it with the names in the notices.
    IString save(const std::string& name) {
        IString file = dir.file(name).c_str();
        saveConfiguration(file, notices);
        return file;
    }
    bool load(const std::string& name) { return loadConfiguration(dir.file(name).c_str(), notices); }
    // Loads `bytes` from a new file each time: the file system flushes a
    // file rewritten in place when it is closed, and the next rewrite waits
    // for the disk.
    bool loadBytes(const std::string& bytes) {
        fs::remove(dir.file("in.cfg"));
        writeFileBytes(dir.file("in.cfg"), bytes);
        return load("in.cfg");
    }

    TempDir dir;
    RecordingNotices notices;
};

// The 24 bytes a save of the start values gives: four magic bytes, the sysop line, an empty
// squish.cfg path line and a log file record with the default log name.
const std::string START_VALUES_FILE("\xC2\x75\xEE\x04SYSOP\n\n\x16.\\tulm2.log\n", 24);

// A configuration holding every record type with exceptions, groups and
// multi-line texts.
void fillEveryRecordType() {
    SysopName = "Joe Sysop";
    SquishCfgPath = "d:\\squish";
    LogFile = "d:\\log\\tulm.log";
    AreaGroup* group = appendEndEntry(AreaGroupList);
    group->name = "Echos";
    group->kind = 1;
    appendMember(*group)->tag = "BADMAIL";
    appendMember(*group)->tag = "DUPES";
    // A group with no members.
    appendEndEntry(AreaGroupList)->name = "Empty";

    MoveJob* move = appendEndEntry(MoveJobList);
    move->comment = "move";
    move->source = "[Echos]";
    move->destination = "ARCHIVE";
    move->fromAddress = parseAddress("2:240/5.1");
    move->priority = 9;
    appendException(*move)->fromName = "Friend";
    JobException* second = appendException(*move);
    second->fromSysop = 1;
    // "2:*" sets the zone and leaves every later part -1.
    second->toAddress = parseAddress("2:*");
    // A second Move job, so a load must leave current at the last job read.
    appendEndEntry(MoveJobList)->comment = "move 2";

    CopyJob* copy = appendEndEntry(CopyJobList);
    copy->destinationKind = DESTINATION_FILE;
    copy->destination = "report.txt";
    appendException(*copy)->subject = "re:";

    ForwardJob* forward = appendEndEntry(ForwardJobList);
    forward->directForward = 1;
    forward->forwardToName = "Boss";
    forward->forwardToAddress = parseAddress("2:240/1");
    forward->textOnTop = 1;
    forward->appendText = "Hello,\rthis was forwarded.\r";

    RejectJob* reject = appendEndEntry(RejectJobList);
    reject->appendText = "Not here.\rGo away.";
    appendException(*reject)->toSysop = 1;

    KillJob* kill = appendEndEntry(KillJobList);
    kill->subject = "spam";
    kill->priority = 2;
    appendException(*kill)->toName = "Me";
}

TEST_F(ConfigStorage, StartValuesGiveTheTwentyFourByteFile) {
    ConfigModified = 1;
    save("start.cfg");
    EXPECT_EQ(readFileBytes(dir.file("start.cfg")), START_VALUES_FILE);
    // A save that works clears ConfigModified and reports nothing.
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_TRUE(notices.events.empty());
}

TEST_F(ConfigStorage, SaveLoadSaveGivesIdenticalBytes) {
    fillEveryRecordType();
    ConfigModified = 1;
    save("a.cfg");
    const std::string first = readFileBytes(dir.file("a.cfg"));
    // Saving leaves current at each list's end entry.
    EXPECT_EQ(MoveJobList.current, MoveJobList.end);
    EXPECT_EQ(AreaGroupList.current, AreaGroupList.end);

    createConfiguration(ConfigProgram::Configurator);
    ConfigModified = 1;
    // Loading a current file clears ConfigModified and leaves OldFormatLoad at 0.
    EXPECT_TRUE(load("a.cfg"));
    EXPECT_TRUE(notices.events.empty());
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(OldFormatLoad, 0);
    EXPECT_EQ(SysopName, "Joe Sysop");
    EXPECT_EQ(LogFile, "d:\\log\\tulm.log");
    EXPECT_EQ(MoveJobList.current, MoveJobList.first->next);  // the last job read
    EXPECT_EQ(MoveJobList.first->exceptionFirst->next->fromSysop, 1);
    EXPECT_EQ(ForwardJobList.first->appendText, "Hello,\rthis was forwarded.\r");
    EXPECT_EQ(AreaGroupList.first->memberFirst->next->tag, "DUPES");

    save("b.cfg");
    // The loaded configuration saves to the same bytes, so every field survives the round trip.
    EXPECT_EQ(readFileBytes(dir.file("b.cfg")), first);
}

TEST_F(ConfigStorage, SaveReplacesAnEarlierFile) {
    writeFileBytes(dir.file("c.cfg"), std::string(100, 'x'));
    save("c.cfg");
    EXPECT_EQ(readFileBytes(dir.file("c.cfg")), START_VALUES_FILE);
    // The save goes through a ".tmp" file beside the target, which is gone once the target is
    // replaced.
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.cfg.tmp")));
}

TEST_F(ConfigStorage, SaveFailureKeepsTheEarlierFileAndTheModifiedFlag) {
    writeFileBytes(dir.file("keep.cfg"), "earlier");
    // A directory under the temporary name blocks that path, and FileSizeLimit cuts writes at 10
    // bytes, so the save fails.
    std::filesystem::create_directory(dir.file("keep.cfg.tmp"));
    ConfigModified = 1;
    IString file;
    {
        FileSizeLimit fullDisk(10);  // the new file cannot be written whole
        file = save("keep.cfg");
    }
    EXPECT_EQ(notices.events, std::vector<std::string>{"failed " + file.str()});
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(readFileBytes(dir.file("keep.cfg")), "earlier");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("keep.cfg.tmp")));
    // Only keep.cfg and keep.cfg.tmp are left: the failed save leaves no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    // current still moves to the end entry although the save fails.
    EXPECT_EQ(MoveJobList.current, MoveJobList.end);
}

TEST_F(ConfigStorage, ReadOnlyConfigurationIsLeftAndReported) {
    writeFileBytes(dir.file("locked.cfg"), "earlier");
    // With owner read only, the save must fail and leave both the content and the permissions as
    // they were.
    fs::permissions(dir.file("locked.cfg"), fs::perms::owner_read);
    ConfigModified = 1;
    IString file = save("locked.cfg");
    EXPECT_EQ(notices.events, std::vector<std::string>{"failed " + file.str()});
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(readFileBytes(dir.file("locked.cfg")), "earlier");
    EXPECT_EQ(fs::status(dir.file("locked.cfg")).permissions() & fs::perms::all, fs::perms::owner_read);
}

TEST_F(ConfigStorage, SaveIntoMissingDirectoryIsReported) {
    ConfigModified = 1;
    IString file = save("missing/x.cfg");
    EXPECT_EQ(notices.events, std::vector<std::string>{"failed " + file.str()});
    EXPECT_EQ(ConfigModified, 1);
}

std::string forwardFixedPart(bool withDirectForward) {
    // The Forward job's fixed part for these tests; older files lack the direct-forward number.
    return addressBytes(-1, -1, -1, -1) + addressBytes(2, 240, 5, 0) + int32Bytes(1) + int32Bytes(1) +
           (withDirectForward ? int32Bytes(0) : std::string()) + addressBytes(2, 240, 1, 0) + int32Bytes(1) +
           int32Bytes(0) + int32Bytes(0) + int32Bytes(1) + int32Bytes(5) + int32Bytes(1);
}

// Comment fwd, source NETMAIL, "*" for both names and the subject, destination OUT, forward-to
// name Boss, then a one-line text block.
const std::string FORWARD_LINES = "fwd\nNETMAIL\n*\n*\n*\nOUT\nBoss\nSee below.\r\n_FWEOT_\n";

TEST_F(ConfigStorage, OlderFileIsConvertedAfterTheNotice) {
    appendEndEntry(MoveJobList)->comment = "before";
    ConfigModified = 1;
    const std::string old = OLD_MAGIC_BYTES + "Old Sysop\nc:\\squish\n" + tagByte(TAG_FORWARD_JOB) +
                            forwardFixedPart(false) + FORWARD_LINES + tagByte(TAG_AREA_GROUP) + "Group\nMAIL\nEOAL\n";
    EXPECT_TRUE(loadBytes(old));
    const std::string name = dir.file("in.cfg");
    // The conversion notice comes once, while the earlier configuration is still loaded.
    EXPECT_EQ(notices.events, (std::vector<std::string>{"old " + name, "still loaded"}));
    EXPECT_EQ(OldFormatLoad, 1);
    // ConfigModified remains set after the conversion, so the converted configuration counts as
    // unsaved.
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(MoveJobList.first, MoveJobList.end);
    const ForwardJob& forward = *ForwardJobList.first;
    EXPECT_EQ(forward.directForward, 0);
    EXPECT_EQ(forward.priority, 5);
    EXPECT_EQ(forward.textOnTop, 1);
    EXPECT_EQ(addressText(forward.forwardToAddress), "2:240/1.0");
    // "See below.\r\n" reads back as "See below.\r": the LF ends the line and the CR stays.
    EXPECT_EQ(forward.appendText, "See below.\r");
    EXPECT_EQ(AreaGroupList.first->kind, 0);
    EXPECT_EQ(AreaGroupList.first->memberFirst->tag, "MAIL");

    save("new.cfg");
    // The save writes the current layout: the default log file record is added, the group gets
    // kind byte 0 and comes before the Forward job, and that job gains the direct-forward number
    // 0.
    const std::string current = CURRENT_MAGIC_BYTES + "Old Sysop\nc:\\squish\n" + tagByte(TAG_LOG_FILE) +
                                ".\\tulm2.log\n" + tagByte(TAG_AREA_GROUP) + "Group\n" + '\0' + "MAIL\nEOAL\n" +
                                tagByte(TAG_FORWARD_JOB) + forwardFixedPart(true) +
                                "fwd\nNETMAIL\n*\n*\n*\nOUT\nBoss\nSee below.\r\n_FWEOT_\n";
    EXPECT_EQ(readFileBytes(dir.file("new.cfg")), current);
    EXPECT_EQ(OldFormatLoad, 1);  // kept until the next load
    EXPECT_EQ(ConfigModified, 0);
}

TEST_F(ConfigStorage, FilesThatAreNotValidChangeNothing) {
    writeFileBytes(dir.file("short.cfg"), "\xC2\x75\xEE");
    writeFileBytes(dir.file("other.cfg"), "\xC2\x75\xEE\x05SYSOP\n");
    writeFileBytes(dir.file("empty.cfg"), "");
    fs::create_directory(dir.file("folder.cfg"));
    ASSERT_EQ(mkfifo(dir.file("fifo.cfg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.file("device.cfg"));
    // A file too short for the magic, a wrong magic, an empty file, a missing one, a directory, a
    // FIFO and a symbolic link to a device all count as not valid.
    for (const char* name :
         {"short.cfg", "other.cfg", "empty.cfg", "missing.cfg", "folder.cfg", "fifo.cfg", "device.cfg"}) {
        createConfiguration(ConfigProgram::Configurator);
        appendEndEntry(KillJobList)->comment = "kept";
        SysopName = "Me";
        ConfigModified = 1;
        OldFormatLoad = 1;
        notices.events.clear();
        EXPECT_FALSE(load(name));
        EXPECT_EQ(notices.events, std::vector<std::string>{"invalid " + dir.file(name)}) << name;
        EXPECT_EQ(KillJobList.first->comment, "kept");
        EXPECT_EQ(SysopName, "Me");
        EXPECT_EQ(ConfigModified, 1);
        // Each such load reports once and leaves the configuration and ConfigModified alone, but
        // resets OldFormatLoad.
        EXPECT_EQ(OldFormatLoad, 0);
    }
}

TEST_F(ConfigStorage, MagicAloneGivesEmptyConfiguration) {
    appendEndEntry(MoveJobList);
    AreaListNode* area = appendEndEntry(AreaList);
    area->tag = "MAIL";
    LoadedSquishCfg = "squish.cfg";
    ConfigModified = 1;
    // The magic alone is a valid file: the configuration is replaced by an empty one with the
    // default log file, and ConfigModified and LoadedSquishCfg are cleared.
    loadBytes(CURRENT_MAGIC_BYTES);
    EXPECT_EQ(SysopName, "");
    EXPECT_EQ(SquishCfgPath, "");
    EXPECT_EQ(LogFile, ".\\tulm2.log");
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(MoveJobList.first, MoveJobList.end);
    EXPECT_EQ(AreaList.first, AreaList.end);
    EXPECT_EQ(LoadedSquishCfg, "");
}

TEST_F(ConfigStorage, StrayBytesAndLegacyRecordsAreSkipped) {
    KillJob kill;
    kill.setDefaults();
    kill.comment = "kill";
    std::ostringstream body(std::ios::binary);
    kill.writeTo(body);
    // The stray bytes 0, 5, 255 and 23 are skipped, and the test expects the lines behind the
    // legacy tag to give no records of their own.
    const std::string bytes = CURRENT_MAGIC_BYTES + "S\nP\n" + std::string("\0\x05\xFF\x17", 4) + tagByte(TAG_LEGACY) +
                              "\n\n\x13\x13\n\n\n\n" + tagByte(TAG_KILL_JOB) + body.str() + "\n";
    loadBytes(bytes);
    ASSERT_NE(KillJobList.first, KillJobList.end);
    EXPECT_EQ(KillJobList.first->comment, "kill");
    EXPECT_EQ(KillJobList.first->next, KillJobList.end);
    // The trailing line feed is the Move job tag: an empty Move job.
    ASSERT_NE(MoveJobList.first, MoveJobList.end);
    EXPECT_EQ(MoveJobList.first->comment, "");
    EXPECT_EQ(MoveJobList.first->priority, 1);  // the end entry's defaults stay
    EXPECT_EQ(MoveJobList.first->next, MoveJobList.end);
}

TEST_F(ConfigStorage, FileCutShortKeepsThePartRead) {
    // The file ends inside the Move job's source line.
    const std::string bytes = CURRENT_MAGIC_BYTES + "S\nP\n" + tagByte(TAG_MOVE_JOB) + addressBytes(1, 2, 3, 4) +
                              addressBytes(5, 6, 7, 8) + int32Bytes(4) + "comment\nsrc";
    loadBytes(bytes);
    const MoveJob& job = *MoveJobList.first;
    EXPECT_EQ(job.comment, "comment");
    EXPECT_EQ(job.source, "src");
    // Lines past the end read as empty texts, not as the "*" defaults.
    EXPECT_EQ(job.fromName, "");
    EXPECT_EQ(job.priority, 4);
    // A file cut short still counts as loaded.
    EXPECT_EQ(ConfigModified, 0);
}

TEST_F(ConfigStorage, CarriageReturnLineEndsStayInTheTexts) {
    ForwardJob forward;
    forward.setDefaults();
    const std::string bytes = CURRENT_MAGIC_BYTES + "Me\r\n\r\n" + tagByte(TAG_LOG_FILE) + "x.log\r\n" +
                              tagByte(TAG_FORWARD_JOB) + forwardFixedPart(true) +
                              "c\r\ns\r\n*\r\n*\r\n*\r\nD\r\nN\r\ntext\r\n_FWEOT_\r\n" + tagByte(TAG_KILL_JOB) +
                              addressBytes(0, 0, 0, 0);
    loadBytes(bytes);
    // Only LF ends a line, so every text keeps its CR.
    EXPECT_EQ(SysopName, "Me\r");
    EXPECT_EQ(SquishCfgPath, "\r");
    EXPECT_EQ(LogFile, "x.log\r");
    const ForwardJob& job = *ForwardJobList.first;
    EXPECT_EQ(job.comment, "c\r");
    EXPECT_EQ(job.forwardToName, "N\r");
    // The marker is not recognised: the block runs to the end of the file.
    EXPECT_EQ(job.appendText, "text\r_FWEOT_\r" + tagByte(TAG_KILL_JOB) + std::string(8, '\0'));
    // The Kill job tag and its address went into the text block, so no Kill job exists.
    EXPECT_EQ(KillJobList.first, KillJobList.end);
}

TEST_F(ConfigStorage, EarlyExceptionWithoutJobStaysWithEndEntry) {
    JobException e;
    e.setDefaults();
    e.fromName = "orphan";
    std::ostringstream body(std::ios::binary);
    e.writeTo(body);
    loadBytes(CURRENT_MAGIC_BYTES + "S\n\n" + tagByte(TAG_COPY_EXCEPTION) + body.str());
    EXPECT_EQ(CopyJobList.first, CopyJobList.end);
    // With no Copy job to take it, the exception stays with the end entry.
    EXPECT_EQ(CopyJobList.end->exceptionFirst->fromName, "orphan");
    save("out.cfg");
    // The save writes none of the end entry's exceptions, so the orphan is gone from the file.
    EXPECT_EQ(readFileBytes(dir.file("out.cfg")),
              CURRENT_MAGIC_BYTES + "S\n\n" + tagByte(TAG_LOG_FILE) + ".\\tulm2.log\n");
}

// Loading never crashes, whatever the bytes: every cut of a full file and
// random bytes behind either magic. What a save would write of each loaded
// configuration is made (in memory: the file replacement is the same for any
// bytes and tested on its own) and loads back into the same configuration.
TEST_F(ConfigStorage, AnyBytesLoadWithoutHarm) {
    fillEveryRecordType();
    save("full.cfg");
    const std::string full = readFileBytes(dir.file("full.cfg"));
    // configurationBytes builds the saved bytes in memory; loading them and building again must
    // give the same bytes.
    auto savedBytesLoadBack = [this] {
        std::string saved = configurationBytes();
        return loadBytes(saved) && configurationBytes() == saved;
    };
    // Every prefix of the full file, from empty to whole.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        loadBytes(full.substr(0, length));
        EXPECT_TRUE(savedBytesLoadBack()) << "cut at " << length;
    }
    // A fixed seed makes the rounds repeatable.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        // Odd rounds use the current magic, even rounds the older one.
        std::string bytes = round % 2 ? CURRENT_MAGIC_BYTES : OLD_MAGIC_BYTES;
        std::size_t length = random() % 400;
        for (std::size_t i = 0; i < length; ++i) {
            // Mostly tags and line feeds, so that records are entered.
            unsigned value = random() % 4 ? random() % 24 : random() % 256;
            bytes += static_cast<char>(value);
        }
        loadBytes(bytes);
        EXPECT_TRUE(savedBytesLoadBack()) << "random round " << round;
    }
    for (std::size_t at = 0; at < full.size(); ++at) {
        std::string damaged = full;
        // XOR with 0x5A damages one byte at a time; these loads are only required to finish.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        loadBytes(damaged);
    }
    // At least the cuts shorter than the magic, the empty file among them, are reported as not
    // valid.
    EXPECT_GT(notices.events.size(), 0u);
}

TEST_F(ConfigStorage, NoticeTexts) {
    // The exact notice texts, each starting with the file name.
    EXPECT_EQ(notValidFileText("a.cfg"), "a.cfg is not a valid Corvander/2 configuration file!");
    EXPECT_EQ(oldFileConvertedText("a.cfg"),
              "a.cfg is an old (v0.8x) Corvander/2 configuration file! It'l be converted during "
              "load. Save it after loading!");
}

}  // namespace
