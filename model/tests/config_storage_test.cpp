#include "config_bytes.h"
#include "config_model.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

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
    void clearPageFillFlags() override { events.push_back("fill flags"); }

    std::vector<std::string> events;
};

class ConfigStorage : public testing::Test {
protected:
    void SetUp() override { createConfiguration(ConfigProgram::Configurator); }
    void TearDown() override { OldFormatLoad = 0; }

    IString save(const std::string& name) {
        IString file = dir.file(name).c_str();
        saveConfiguration(file, notices);
        return file;
    }
    void load(const std::string& name) { loadConfiguration(dir.file(name).c_str(), notices); }
    void loadBytes(const std::string& bytes) {
        writeFileBytes(dir.file("in.cfg"), bytes);
        load("in.cfg");
    }

    TempDir dir;
    RecordingNotices notices;
};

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
    second->toAddress = parseAddress("2:*");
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
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_TRUE(notices.events.empty());
}

TEST_F(ConfigStorage, SaveLoadSaveGivesIdenticalBytes) {
    fillEveryRecordType();
    ConfigModified = 1;
    save("a.cfg");
    const std::string first = readFileBytes(dir.file("a.cfg"));
    EXPECT_EQ(MoveJobList.current, MoveJobList.end);
    EXPECT_EQ(AreaGroupList.current, AreaGroupList.end);

    createConfiguration(ConfigProgram::Configurator);
    ConfigModified = 1;
    load("a.cfg");
    EXPECT_EQ(notices.events, std::vector<std::string>{"fill flags"});
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(OldFormatLoad, 0);
    EXPECT_EQ(SysopName, "Joe Sysop");
    EXPECT_EQ(LogFile, "d:\\log\\tulm.log");
    EXPECT_EQ(MoveJobList.current, MoveJobList.first->next);  // the last job read
    EXPECT_EQ(MoveJobList.first->exceptionFirst->next->fromSysop, 1);
    EXPECT_EQ(ForwardJobList.first->appendText, "Hello,\rthis was forwarded.\r");
    EXPECT_EQ(AreaGroupList.first->memberFirst->next->tag, "DUPES");

    save("b.cfg");
    EXPECT_EQ(readFileBytes(dir.file("b.cfg")), first);
}

TEST_F(ConfigStorage, SaveReplacesAnEarlierFile) {
    writeFileBytes(dir.file("c.cfg"), std::string(100, 'x'));
    save("c.cfg");
    EXPECT_EQ(readFileBytes(dir.file("c.cfg")), START_VALUES_FILE);
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.cfg.tmp")));
}

TEST_F(ConfigStorage, SaveFailureKeepsTheEarlierFileAndTheModifiedFlag) {
    std::filesystem::create_directory(dir.file("sub"));
    writeFileBytes(dir.file("sub/keep.cfg"), "earlier");
    std::filesystem::permissions(dir.file("sub"), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
    ConfigModified = 1;
    IString file = save("sub/keep.cfg");
    std::filesystem::permissions(dir.file("sub"), std::filesystem::perms::owner_all);
    if (notices.events.empty()) GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_EQ(notices.events, std::vector<std::string>{"failed " + file.str()});
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(readFileBytes(dir.file("sub/keep.cfg")), "earlier");
}

TEST_F(ConfigStorage, SaveIntoMissingDirectoryIsReported) {
    ConfigModified = 1;
    IString file = save("missing/x.cfg");
    EXPECT_EQ(notices.events, std::vector<std::string>{"failed " + file.str()});
    EXPECT_EQ(ConfigModified, 1);
}

TEST_F(ConfigStorage, NoticeTexts) {
    EXPECT_EQ(notValidFileText("a.cfg"), "a.cfg is not a valid Corvander/2 configuration file!");
    EXPECT_EQ(oldFileConvertedText("a.cfg"),
              "a.cfg is an old (v0.8x) Corvander/2 configuration file! It'l be converted during "
              "load. Save it after loading!");
}

} // namespace
