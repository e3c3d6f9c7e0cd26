// What the five job pages share, run over every page: the job combo and its
// end entry, Insert, Copy, Delete and Save, the fill flags shared by several
// configuration windows, and commands that find their job by the combo's line.
#include "job_page_fixture.h"

namespace {

// Each TEST_P below runs once per PageCase from jobPageCases(). c() is that case: it holds the
// page's control ids and helpers that add and read jobs of the page's type.
class SharedJobPageTest : public JobPageTest, public testing::WithParamInterface<PageCase> {
protected:
    const PageCase& c() const { return GetParam(); }
};

// Names each instance after its page's case name, so a failure shows which page it came from.
std::string caseName(const testing::TestParamInfo<PageCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryJobPage, SharedJobPageTest, testing::ValuesIn(jobPageCases()), caseName);

}  // namespace

// With no jobs, the combo holds only NEW_ENTRY and selects it. Copy and Delete are disabled and
// Insert stays enabled. The defaults shown are an empty Comment, "*" for the name and both
// addresses, and priority 1 within the range 1 to 9.
TEST_P(SharedJobPageTest, ATypeWithoutJobsShowsTheNewEntryWithItsDefaults) {
    openOn(c());
    EXPECT_EQ(lines(jobCombo()), std::vector<IString>{NEW_ENTRY});
    EXPECT_EQ(jobCombo().selection(), 0);
    EXPECT_FALSE(control<IPushButton>(c().copy).isEnabled());
    EXPECT_FALSE(control<IPushButton>(c().remove).isEnabled());
    EXPECT_TRUE(control<IPushButton>(c().insert).isEnabled());
    EXPECT_EQ(entry(c().comment).text(), "");
    EXPECT_EQ(entry(c().fromName).text(), "*");
    EXPECT_EQ(entry(c().fromAddress).text(), "*");
    EXPECT_EQ(entry(c().toAddress).text(), "*");
    EXPECT_EQ(control<ISpinButton>(c().priority).value(), 1);
    EXPECT_EQ(control<ISpinButton>(c().priority).range().lowerBound(), 1);
    EXPECT_EQ(control<ISpinButton>(c().priority).range().upperBound(), 9);
    // The empty Source and Destination of the end entry show no line.
    IComboBox& source = control<IComboBox>(c().source);
    // Source lists the area tags followed by the bracketed group line "[Conferences]".
    std::vector<IString> expectedSources = AREA_TAGS;
    expectedSources.push_back("[Conferences]");
    EXPECT_EQ(lines(source), expectedSources);
    EXPECT_EQ(source.selection(), IComboBox::notFound);
    EXPECT_EQ(source.text(), "");
    // destinationComboOf gives 0 for a page without a Destination combo, so this check runs only
    // on the pages that have one.
    if (destinationComboOf(c()) != 0) {
        EXPECT_EQ(control<IComboBox>(destinationComboOf(c())).selection(), IComboBox::notFound);
    }
}

TEST_P(SharedJobPageTest, SaveOnTheNewEntryMakesItTheLastJob) {
    c().addJob("first", "*", 0);
    openOn(c());
    choose(1);
    typeInto(&entry(c().comment), "Sorted by hand");
    ConfigModified = 0;
    setSelectorFlags();
    press(c().save);
    EXPECT_TRUE(selectorsCleared(true));
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"first", "Sorted by hand", NEW_ENTRY}));
    EXPECT_EQ(jobCombo().selection(), 1);
    EXPECT_EQ(jobCombo().text(), "Sorted by hand");
    EXPECT_TRUE(control<IPushButton>(c().copy).isEnabled());
    EXPECT_TRUE(control<IPushButton>(c().remove).isEnabled());
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_TRUE(jobCombo().hasFocus());

    saveAndLoad();
    const std::vector<JobView> jobs = c().jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].comment, "Sorted by hand");
    EXPECT_EQ(jobs[1].source, "");  // no area that the sysop did not choose
    EXPECT_EQ(jobs[1].fromName, "*");
    EXPECT_EQ(jobs[1].priority, 1);
}

TEST_P(SharedJobPageTest, InsertBeforeTheFirstJobAndOnTheNewEntryLine) {
    c().addJob("one", "*", 0);
    c().addJob("two", "*", 0);
    openOn(c());
    ConfigModified = 0;
    choose(0);
    setSelectorFlags();
    press(c().insert);
    EXPECT_TRUE(selectorsCleared(true));
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{INSERTED_ENTRY, "one", "two", NEW_ENTRY}));
    EXPECT_EQ(jobCombo().selection(), 0);
    EXPECT_EQ(c().currentLine(), 0);
    EXPECT_EQ(entry(c().comment).text(), INSERTED_ENTRY);
    EXPECT_TRUE(entry(c().comment).hasFocus());

    choose(3);
    press(c().insert);
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{INSERTED_ENTRY, "one", "two", INSERTED_ENTRY, NEW_ENTRY}));
    EXPECT_EQ(jobCombo().selection(), 3);
    EXPECT_EQ(c().currentLine(), 3);
    EXPECT_TRUE(control<IPushButton>(c().remove).isEnabled());

    // Insert alone leaves nothing unsaved: closing the program asks nothing.
    EXPECT_EQ(ConfigModified, 0);
    saveAndLoad();
    EXPECT_EQ(comments(), (std::vector<IString>{INSERTED_ENTRY, "one", "two", INSERTED_ENTRY}));
    EXPECT_EQ(c().jobs()[3].fromName, "*");
    // ModalScript records any modal window that appears. An empty seen() after the close means no
    // question was asked.
    ModalScript script;
    closeFromSystemMenu(mainWindow);
    processEvents();
    EXPECT_TRUE(script.seen().empty());
}

TEST_P(SharedJobPageTest, CopyOfAJobWithTwoExceptionsGetsTwoOfItsOwn) {
    c().addJob("with exceptions", "Joe", 2);
    c().addJob("other", "*", 0);
    openOn(c());
    choose(0);
    ConfigModified = 0;
    setSelectorFlags();
    press(c().copy);
    EXPECT_TRUE(selectorsCleared(true));
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"with exceptions", "with exceptions", "other", NEW_ENTRY}));
    EXPECT_EQ(jobCombo().selection(), 0);
    EXPECT_EQ(c().currentLine(), 0);
    EXPECT_EQ(entry(c().fromName).text(), "Joe");
    EXPECT_EQ(ConfigModified, 0);
    std::vector<JobView> jobs = c().jobs();
    ASSERT_EQ(jobs.size(), 3u);
    ASSERT_EQ(jobs[0].exceptions.size(), 2u);
    ASSERT_EQ(jobs[1].exceptions.size(), 2u);
    EXPECT_NE(jobs[0].exceptions[0], jobs[1].exceptions[0]);
    EXPECT_NE(jobs[0].exceptions[1], jobs[1].exceptions[1]);

    saveAndLoad();
    jobs = c().jobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].exceptions.size(), 2u);
    EXPECT_EQ(jobs[1].exceptions.size(), 2u);
    EXPECT_EQ(jobs[0].fromName, "Joe");
    EXPECT_EQ(jobs[2].exceptions.size(), 0u);
}

TEST_P(SharedJobPageTest, DeleteOfTheFirstAndOfTheLastJob) {
    c().addJob("one", "*", 1);
    c().addJob("two", "Joe", 0);
    c().addJob("three", "*", 2);
    openOn(c());
    choose(0);
    setSelectorFlags();
    press(c().remove);
    EXPECT_TRUE(selectorsCleared(true));
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"two", "three", NEW_ENTRY}));
    EXPECT_EQ(jobCombo().selection(), 0);
    EXPECT_EQ(entry(c().fromName).text(), "Joe");
    EXPECT_TRUE(jobCombo().hasFocus());

    choose(1);
    press(c().remove);
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"two", NEW_ENTRY}));
    EXPECT_EQ(jobCombo().selection(), 1);
    EXPECT_FALSE(control<IPushButton>(c().copy).isEnabled());
    EXPECT_FALSE(control<IPushButton>(c().remove).isEnabled());
    EXPECT_EQ(ConfigModified, 0);

    saveAndLoad();
    EXPECT_EQ(comments(), std::vector<IString>{"two"});
}

TEST_P(SharedJobPageTest, TwoJobsWithTheSameCommentAreFoundByTheirLine) {
    c().addJob("Same", "Joe", 0);
    c().addJob("Same", "Ann", 0);
    openOn(c());
    choose(1);
    EXPECT_EQ(entry(c().fromName).text(), "Ann");
    retype(c().fromName, "Bea");
    setSelectorFlags();
    press(c().save);
    EXPECT_TRUE(selectorsCleared(false));  // a job that is not the end entry
    choose(0);
    EXPECT_EQ(entry(c().fromName).text(), "Joe");

    saveAndLoad();
    const std::vector<JobView> jobs = c().jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].fromName, "Joe");
    EXPECT_EQ(jobs[1].fromName, "Bea");
}

// Save rewrites the addresses into their stored form. "2:240/5" shows as "2:240/5.0" with point 0.
// "*" stays "*" and is stored with zone -1.
TEST_P(SharedJobPageTest, AddressesShowTheirStoredFormAfterSave) {
    c().addJob("addresses", "*", 0);
    openOn(c());
    retype(c().fromAddress, "2:240/5");
    retype(c().toAddress, "*");
    press(c().save);
    EXPECT_EQ(entry(c().fromAddress).text(), "2:240/5.0");
    EXPECT_EQ(entry(c().toAddress).text(), "*");

    saveAndLoad();
    const JobView job = c().jobs()[0];
    EXPECT_EQ(addressText(job.fromAddress), "2:240/5.0");
    EXPECT_EQ(job.fromAddress.point, 0);
    EXPECT_EQ(job.toAddress.zone, -1);
    EXPECT_EQ(addressText(job.toAddress), "*");
}

// Choosing the group line stores the bracketed name as the job's source, and the line survives
// turning away from the page and back.
TEST_P(SharedJobPageTest, ASourceThatIsAGroupShowsItsBracketedLine) {
    openOn(c());
    IComboBox& source = control<IComboBox>(c().source);
    source.select(source.locateText("[Conferences]"));
    typeInto(&entry(c().comment), "group job");
    press(c().save);
    EXPECT_EQ(source.text(), "[Conferences]");
    turnAwayAndBack();
    EXPECT_EQ(source.text(), "[Conferences]");

    // The group goes, as the Area Groups page deletes it: the job still shows,
    // and saves again, the source it holds, on a line of its own.
    AreaGroup* group = AreaGroupList.first;
    // removeCurrent removes the list's current record, so current is set to the first group before
    // the call. SourceCombosFilled is zeroed before the turn back, so the lines checked are the
    // ones shown after the group is gone.
    AreaGroupList.current = group;
    removeCurrent(AreaGroupList);
    SourceCombosFilled = 0;
    turnAwayAndBack();
    std::vector<IString> shown = AREA_TAGS;
    shown.push_back("[Conferences]");
    EXPECT_EQ(lines(source), shown);
    EXPECT_EQ(source.text(), "[Conferences]");
    press(c().save);
    EXPECT_EQ(source.text(), "[Conferences]");

    // A job without a stored source beside it: the own line goes again.
    choose(1);
    EXPECT_EQ(lines(source), AREA_TAGS);
    EXPECT_EQ(source.selection(), IComboBox::notFound);

    saveAndLoad();
    EXPECT_EQ(c().jobs()[0].source, "[Conferences]");
}

// Another window inserts a job before the one this window shows, with a
// Comment typed: the lines follow, the shown job keeps its line and the
// typed Comment, and Save stores it into that job.
TEST_P(SharedJobPageTest, AnotherWindowsInsertKeepsTheShownJobAndWhatWasTyped) {
    // The first window's combo, page and notebook are kept before openOn opens a second window on
    // the same page. Reassigning page and notebook afterwards points the helpers back at the first
    // window. The insert moves the first window's selection from 0 to 1, so it still shows "one"
    // along with the typed " changed".
    c().addJob("one", "*", 0);
    openOn(c());
    IComboBox& first = jobCombo();
    JobPage* firstPage = page;
    ConfigNotebook* firstNotebook = notebook;
    typeInto(&entry(c().comment), " changed");

    openOn(c());
    press(c().insert);
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{INSERTED_ENTRY, "one", NEW_ENTRY}));

    page = firstPage;
    notebook = firstNotebook;
    EXPECT_EQ(lines(first), (std::vector<IString>{INSERTED_ENTRY, "one", NEW_ENTRY}));
    EXPECT_EQ(first.selection(), 1);
    EXPECT_EQ(entry(c().comment).text(), "one changed");
    EXPECT_TRUE(control<IPushButton>(c().remove).isEnabled());
    ConfigModified = 0;
    press(c().save);
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(comments(), (std::vector<IString>{INSERTED_ENTRY, "one changed"}));
    saveAndLoad();
    EXPECT_EQ(comments(), (std::vector<IString>{INSERTED_ENTRY, "one changed"}));
}

// New, as loading does, replaces every record: a page whose lines stand for
// records that are gone only refreshes itself on a command.
TEST_P(SharedJobPageTest, APageWhoseLinesNoLongerStandForTheListOnlyRefreshes) {
    // The typed " changed" is dropped. Save stores nothing into the new "two" job, and the combo
    // redraws from the current list.
    c().addJob("one", "*", 0);
    openOn(c());
    clearConfiguration();
    c().addJob("two", "*", 0);
    ConfigModified = 0;
    typeInto(&entry(c().comment), " changed");
    press(c().save);
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"two", NEW_ENTRY}));
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(comments(), (std::vector<IString>{"two"}));
}

// The shared flags set by one window's page do not keep another window's page
// of the same type from showing the configuration's lists.
TEST_P(SharedJobPageTest, EveryWindowsPageShowsTheListsWhoeverSetTheFlags) {
    c().addJob("one", "Joe", 0);
    c().addJob("two", "Ann", 0);
    IFrameWindow* firstFrame = openConfigurationWindow();
    openOn(c());
    press(c().insert);  // the flags are set again by this window's page
    frame = firstFrame;
    notebook = dynamic_cast<ConfigNotebook*>(frame->client());
    {
        ModalScript script;
        turnTo(c());
        EXPECT_TRUE(script.seen().empty());
    }
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"one", INSERTED_ENTRY, "two", NEW_ENTRY}));
    std::vector<IString> sources = AREA_TAGS;
    sources.push_back("[Conferences]");
    EXPECT_EQ(lines(control<IComboBox>(c().source)), sources);
    if (destinationComboOf(c()) != 0) {
        EXPECT_EQ(lines(control<IComboBox>(destinationComboOf(c()))), AREA_TAGS);
    }

    choose(2);
    EXPECT_EQ(entry(c().fromName).text(), "Ann");
    chooseLine(c().source, "OS2.PROG");
    ConfigModified = 0;
    press(c().save);
    EXPECT_EQ(ConfigModified, 1);
    saveAndLoad();
    const std::vector<JobView> jobs = c().jobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[2].fromName, "Ann");
    EXPECT_EQ(jobs[2].source, "OS2.PROG");
    EXPECT_EQ(jobs[1].source, "");
}

TEST_P(SharedJobPageTest, CommandsActOnTheSelectedLineAfterFileSave) {
    c().addJob("one", "*", 0);
    c().addJob("two", "*", 0);
    openOn(c());
    choose(1);
    {
        ModalScript script;
        script.chooseFile(dir.file("file-save.cfg"));
        sendCommand(5003);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(c().currentLine(), 2);  // saving leaves the end entry current

    retype(c().comment, "two renamed");
    press(c().save);
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"one", "two renamed", NEW_ENTRY}));
    EXPECT_EQ(c().currentLine(), 1);

    sendCommand(5003);
    press(c().remove);
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"one", NEW_ENTRY}));
    saveAndLoad();
    EXPECT_EQ(comments(), std::vector<IString>{"one"});
}

TEST_P(SharedJobPageTest, AfterConfigurationOpenAndNewTheCommandsFollowTheList) {
    // Opening another configuration window clears the flags, but Save and Copy must still reach
    // the shown job. The reload must keep both copies of its renamed comment.
    c().addJob("one", "*", 0);
    openOn(c());

    // Configuration Open clears the flags but changes no job: the lines still
    // stand for their jobs and the commands act.
    openConfigurationWindow();
    ConfigModified = 0;
    retype(c().comment, "typed in the first window");
    press(c().save);
    EXPECT_EQ(entry(c().comment).text(), "typed in the first window");
    EXPECT_EQ(ConfigModified, 1);
    press(c().copy);
    EXPECT_EQ(lines(jobCombo()),
              (std::vector<IString>{"typed in the first window", "typed in the first window", NEW_ENTRY}));
    saveAndLoad();
    EXPECT_EQ(comments(), (std::vector<IString>{"typed in the first window", "typed in the first window"}));
    ConfigNotebook::refreshTopPages();

    // New empties the list and refreshes the page: Save makes one job.
    sendCommand(5001);
    // After the list is emptied, the first Save on the end entry must produce exactly one job.
    EXPECT_EQ(lines(jobCombo()), std::vector<IString>{NEW_ENTRY});
    typeInto(&entry(c().comment), "after New");
    press(c().save);
    EXPECT_EQ(lines(jobCombo()), (std::vector<IString>{"after New", NEW_ENTRY}));
    saveAndLoad();
    EXPECT_EQ(comments(), std::vector<IString>{"after New"});
}

// A 400-character comment and a 306-character name must round-trip unchanged through Save and
// saveAndLoad. The combo line must also show the whole comment, so no field cuts these lengths.
TEST_P(SharedJobPageTest, LongTextsAreStoredWhole) {
    openOn(c());
    const std::string comment(400, 'c');
    const std::string name = std::string(300, 'n') + " Smith";
    typeInto(&entry(c().comment), comment);
    retype(c().fromName, name);
    press(c().save);
    EXPECT_EQ(jobCombo().itemText(0), comment.c_str());
    saveAndLoad();
    const std::vector<JobView> jobs = c().jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].comment, comment.c_str());
    EXPECT_EQ(jobs[0].fromName, name.c_str());
}
