// What the sysop did not touch stays as stored: a page's Save writes only the
// fields the sysop changed there, the visible page of every other window
// follows what a window saves, and a value that no control can show (a
// priority outside 1..9, a file name that is no UTF-8, a line with a carriage
// return inside) is kept as it is stored. Each case saves the file with File
// Save and compares it byte for byte with the file that the intended changes
// alone make of the configuration as it was before.
#include <functional>

#include "area_groups_page.h"
#include "job_page_fixture.h"
#include "list_box.h"
#include "multi_line_edit.h"
#include "page_fixture.h"
#include "spin_button.h"

namespace {

constexpr unsigned long CMD_SAVE = 5003;
constexpr unsigned long TEXT_ENTRY = 1039;
constexpr unsigned long TEXT_ON_TOP = 1059;
constexpr unsigned long TEXT_SAVE = 1079;
constexpr unsigned long GROUP_COMBO = 4114;
constexpr unsigned long AVAILABLE_LIST = 4115;
constexpr unsigned long SELECTED_LIST = 4108;
constexpr unsigned long ADD_BUTTON = 4106;
constexpr unsigned long ECHOS_WITHOUT = 4118;
constexpr unsigned long GROUP_SAVE = 4111;
constexpr unsigned long LOG_FILE_ENTRY = 3104;
constexpr unsigned long SQUISH_CFG_PATH_ENTRY = 3103;
constexpr unsigned long COPY_TO_FILE = 8117;
constexpr unsigned long FILE_NAME_ENTRY = 8118;
constexpr unsigned long COPY_DESTINATION = 8116;
constexpr unsigned long MOVE_SUBJECT = 5114;

// A file name whose byte 0x9A (a "Ü" in code page 437) is no UTF-8.
const IString REPORT_FILE(
    "C:\\REP\\\x9A"
    "BER.TXT");

// Appends a job with `comment` to its list and makes it the list's current job, which a page shows first.
template <class Job>
Job& currentJob(const IString& comment) {
    Job& job = addJob<Job>(comment);
    JobType<Job>::list().current = &job;
    return job;
}

class StoredFieldsTest : public JobPageTest {
protected:
    void SetUp() override {
        JobPageTest::SetUp();
        SquishCfgPath = (dir.path().string() + "\\").c_str();
    }

    // Opens a configuration window turned to page `index`, and makes it the window the helpers act on.
    IFrameWindow* openWindowOn(int index) {
        IFrameWindow* window = openConfigurationWindow();
        EXPECT_NE(window, nullptr);
        useWindow(window, index);
        return window;
    }

    void useWindow(IFrameWindow* window, int index) {
        frame = window;
        notebook = dynamic_cast<ConfigNotebook*>(window->client());
        if (notebook->topPage() != notebook->pageHandle(index)) notebook->turnToPage(notebook->pageHandle(index));
        page = findWindowAs<JobPage>(frame, pageWindowIds[index]);
        for (const PageCase& c : jobPageCases())
            if (c.index == index) pageCaseInUse = c;
    }

    template <class Control>
    Control& on(unsigned long id) {
        Control* window = findWindowAs<Control>(frame, id);
        EXPECT_NE(window, nullptr) << id;
        return *window;
    }

    // File Save of the configuration; the file's bytes.
    std::string savedFile() {
        mainWindow->fileName = dir.file("saved.cfg").c_str();
        EXPECT_TRUE(sendCommand(CMD_SAVE));
        return readFileBytes(dir.file("saved.cfg"));
    }

    // The bytes that the configuration of `before` holds with `change` made to its records.
    std::string changed(const std::string& before, const std::function<void()>& change) {
        writeFileBytes(dir.file("before.cfg"), before);
        QuietNotices notices;
        EXPECT_TRUE(loadConfiguration(dir.file("before.cfg").c_str(), notices));
        change();
        return configurationBytes();
    }

    static constexpr unsigned long pageWindowIds[ConfigNotebook::PAGE_COUNT] = {
        1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014};
};

}  // namespace

// Window A saves a Subject; window B, which showed the job before, follows it
// and saves only the Priority that its sysop changed.
TEST_F(StoredFieldsTest, ASaveInAnotherWindowKeepsTheFieldsThatThisWindowSaved) {
    MoveJob& job = currentJob<MoveJob>("one");
    job.source = "NETMAIL";
    job.destination = "PERSONAL";
    const std::string before = configurationBytesNow();
    IFrameWindow* a = openWindowOn(2);
    IFrameWindow* b = openWindowOn(2);
    EXPECT_EQ(on<IEntryField>(MOVE_SUBJECT).text(), "*");

    useWindow(a, 2);
    retype(MOVE_SUBJECT, "SET IN A");
    press(5128);
    useWindow(b, 2);
    EXPECT_EQ(on<IEntryField>(MOVE_SUBJECT).text(), "SET IN A");
    EXPECT_TRUE(saveScreenshot(b, "fields_move_page_b_follows_a.png"));
    spinBy(&on<ISpinButton>(5103), 6);
    press(5128);
    useWindow(a, 2);
    EXPECT_EQ(on<ISpinButton>(5103).value(), 7);
    EXPECT_EQ(on<IEntryField>(MOVE_SUBJECT).text(), "SET IN A");

    const std::string saved = savedFile();
    EXPECT_EQ(saved, changed(before, [] {
                  MoveJobList.first->subject = "SET IN A";
                  MoveJobList.first->priority = 7;
              }));
}

// A pending edit in window B survives A's Save of the same job, and A's
// saved field shows in B beside it.
TEST_F(StoredFieldsTest, APendingEditStaysWhileTheOtherFieldsFollow) {
    currentJob<MoveJob>("one");
    const std::string before = configurationBytesNow();
    IFrameWindow* a = openWindowOn(2);
    IFrameWindow* b = openWindowOn(2);
    typeInto(&on<IWindow>(5105), "B");  // From name "*B", not saved yet

    useWindow(a, 2);
    retype(MOVE_SUBJECT, "from A");
    retype(5105, "Ann");
    press(5128);
    useWindow(b, 2);
    EXPECT_EQ(on<IEntryField>(5105).text(), "*B");
    EXPECT_EQ(on<IEntryField>(MOVE_SUBJECT).text(), "from A");
    press(5128);

    const std::string saved = savedFile();
    EXPECT_EQ(saved, changed(before, [] {
                  MoveJobList.first->subject = "from A";
                  MoveJobList.first->fromName = "*B";
              }));
}

// The Forward text page: A saves a new text, B changes only "on top".
TEST_F(StoredFieldsTest, TheTextPageSavesOnlyThePositionThatItsSysopChose) {
    ForwardJob& job = currentJob<ForwardJob>("forward");
    job.appendText = "old text";
    job.textOnTop = 0;
    const std::string before = configurationBytesNow();
    IFrameWindow* a = openWindowOn(5);
    IFrameWindow* b = openWindowOn(5);

    useWindow(a, 5);
    clearByKeyboard(&on<IWindow>(TEXT_ENTRY));
    typeInto(&on<IWindow>(TEXT_ENTRY), "new text");
    on<IPushButton>(TEXT_SAVE).click();
    useWindow(b, 5);
    EXPECT_EQ(on<IMultiLineEdit>(TEXT_ENTRY).text(), "new text");
    on<IRadioButton>(TEXT_ON_TOP).click();
    EXPECT_TRUE(saveScreenshot(b, "fields_text_page_b_follows_a.png"));
    on<IPushButton>(TEXT_SAVE).click();

    const std::string saved = savedFile();
    EXPECT_EQ(saved, changed(before, [] {
                  ForwardJobList.first->appendText = "new text";
                  ForwardJobList.first->textOnTop = 1;
              }));
}

// The Area Groups page: A adds a member to "Conferences", B changes only its kind.
TEST_F(StoredFieldsTest, TheAreaGroupsPageSavesOnlyTheKindThatItsSysopChose) {
    const std::string before = configurationBytesNow();
    IFrameWindow* a = openWindowOn(1);
    IFrameWindow* b = openWindowOn(1);
    EXPECT_EQ(on<IComboBox>(GROUP_COMBO).text(), "Conferences");

    useWindow(a, 1);
    on<IListBox>(AVAILABLE_LIST).select(2);  // OS2.PROG
    on<IPushButton>(ADD_BUTTON).click();
    on<IPushButton>(GROUP_SAVE).click();
    useWindow(b, 1);
    IListBox& members = on<IListBox>(SELECTED_LIST);
    ASSERT_EQ(members.count(), 2);
    EXPECT_EQ(members.itemText(1), "OS2.PROG");
    on<IRadioButton>(ECHOS_WITHOUT).click();
    EXPECT_TRUE(saveScreenshot(b, "fields_area_groups_page_b_follows_a.png"));
    on<IPushButton>(GROUP_SAVE).click();

    const std::string saved = savedFile();
    EXPECT_EQ(saved, changed(before, [] {
                  appendMember(*AreaGroupList.first)->tag = "OS2.PROG";
                  AreaGroupList.first->kind = GROUP_ECHOS_WITHOUT;
              }));
}

// Priorities 0 and 12 show as they are stored, and a Save of the Comment keeps them.
TEST_F(StoredFieldsTest, APriorityOutsideOneToNineShowsAndStaysAsStored) {
    currentJob<KillJob>("never runs").priority = 0;
    currentJob<KillJob>("runs first").priority = 12;
    const std::string before = configurationBytesNow();
    openWindowOn(12);
    choose(0);
    EXPECT_EQ(on<ISpinButton>(9120).value(), 0);
    EXPECT_TRUE(saveScreenshot(frame, "fields_kill_page_priority_0.png"));
    typeInto(&on<IWindow>(9103), "!");
    press(9128);
    choose(1);
    EXPECT_EQ(on<ISpinButton>(9120).value(), 12);
    EXPECT_TRUE(saveScreenshot(frame, "fields_kill_page_priority_12.png"));
    typeInto(&on<IWindow>(9103), "!");
    press(9128);
    EXPECT_EQ(on<ISpinButton>(9120).value(), 12);

    const std::string saved = savedFile();
    EXPECT_EQ(saved, changed(before, [] {
                  KillJobList.first->comment = "never runs!";
                  KillJobList.first->next->comment = "runs first!";
              }));
}

// The sysop's own step moves a priority outside the range into it: up from 0 is 1, down from 12 is 9.
TEST_F(StoredFieldsTest, SpinningAPriorityOutsideTheRangeMovesItIn) {
    currentJob<KillJob>("never runs").priority = 0;
    currentJob<KillJob>("runs first").priority = 12;
    openWindowOn(12);
    choose(0);
    spinBy(&on<ISpinButton>(9120), 1);
    EXPECT_EQ(on<ISpinButton>(9120).value(), 1);
    press(9128);
    choose(1);
    spinBy(&on<ISpinButton>(9120), -1);
    EXPECT_EQ(on<ISpinButton>(9120).value(), 9);
    press(9128);
    EXPECT_EQ(KillJobList.first->priority, 1);
    EXPECT_EQ(KillJobList.first->next->priority, 9);
}

// A report file name that is no UTF-8 shows its bytes and keeps them, on a
// Save of another field and on an edit of the name itself.
TEST_F(StoredFieldsTest, AFileNameThatIsNoUtf8KeepsItsBytes) {
    CopyJob& job = currentJob<CopyJob>("report");
    job.destinationKind = DESTINATION_FILE;
    job.destination = REPORT_FILE;
    const std::string before = configurationBytesNow();
    openWindowOn(10);
    EXPECT_EQ(on<IEntryField>(FILE_NAME_ENTRY).text(), REPORT_FILE);
    EXPECT_TRUE(saveScreenshot(frame, "fields_copy_page_file_name_not_utf8.png"));
    typeInto(&on<IWindow>(8124), "!");
    press(8128);
    const std::string commentSaved = savedFile();
    typeInto(&on<IWindow>(FILE_NAME_ENTRY), "X");
    press(8128);
    const std::string nameSaved = savedFile();

    EXPECT_EQ(commentSaved, changed(before, [] { CopyJobList.first->comment = "report!"; }));
    EXPECT_EQ(nameSaved, changed(before, [] {
                  CopyJobList.first->comment = "report!";
                  CopyJobList.first->destination = REPORT_FILE + "X";
              }));
}

// The log file name likewise, edited on the System page.
TEST_F(StoredFieldsTest, ALogFileNameThatIsNoUtf8KeepsItsBytesWhenEdited) {
    LogFile =
        "C:\\LOG\\\x9A"
        "BER.LOG";
    openWindowOn(0);
    EXPECT_EQ(on<IEntryField>(LOG_FILE_ENTRY).text(), LogFile);
    EXPECT_TRUE(saveScreenshot(frame, "fields_system_page_log_file_not_utf8.png"));
    typeInto(&on<IWindow>(LOG_FILE_ENTRY), "X");
    EXPECT_EQ(LogFile, IString("C:\\LOG\\\x9A"
                               "BER.LOGX"));
}

// A Subject with a carriage return inside, which a one-line entry cannot
// show, stays whole when another field is saved.
TEST_F(StoredFieldsTest, ALineWithACarriageReturnInsideStaysWhole) {
    MoveJob& job = currentJob<MoveJob>("cr");
    job.subject = "make\rmoney";
    job.toName = "Al\rBo";
    const std::string before = configurationBytesNow();
    openWindowOn(2);
    typeInto(&on<IWindow>(5124), "!");
    press(5128);

    const std::string saved = savedFile();
    EXPECT_EQ(saved, changed(before, [] { MoveJobList.first->comment = "cr!"; }));
}

// The only Copy job writes to a file. Unchecking "Copy to file" shows the
// stored destination in the Destination combo; a Save stores the kind alone,
// and a later Save of another field stores no destination that nobody chose.
TEST_F(StoredFieldsTest, UncheckingCopyToFileStoresTheKindAndNoDestinationNobodyChose) {
    CopyJob& job = currentJob<CopyJob>("report");
    job.destinationKind = DESTINATION_FILE;
    job.destination = "C:\\REP\\X.TXT";
    const std::string before = configurationBytesNow();
    openWindowOn(10);
    on<ICheckBox>(COPY_TO_FILE).click();
    EXPECT_TRUE(on<IComboBox>(COPY_DESTINATION).isEnabled());
    EXPECT_EQ(on<IComboBox>(COPY_DESTINATION).text(), "C:\\REP\\X.TXT");
    EXPECT_TRUE(saveScreenshot(frame, "fields_copy_page_to_file_unchecked.png"));
    press(8128);
    EXPECT_EQ(on<IComboBox>(COPY_DESTINATION).text(), "C:\\REP\\X.TXT");
    typeInto(&on<IWindow>(8124), "!");
    press(8128);
    const std::string saved = savedFile();
    chooseLine(COPY_DESTINATION, "NETMAIL");
    press(8128);
    EXPECT_EQ(CopyJobList.first->destination, "NETMAIL");

    EXPECT_EQ(saved, changed(before, [] {
                  CopyJobList.first->destinationKind = DESTINATION_AREA;
                  CopyJobList.first->comment = "report!";
              }));
}

// A new job's empty Source and Destination show no line, and are stored empty
// unless the sysop chooses one.
TEST_F(StoredFieldsTest, ANewJobShowsAndStoresNoAreaThatNobodyChose) {
    openWindowOn(10);
    EXPECT_EQ(on<IComboBox>(8106).text(), "");
    EXPECT_EQ(on<IComboBox>(COPY_DESTINATION).text(), "");
    EXPECT_EQ(on<IComboBox>(8106).selection(), IComboBox::notFound);
    EXPECT_TRUE(saveScreenshot(frame, "fields_copy_page_new_entry.png"));
    typeInto(&on<IWindow>(8124), "new");
    press(8128);
    ASSERT_NE(CopyJobList.first, CopyJobList.end);
    EXPECT_EQ(CopyJobList.first->source, "");
    EXPECT_EQ(CopyJobList.first->destination, "");
    choose(0);
    EXPECT_EQ(on<IComboBox>(COPY_DESTINATION).text(), "");
}

// Leaving the System page reads squish.cfg and changes no byte of the configuration.
TEST_F(StoredFieldsTest, LeavingTheSystemPageChangesNothingThatIsSaved) {
    SquishCfgPath = dir.path().string().c_str();
    const std::string before = configurationBytesNow();
    openWindowOn(0);
    ConfigModified = 0;
    useWindow(frame, 2);
    EXPECT_EQ(lines(on<IComboBox>(5106)).size(), AREA_TAGS.size() + 1);  // the tags and "[Conferences]"
    EXPECT_EQ(SquishCfgPath, IString(dir.path().string()));
    EXPECT_EQ(ConfigModified, 0);
    useWindow(frame, 0);
    EXPECT_EQ(on<IEntryField>(SQUISH_CFG_PATH_ENTRY).text(), IString(dir.path().string()));
    EXPECT_TRUE(saveScreenshot(frame, "fields_system_page_path_as_typed.png"));
    EXPECT_EQ(savedFile(), before);
}
