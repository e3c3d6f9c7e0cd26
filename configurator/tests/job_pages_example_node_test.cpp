// The job pages on the example node: its jobs shown on their pages, and a job
// of each type made only on the pages, saved, and run by the real tulmex.
#include "example_node.h"
#include "job_page_fixture.h"
#include "layout_fit.h"
#include "tulmex_runner.h"

using namespace example_node;

namespace {

using ExampleNodeTest = ExampleNodeFixture<JobPageTest>;

}  // namespace

// Loads the example node's tulm2.cfg with quiet notices and sets SquishCfgPath to the node
// directory before any window opens. Each row below then names a page, the job-combo line to
// choose on it, and the Comment and Source that this line must show.
TEST_F(ExampleNodeTest, EachPageShowsAJobOfTheExampleNode) {
    QuietNotices notices;
    loadConfiguration((node + "/tulm2.cfg").c_str(), notices);
    SquishCfgPath = node.c_str();
    struct Shown {
        const char* page;
        long line;
        const char* comment;
        const char* source;
    } shown[] = {
        {"Move", 0, "Personal mail from the echos", "[Conferences]"},
        {"Forward", 0, "Netmail for the coordinator", "[Netmail]"},
        {"Reject", 0, "Reject adverts in netmail", "NETMAIL"},
        {"Copy", 1, "Announcements report", "[Everything]"},
        {"Kill", 0, "Kill spam in the echos", "[Echos]"},
    };
    frame = openConfigurationWindow();
    ASSERT_NE(frame, nullptr);
    // frame and notebook are set on the fixture because the page helpers (turnTo, choose, entry,
    // control) act through them. The shared page tests switch windows by reassigning these
    // members.
    notebook = dynamic_cast<ConfigNotebook*>(frame->client());
    for (const Shown& s : shown) {
        const PageCase c = caseOf(s.page);
        turnTo(c);
        choose(s.line);
        EXPECT_EQ(entry(c.comment).text(), s.comment);
        EXPECT_EQ(control<IComboBox>(c.source).text(), s.source);
        // Each page must pass the layout fit check with its job shown. Its screenshot is saved as
        // job_page_ followed by the page name, for example job_page_Move.png.
        expectFitAndSaveScreenshot(frame->widget(), std::string("job_page_") + s.page + ".png");
    }
}

// Builds one job of each of the five types only through page controls, saves them as pages.cfg in
// the node, runs tulmex on that file, and then reads the node's message bases to see what each job
// did.
TEST_F(ExampleNodeTest, AJobOfEachTypeMadeOnThePagesRunsInTulmex) {
    sendCommand(5001);
    frame = openConfigurationWindow();
    ASSERT_NE(frame, nullptr);
    notebook = dynamic_cast<ConfigNotebook*>(frame->client());
    IEntryField* squishCfgPath = findWindowAs<IEntryField>(frame, 3103);
    // Clearing by keyboard first matters because typeInto appends to what a field holds (the
    // shared page tests get "one changed" by typing " changed"). Without it, the node path would
    // be added after any path already shown.
    clearByKeyboard(squishCfgPath);
    typeInto(squishCfgPath, node);

    // Move the letters to the moderator out of FIDO.SYSOP into PERSONAL.
    turnTo(caseOf("Move"));
    // typeInto is used only on the still-empty Comment fields. retype replaces a field's text, so
    // fields that start with a default are overwritten rather than extended.
    typeInto(&entry(5124), "Moderator letters");
    chooseLine(5106, "FIDO.SYSOP");
    retype(5111, "Moderator");
    chooseLine(5116, "PERSONAL");
    retype(5103, "9");
    press(5128);

    // Copy Anna's letters in OS2.PROG into a report file.
    turnTo(caseOf("Copy"));
    typeInto(&entry(8124), "Anna's letters");
    chooseLine(8106, "OS2.PROG");
    retype(8105, "Anna Schmidt");
    control<ICheckBox>(8117).click();
    typeInto(&entry(8118), "anna.txt");
    retype(8103, "8");
    press(8128);

    // Forward the unreceived netmail for the coordinator to Peter, by crash.
    turnTo(caseOf("Forward"));
    typeInto(&entry(6141), "For the coordinator");
    chooseLine(6106, "NETMAIL");
    retype(6111, "Coordinator");
    chooseLine(6123, "ARCHIVE");
    typeInto(&entry(6129), "Peter Coordinator");
    retype(6132, "2:240/1");
    control<ICheckBox>(6134).click();
    retype(6103, "7");
    press(6128);

    // Reject the adverts in netmail, the notices on hold and not private.
    turnTo(caseOf("Reject"));
    typeInto(&entry(7136), "Adverts");
    chooseLine(7106, "NETMAIL");
    retype(7114, "for sale");
    chooseLine(7123, "NETMAIL");
    control<ICheckBox>(7132).click();
    control<ICheckBox>(7133).click();
    retype(7115, "6");
    press(7128);

    // Kill the money makers in FIDO.CHAT.
    turnTo(caseOf("Kill"));
    typeInto(&entry(9103), "Money");
    chooseLine(9106, "FIDO.CHAT");
    retype(9114, "money");
    retype(9120, "5");
    press(9128);

    {
        ModalScript script;
        script.chooseFile(node + "/pages.cfg");
        sendCommand(5004);
        ASSERT_TRUE(script.finished());
    }
    // tulmex must exit with 0. On failure, the assertion message carries its standard output and
    // error so the cause shows in the test log.
    const RunResult run = runTulmex(node, {"pages.cfg", "-m", "-c", "-f", "-r", "-k", "-a"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    // After the move, FIDO.SYSOP must hold 9 messages and none titled "Rules update". PERSONAL
    // must hold exactly the three listed subjects, in this order.
    const std::vector<std::string> sysop = subjectsOf(messagesOf(area("fidosyso"), AREA_FORMAT_SQUISH));
    EXPECT_EQ(sysop.size(), 9u);
    EXPECT_FALSE(contains(sysop, "Rules update"));
    EXPECT_EQ(subjectsOf(messagesOf(area("personal"), AREA_FORMAT_SQUISH)),
              (std::vector<std::string>{"Off-topic thread", "Rules update", "Question on rules"}));

    EXPECT_EQ(messagesOf(area("os2prog"), AREA_FORMAT_SQUISH).size(), 8u);
    // The report is checked only by subject text: both reply subjects must appear in it, and
    // "Compilers" must not.
    const std::string report = readFileBytes(node + "/anna.txt");
    EXPECT_NE(report.find("Re: Presentation Manager question"), std::string::npos) << report;
    EXPECT_NE(report.find("Re: Semaphores"), std::string::npos);
    EXPECT_EQ(report.find("Compilers"), std::string::npos);

    // The forwarded copies land in ARCHIVE in this order. Each must be addressed to Peter
    // Coordinator, come from "Corvander/2", and have the crash bit set; the ATTR_ values are bit
    // masks tested with &.
    const std::vector<StoredMessage> forwarded = messagesOf(area("archive"), AREA_FORMAT_SQUISH);
    EXPECT_EQ(subjectsOf(forwarded), (std::vector<std::string>{"Routing question", "New node application"}));
    for (const StoredMessage& message : forwarded) {
        EXPECT_EQ(message.to, "Peter Coordinator");
        EXPECT_EQ(message.from, "Corvander/2");
        EXPECT_NE(message.attributes & ATTR_CRASH, 0u);
    }

    int notices = 0;
    // Netmail is read in the MSG format, unlike the Squish areas. One pass checks three things: no
    // remaining subject contains "for sale", the two forwarded originals carry the received bit,
    // and rejection notices are counted.
    for (const StoredMessage& message : messagesOf(area("netmail"), AREA_FORMAT_MSG)) {
        EXPECT_EQ(message.subject.find("for sale"), std::string::npos) << message.subject;
        if (message.subject == "Routing question" || message.subject == "New node application") {
            EXPECT_NE(message.attributes & ATTR_RECEIVED, 0u) << message.subject;
        }
        if (message.subject != "Message rejected to you") continue;
        ++notices;
        EXPECT_TRUE(message.to == "Quick Cash" || message.to == "Old Friend") << message.to;
        EXPECT_NE(message.attributes & ATTR_HOLD, 0u);
        EXPECT_EQ(message.attributes & ATTR_PRIVATE, 0u);
    }
    // Three notices that go to only two recipients means one of them gets two.
    EXPECT_EQ(notices, 3);

    const std::vector<std::string> chat = subjectsOf(messagesOf(area("fidochat"), AREA_FORMAT_SQUISH));
    EXPECT_EQ(chat.size(), 7u);
    // "oney" matches both "Money" and "money", so one search rejects either capitalisation of the
    // kill pattern in the seven remaining subjects.
    for (const std::string& subject : chat) EXPECT_EQ(subject.find("oney"), std::string::npos) << subject;
}
