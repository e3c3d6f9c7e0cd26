// The pages of open configuration windows after File Open and New, and pages
// of two windows on the same lists, on the example node: every page shows
// what each record stores, and saving what it shows writes the file that was
// opened byte for byte; a page whose lines no longer stand for their records
// changes nothing.
#include "area_groups_page.h"
#include "example_node.h"
#include "job_page_fixture.h"
#include "list_box.h"
#include "multi_line_edit.h"
#include "page_fixture.h"

using namespace example_node;

namespace {

constexpr unsigned long AVAILABLE_LIST = 4115;
constexpr unsigned long TEXT_SELECTOR = 1029;
constexpr unsigned long TEXT_ENTRY = 1039;
constexpr unsigned long TEXT_SAVE = 1079;
constexpr unsigned long EXCEPTIONS_SELECTOR = 101;
constexpr unsigned long EXCEPTION_INSERT = 118;
constexpr unsigned long CMD_NEW = 5001;
constexpr unsigned long CMD_OPEN = 5002;
constexpr unsigned long CMD_SAVE = 5003;

// What a job shows in its Source and Destination combos: the stored texts
// (a Copy job to a file shows its destination in the Filename entry).
struct AreaFields {
    IString comment;
    IString source;
    IString destination;  // "" when the page has no Destination combo
};

template <class Job>
std::vector<AreaFields> areaFieldsOf() {
    std::vector<AreaFields> fields;
    for (const Job* job : jobsOf<Job>()) {
        IString destination;
        if constexpr (!std::is_same_v<Job, KillJob>) destination = job->destination;
        if constexpr (std::is_same_v<Job, CopyJob>)
            if (job->destinationKind == DESTINATION_FILE) destination = "";
        fields.push_back({job->comment, job->source, destination});
    }
    return fields;
}

std::vector<AreaFields> areaFieldsOf(const PageCase& c) {
    switch (c.type) {
    case MOVE_PAGES: return areaFieldsOf<MoveJob>();
    case FORWARD_PAGES: return areaFieldsOf<ForwardJob>();
    case REJECT_PAGES: return areaFieldsOf<RejectJob>();
    case COPY_PAGES: return areaFieldsOf<CopyJob>();
    default: return areaFieldsOf<KillJob>();
    }
}

class PagesAfterOpenTest : public ExampleNodeFixture<JobPageTest> {
protected:
    void SetUp() override {
        ExampleNodeFixture<JobPageTest>::SetUp();
        // The example node's configuration, naming its squish.cfg by a full path.
        pristine = prepare("tulm2.cfg", node + "\\", [] {});
    }

    // Loads the example configuration, lets `change` change it, names `squishCfgPath`
    // and writes it as `name` in the node; returns the file's bytes.
    template <class Change>
    std::string prepare(const std::string& name, const std::string& squishCfgPath, Change change) {
        QuietNotices notices;
        EXPECT_TRUE(loadConfiguration((node + "/tulm2.cfg").c_str(), notices));
        change();
        SquishCfgPath = squishCfgPath.c_str();
        saveConfiguration((node + "/" + name).c_str(), notices);
        clearConfiguration();
        clearPageFillFlags();
        return readFileBytes(node + "/" + name);
    }

    // File Open of `name` in the node, as the user chooses it in the dialog.
    void open(const std::string& name) {
        ModalScript script;
        script.chooseFile(node + "/" + name);
        sendCommand(CMD_OPEN);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(script.seen().size(), 1u);  // the file dialog, no message
    }

    void useWindow(IFrameWindow* window) {
        frame = window;
        notebook = dynamic_cast<ConfigNotebook*>(frame->client());
    }

    // On every job page, every job shows its stored Source and Destination
    // and is saved as it is shown.
    void showAndSaveEveryJob() {
        for (const PageCase& c : jobPageCases()) {
            turnTo(c);
            const std::vector<AreaFields> stored = areaFieldsOf(c);
            for (long line = 0; line < static_cast<long>(stored.size()); ++line) {
                ModalScript script;
                choose(line);
                EXPECT_EQ(entry(c.comment).text(), stored[line].comment) << c.name << line;
                EXPECT_EQ(control<IComboBox>(c.source).text(), stored[line].source) << c.name << line;
                if (!stored[line].destination.isEmpty()) {
                    EXPECT_EQ(control<IComboBox>(destinationComboOf(c)).text(), stored[line].destination)
                        << c.name << line;
                }
                press(c.save);
                EXPECT_TRUE(script.seen().empty()) << c.name << line;
            }
        }
    }

    std::string pristine;
};

}  // namespace

// Open again while a window shows the Move page, for instance to drop edits:
// every page keeps offering the node's areas and groups.
TEST_F(PagesAfterOpenTest, OpenAgainWhileAWindowIsOpenKeepsEverySourceAndDestination) {
    open("tulm2.cfg");
    useWindow(openConfigurationWindow());
    turnTo(caseOf("Move"));
    open("tulm2.cfg");
    for (int index = 0; index < ConfigNotebook::PAGE_COUNT; ++index) {
        notebook->turnToPage(notebook->pageHandle(index));
        EXPECT_TRUE(saveScreenshot(frame, "after_open_page_" + std::to_string(index) + ".png"));
    }
    turnTo(caseOf("Kill"));
    choose(1);
    EXPECT_EQ(entry(9103).text(), "Clean out bad messages");
    EXPECT_EQ(control<IComboBox>(9106).text(), "BAD_MSGS");
    std::vector<IString> sources = {"NETMAIL", "BAD_MSGS",      "FIDO.SYSOP", "FIDO.CHAT", "OS2.PROG",    "PERSONAL",
                                    "ARCHIVE", "[Conferences]", "[Echos]",    "[Netmail]", "[Everything]"};
    EXPECT_EQ(lines(control<IComboBox>(9106)), sources);

    showAndSaveEveryJob();
    sendCommand(CMD_SAVE);
    EXPECT_TRUE(readFileBytes(node + "/tulm2.cfg") == pristine) << "the saved file differs from the file opened";
}

// Another file with a group of its own: the Source combos offer the new
// file's groups, not the old file's.
TEST_F(PagesAfterOpenTest, OpenOfAnotherFileOffersItsOwnGroups) {
    const std::string other = prepare("other.cfg", node + "\\", [] {
        AreaGroup* group = appendEndEntry(AreaGroupList);
        group->name = "Other";
        appendMember(*group)->tag = "FIDO.CHAT";
        MoveJob& chat = addJob<MoveJob>("Chat to archive");
        chat.source = "[Other]";
        chat.destination = "ARCHIVE";
        AreaGroupList.current = AreaGroupList.first;
        removeCurrent(AreaGroupList);  // no [Conferences] in this file
    });
    open("tulm2.cfg");
    useWindow(openConfigurationWindow());
    turnTo(caseOf("Move"));
    open("other.cfg");
    const std::vector<IString> sources = {"NETMAIL", "BAD_MSGS", "FIDO.SYSOP", "FIDO.CHAT",    "OS2.PROG", "PERSONAL",
                                          "ARCHIVE", "[Echos]",  "[Netmail]",  "[Everything]", "[Other]"};
    EXPECT_EQ(lines(control<IComboBox>(5106)), sources);
    choose(1);
    EXPECT_EQ(control<IComboBox>(5106).text(), "[Other]");

    showAndSaveEveryJob();
    sendCommand(CMD_SAVE);
    EXPECT_TRUE(readFileBytes(node + "/other.cfg") == other) << "the saved file differs from the file opened";
}

// A configuration whose squish.cfg path names no usable file: the stored
// areas are shown as they are stored, no page reports a missing line, and
// saving stores them unchanged.
TEST_F(PagesAfterOpenTest, WithoutUsableSquishCfgEveryStoredAreaIsShownAsStored) {
    const std::string elsewhere = prepare("elsewhere.cfg", node + "/nowhere\\", [] {});
    open("tulm2.cfg");
    useWindow(openConfigurationWindow());
    turnTo(caseOf("Forward"));
    open("elsewhere.cfg");
    EXPECT_EQ(control<IComboBox>(6123).text(), "NETMAIL");
    EXPECT_EQ(lines(control<IComboBox>(6123)), std::vector<IString>{"NETMAIL"});
    turnTo(caseOf("Kill"));
    choose(1);
    EXPECT_EQ(control<IComboBox>(9106).text(), "BAD_MSGS");
    EXPECT_EQ(lines(control<IComboBox>(9106)),
              (std::vector<IString>{"[Conferences]", "[Echos]", "[Netmail]", "[Everything]", "BAD_MSGS"}));

    showAndSaveEveryJob();
    sendCommand(CMD_SAVE);
    EXPECT_TRUE(readFileBytes(node + "/elsewhere.cfg") == elsewhere) << "the saved file differs from the file opened";
}

// New reads the squish.cfg of the path it keeps: a new job offers its areas.
TEST_F(PagesAfterOpenTest, AfterNewTheJobPagesOfferTheAreasOfTheSquishCfgPath) {
    open("tulm2.cfg");
    useWindow(openConfigurationWindow());
    turnTo(caseOf("Reject"));
    sendCommand(CMD_NEW);
    EXPECT_EQ(lines(control<IComboBox>(7123)), (std::vector<IString>{"NETMAIL", "BAD_MSGS", "FIDO.SYSOP", "FIDO.CHAT",
                                                                     "OS2.PROG", "PERSONAL", "ARCHIVE"}));
    EXPECT_EQ(lines(jobCombo()), std::vector<IString>{NEW_ENTRY});
}

// Window A shows the Kill job "Clean out bad messages" with a typed Subject;
// window B deletes that job and inserts one. A follows: the typed Subject
// went with the deleted job and reaches no other.
TEST_F(PagesAfterOpenTest, AJobDeletedElsewhereTakesWhatWasTypedForItAlong) {
    open("tulm2.cfg");
    IFrameWindow* first = openConfigurationWindow();
    IFrameWindow* second = openConfigurationWindow();
    useWindow(first);
    turnTo(caseOf("Kill"));
    choose(1);
    retype(9114, "XYZ");
    JobPage* firstPage = page;

    useWindow(second);
    turnTo(caseOf("Kill"));
    choose(1);
    press(9127);  // Delete
    choose(0);
    press(9126);  // Insert before "Kill spam in the echos"
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{INSERTED_ENTRY, "Kill spam in the echos", NEW_ENTRY}));

    useWindow(first);
    page = firstPage;
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{INSERTED_ENTRY, "Kill spam in the echos", NEW_ENTRY}));
    EXPECT_EQ(jobCombo().selection(), 2);  // the list's current record when the job went: the end entry
    EXPECT_EQ(entry(9114).text(), "*");

    saveAndLoad();
    const std::vector<KillJob*> jobs = jobsOf<KillJob>();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1]->comment, "Kill spam in the echos");
    EXPECT_EQ(jobs[1]->source, "[Echos]");
    EXPECT_EQ(jobs[1]->subject, "make money");
    ASSERT_EQ(exceptionsOf(*jobs[1]).size(), 1u);
    EXPECT_EQ(exceptionsOf(*jobs[1])[0]->fromSysop, 1);
}

// The same on the text page: B deletes the job that A's Reject text page
// shows, with a text typed for it, and saves a new one; the text reaches no job.
TEST_F(PagesAfterOpenTest, ATextTypedForAJobDeletedElsewhereReachesNoOtherJob) {
    open("tulm2.cfg");
    IFrameWindow* first = openConfigurationWindow();
    IFrameWindow* second = openConfigurationWindow();
    useWindow(first);
    notebook->turnToPage(notebook->pageHandle(JobType<RejectJob>::textPage));
    auto* textPage = findWindowAs<RejectTextPage>(first, JobType<RejectJob>::textWindow);
    ASSERT_NE(textPage, nullptr);
    EXPECT_EQ(findWindowAs<IComboBox>(textPage, TEXT_SELECTOR)->text(), "Reject adverts in netmail");
    auto* text = findWindowAs<IMultiLineEdit>(textPage, TEXT_ENTRY);
    typeInto(text, "meant for the adverts");

    useWindow(second);
    turnTo(caseOf("Reject"));
    choose(0);
    press(7127);  // Delete the only Reject job
    EXPECT_FALSE(textPage->isEnabled());
    typeInto(&entry(7136), "New reject");
    press(7128);  // and save a new one in its place

    EXPECT_TRUE(textPage->isEnabled());
    EXPECT_EQ(linesOf(*findWindowAs<IComboBox>(textPage, TEXT_SELECTOR)), std::vector<IString>{"New reject"});
    EXPECT_EQ(text->text(), "");
    findWindowAs<IPushButton>(textPage, TEXT_SAVE)->click();

    saveAndLoad();
    ASSERT_EQ(jobsOf<RejectJob>().size(), 1u);
    EXPECT_EQ(jobsOf<RejectJob>()[0]->comment, "New reject");
    EXPECT_EQ(jobsOf<RejectJob>()[0]->appendText, "");
}

// The exceptions page's job selector: B deletes the job that A shows and
// copies another before the one A then shows; A's Insert adds its exception
// to the job that A shows, not to the copy on its former line.
TEST_F(PagesAfterOpenTest, AnExceptionCommandActsOnTheJobThatThePageShowsAfterAnotherWindowsChanges) {
    open("tulm2.cfg");
    IFrameWindow* first = openConfigurationWindow();
    IFrameWindow* second = openConfigurationWindow();
    useWindow(first);
    notebook->turnToPage(notebook->pageHandle(JobType<KillJob>::exceptionsPage));
    auto* exceptionsPage = findWindowAs<KillExceptionsPage>(first, JobType<KillJob>::exceptionsWindow);
    ASSERT_NE(exceptionsPage, nullptr);
    auto* selector = findWindowAs<IComboBox>(exceptionsPage, EXCEPTIONS_SELECTOR);
    selector->select(1);  // Clean out bad messages

    useWindow(second);
    turnTo(caseOf("Kill"));
    choose(1);
    press(9127);  // Delete "Clean out bad messages"
    EXPECT_EQ(selector->text(), "Kill spam in the echos");
    KillJob* shown = KillJobList.first;
    choose(0);
    press(9117);  // Copy "Kill spam in the echos" before it
    EXPECT_EQ(selector->selection(), 1);

    findWindowAs<IPushButton>(exceptionsPage, EXCEPTION_INSERT)->click();
    EXPECT_EQ(exceptionsOf(*shown).size(), 2u);
    saveAndLoad();
    const std::vector<KillJob*> jobs = jobsOf<KillJob>();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(exceptionsOf(*jobs[0]).size(), 1u);
    EXPECT_EQ(exceptionsOf(*jobs[1]).size(), 2u);
}

// A second window's Area Groups page offers the tags of squish.cfg although
// the first window's page filled its Available list and set the shared flag.
TEST_F(PagesAfterOpenTest, ASecondWindowsAvailableListHoldsTheAreaTags) {
    open("tulm2.cfg");
    IFrameWindow* first = openConfigurationWindow();
    IFrameWindow* second = openConfigurationWindow();
    const std::vector<IString> tags = {"NETMAIL",  "BAD_MSGS", "FIDO.SYSOP", "FIDO.CHAT",
                                       "OS2.PROG", "PERSONAL", "ARCHIVE"};
    for (IFrameWindow* window : {first, second}) {
        useWindow(window);
        notebook->turnToPage(notebook->pageHandle(1));
        auto* available = findWindowAs<IListBox>(window, AVAILABLE_LIST);
        ASSERT_NE(available, nullptr);
        std::vector<IString> shown;
        for (long line = 0; line < available->count(); ++line) shown.push_back(available->itemText(line));
        EXPECT_EQ(shown, tags);
    }
}
