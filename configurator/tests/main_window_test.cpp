// The main window of tulm2 on real widgets: start-up, menu and keys, the file
// commands with their dialogs and questions, configuration windows.
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "application.h"
#include "dialog_units.h"
#include "exception.h"
#include "desktop.h"
#include "layout_fit.h"
#include "program_fixture.h"
#include "system_page.h"

namespace {

// The exact question that New and closing the main window ask when ConfigModified is set; the
// tests compare the message box text with it character for character.
const char* const UNSAVED_QUESTION = "You have not saved your current configuration!\nSave it now?";

// Appends a Move job at the end of its list and sets only its comment, so every other field keeps
// what appendEndEntry gives a new entry.
void addMoveJob(const char* comment) { appendEndEntry(MoveJobList)->comment = comment; }

// Walks the next pointers from first up to the list's end entry; an empty list gives 0 because
// first already equals end.
int moveJobCount() {
    int count = 0;
    for (MoveJob* job = MoveJobList.first; job != MoveJobList.end; job = job->next) ++count;
    return count;
}

// Writes the current configuration to `path` and empties the model again.
void writeConfigurationFile(const std::string& path) {
    // Saves through the model functions directly, not through a File command, so no file dialog
    // appears and no ModalScript is needed.
    QuietNotices notices;
    saveConfiguration(path.c_str(), notices);
    // Emptying the model afterwards lets a test put other values into memory and then check that
    // Open replaces them with the file's.
    clearConfiguration();
}

// Marks every list a page offers as already filled, so pageFillFlagsCleared can show that a
// command reset them. SourceCombosFilled is set to 0x1F, its five low bits, while the other flags
// are set to 1.
void setAllPageFillFlags() {
    GroupComboFilled = 1;
    for (int type = 0; type < JOB_PAGE_TYPES; ++type)
        JobComboFilled[type] = DestinationComboFilled[type] = TextSelectorFilled[type] =
            ExceptionsSelectorFilled[type] = 1;
    AvailableListFilled = 1;
    SourceCombosFilled = 0x1F;
}

// Every list that a page offers is rebuilt at its next refresh.
bool pageFillFlagsCleared() {
    // The result is true only if all three single flags and all four per-type arrays are zero for
    // every job page type.
    bool cleared = GroupComboFilled == 0 && AvailableListFilled == 0 && SourceCombosFilled == 0;
    // Each pass ANDs into cleared, so one nonzero entry for any type keeps the result false.
    for (int type = 0; type < JOB_PAGE_TYPES; ++type)
        cleared = cleared && JobComboFilled[type] == 0 && DestinationComboFilled[type] == 0 &&
                  ExceptionsSelectorFilled[type] == 0 && TextSelectorFilled[type] == 0;
    return cleared;
}

using Seen = ModalScript::Seen;

// A handler that fails the way a class-library call can.
class FailingHandler : public ICommandHandler {
protected:
    // Throws on every command the handler receives; the exception box test hooks it to a page to
    // see how the exception is shown and that the window stays open.
    bool command(ICommandEvent&) override { throw IAccessError("The page cannot do that now."); }
};

}  // namespace

// Only processEvents runs before the checks, so this is the state right after start-up: no file
// name, ConfigModified 0 and an empty Move list whose first entry is its end.
TEST_F(ProgramTest, FreshStartShowsTitleMenuIconAndEmptyModel) {
    processEvents();
    EXPECT_EQ(mainWindow->titleText(), "Corvander/2");
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_TRUE(hasIcon(mainWindow));
    EXPECT_EQ(SysopName, "SYSOP");
    EXPECT_EQ(mainWindow->fileName, "");
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(MoveJobList.first, MoveJobList.end);

    // menuOf reports the "-" entries in the item lists as well, so their positions are part of
    // what is compared.
    const std::vector<MenuView> menu = menuOf(mainWindow);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].text, "&File");
    EXPECT_EQ(menu[0].items, (std::vector<IString>{"&New", "-", "&Open...\tF3", "-", "&Save\tF2", "Save &as...", "-",
                                                   "&Do it...\tF5"}));
    EXPECT_EQ(menu[1].text, "&Configuration");
    EXPECT_EQ(menu[1].items, (std::vector<IString>{"&Open...\tF4"}));
    EXPECT_EQ(menu[2].text, "&Help");
    EXPECT_EQ(menu[2].items, (std::vector<IString>{"&Help", "-", "&About..."}));

    IWindow* client = mainWindow->client();
    ASSERT_NE(client, nullptr);
    // The client window must carry id 1016, and the frame's background must be pure white.
    EXPECT_EQ(client->id(), 1016u);
    EXPECT_TRUE(backgroundColorOf(mainWindow) == IColor(255, 255, 255));
    expectFitAndSaveScreenshot(mainWindow->widget(), "main_window.png");
}

TEST_F(ProgramTest, StartRectangleIsTheDialogUnitRectangleOnTheScreen) {
    // The start rectangle is given in dialog units and converted to pixels; only its size must
    // match exactly, because the position may be moved so that the four bounds checks hold on the
    // test desktop.
    const IRectangle expected = convertDialogRect(IRectangle(142, 207, 290, 241));
    EXPECT_EQ(mainWindow->size(), expected.size());
    const IRectangle onScreen = screenGeometry(mainWindow);
    const ISize desktop = desktopSize();
    EXPECT_GE(onScreen.minX(), 0);
    EXPECT_GE(onScreen.minY(), 0);
    EXPECT_LE(onScreen.maxX(), desktop.width());
    EXPECT_LE(onScreen.maxY(), desktop.height());
}

TEST(KeptOnScreen, MovesTheRectangleOntoSmallDesktops) {
    // The width is 870 - 426 = 444 and the height is 512 - 439 = 73.
    const IRectangle start(426, 439, 870, 512);  // 444 x 73
    struct Case {
        ISize desktop;
        IRectangle expected;
    } cases[] = {
        {ISize(1920, 1080), start},                         // fits: unchanged
        {ISize(640, 480), IRectangle(196, 407, 640, 480)},  // pushed left and down
        {ISize(300, 60), IRectangle(0, -13, 444, 60)},      // too large: upper left corner kept
    };
    // On 640 x 480, maxX 870 exceeds 640 by 230, giving 196..640, and maxY 512 exceeds 480 by 32,
    // giving 407..480. On 300 x 60, the width 444 does not fit, so minX goes to 0, and the height
    // 73 does not fit, so maxY is placed at 60 and minY becomes -13.
    for (const Case& c : cases) EXPECT_TRUE(keptOnScreen(start, c.desktop) == c.expected) << c.desktop.width();
    // A rectangle starting at negative coordinates is moved to 0,0 and keeps its 100 x 50 size.
    EXPECT_TRUE(keptOnScreen(IRectangle(-50, -20, 50, 30), ISize(640, 480)) == IRectangle(0, 0, 100, 50));
}

// The script's steps are used in the order the modal windows appear: the F3 and F2 file dialogs
// are cancelled, and the frame that F5 opens is dismissed with result 2.
TEST_F(ProgramTest, AcceleratorsSendTheirCommands) {
    ModalScript script;
    script
        .cancelFileDialog()                                            // F3: Open
        .cancelFileDialog()                                            // F2: Save without a name asks for one
        .inspectFrame([](IFrameWindow& frame) { frame.dismiss(2); });  // F5: Execute
    pressKey(mainWindow, VK_F3);
    pressKey(mainWindow, VK_F2);
    pressKey(mainWindow, VK_F5);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(script.seen().size(), 3u);
    EXPECT_EQ(script.seen()[0].kind, Seen::fileDialog);
    EXPECT_FALSE(script.seen()[0].saveDialog);
    EXPECT_EQ(script.seen()[1].kind, Seen::fileDialog);
    EXPECT_TRUE(script.seen()[1].saveDialog);
    // The frame that F5 shows is identified by its frame id, 1000.
    EXPECT_EQ(script.seen()[2].frameId, 1000u);

    // F4 needs no script step because the configuration window it opens is counted as a visible
    // frame after processEvents.
    pressKey(mainWindow, VK_F4);
    processEvents();
    EXPECT_EQ(visibleFrames(CONFIGURATION_WINDOW).size(), 1u);
}

TEST_F(ProgramTest, SubmenuIdsAndUnknownCommandsAreNotConsumed) {
    // sendCommand returns whether the main window consumed the command; these ids must come back
    // false, so only 5009 is handled here.
    EXPECT_FALSE(sendCommand(5006));
    EXPECT_FALSE(sendCommand(5008));
    EXPECT_FALSE(sendCommand(5011));
    EXPECT_FALSE(sendCommand(101));
    EXPECT_TRUE(sendCommand(5009));  // general help
}

// With ConfigModified at 0, New asks nothing. It empties the jobs, the file name, LoadedSquishCfg
// and every page fill flag, but it keeps SysopName, SquishCfgPath and LogFile.
TEST_F(ProgramTest, NewWithoutUnsavedChangesEmptiesTheModelWithoutAsking) {
    addMoveJob("one");
    addMoveJob("two");
    SysopName = "Joe Sysop";
    SquishCfgPath = "C:\\SQUISH\\";
    LogFile = "D:\\tulm.log";
    LoadedSquishCfg = "C:\\SQUISH\\squish.cfg";
    mainWindow->fileName = "old.cfg";
    setAllPageFillFlags();

    ModalScript script;
    chooseMenuItem(mainWindow, "&File", "&New");
    // An empty seen list shows that neither a question nor a dialog appeared.
    EXPECT_TRUE(script.seen().empty());
    EXPECT_EQ(moveJobCount(), 0);
    EXPECT_EQ(mainWindow->fileName, "");
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(LoadedSquishCfg, "");
    EXPECT_TRUE(pageFillFlagsCleared());
    EXPECT_EQ(SysopName, "Joe Sysop");
    EXPECT_EQ(SquishCfgPath, "C:\\SQUISH\\");
    EXPECT_EQ(LogFile, "D:\\tulm.log");
}

TEST_F(ProgramTest, NewWithUnsavedChangesAsksAndStillEmptiesAfterCancel) {
    addMoveJob("one");
    ConfigModified = 1;
    ModalScript script;
    // Yes leads to the save dialog. Cancelling that dialog does not stop New, so the job is gone
    // and ConfigModified is 0 afterwards.
    script.answer(IMessageBox::yes).cancelFileDialog();
    sendCommand(5001);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(script.seen().size(), 2u);
    const Seen& question = script.seen()[0];
    EXPECT_EQ(question.kind, Seen::messageBox);
    EXPECT_EQ(question.text, UNSAVED_QUESTION);
    EXPECT_EQ(question.icon, unsigned(IMessageBox::warningIcon));
    EXPECT_EQ(question.buttons, unsigned(IMessageBox::yesNoButton));
    EXPECT_EQ(question.title, "Corvander/2");
    EXPECT_TRUE(script.seen()[1].saveDialog);
    // With no current file name, the save dialog proposes tulm2.cfg.
    EXPECT_EQ(script.seen()[1].proposedFileName, "tulm2.cfg");
    EXPECT_EQ(moveJobCount(), 0);
    EXPECT_EQ(ConfigModified, 0);
}

TEST_F(ProgramTest, NewWithUnsavedChangesSavesOnYesAndForgetsOnNo) {
    // First half: Yes and a chosen file write the job before New empties memory, and loading that
    // file brings the job back. Second half: No empties memory with only the question shown.
    const std::string saved = dir.file("before-new.cfg");
    addMoveJob("kept in the file");
    ConfigModified = 1;
    {
        ModalScript script;
        script.answer(IMessageBox::yes).chooseFile(saved);
        sendCommand(5001);
        EXPECT_TRUE(script.finished());
    }
    // The name chosen while saving for New is not kept, because New clears it afterwards.
    EXPECT_EQ(mainWindow->fileName, "");
    EXPECT_EQ(moveJobCount(), 0);
    QuietNotices notices;
    loadConfiguration(saved.c_str(), notices);
    ASSERT_EQ(moveJobCount(), 1);
    EXPECT_EQ(MoveJobList.first->comment, "kept in the file");

    ConfigModified = 1;
    ModalScript script;
    script.answer(IMessageBox::no);
    sendCommand(5001);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(moveJobCount(), 0);
}

// Esc on the question is no answer: New does not go on and nothing is lost,
// and so does a close of the main window.
TEST_F(ProgramTest, EscOnTheUnsavedChangesQuestionCancelsNewAndTheClose) {
    addMoveJob("kept");
    mainWindow->fileName = "kept.cfg";
    ConfigModified = 1;
    {
        ModalScript script;
        // Escape closes the question without Yes or No; New must then leave the job, the flag and
        // the file name as they were.
        script.pressEscape();
        sendCommand(5001);
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, UNSAVED_QUESTION);
    }
    EXPECT_EQ(moveJobCount(), 1);
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(mainWindow->fileName, "kept.cfg");

    ModalScript script;
    script.pressEscape();
    // The same Escape on the question that closing asks keeps the main window visible and the
    // model intact.
    closeFromSystemMenu(mainWindow);
    processEvents();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(visibleFrames(MainWindow::WINDOW_ID).size(), 1u);
    EXPECT_EQ(moveJobCount(), 1);
}

// Open replaces the in-memory Sysop name and jobs with the file's. It asks nothing even though
// ConfigModified is 1, then resets the flag and every page fill flag.
TEST_F(ProgramTest, OpenOfACurrentFileReplacesTheModelAndSaveWritesBackToIt) {
    const std::string path = dir.file("current.cfg");
    SysopName = "File Sysop";
    addMoveJob("from the file");
    writeConfigurationFile(path);
    SysopName = "Other";
    addMoveJob("in memory");
    ConfigModified = 1;
    setAllPageFillFlags();

    ModalScript script;
    script.chooseFile(path);
    sendCommand(5002);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(script.seen().size(), 1u);  // no question about the unsaved changes
    EXPECT_FALSE(script.seen()[0].saveDialog);
    EXPECT_EQ(mainWindow->fileName, path.c_str());
    EXPECT_EQ(SysopName, "File Sysop");
    ASSERT_EQ(moveJobCount(), 1);
    EXPECT_EQ(MoveJobList.first->comment, "from the file");
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_TRUE(pageFillFlagsCleared());

    // Save after Open writes to the opened file without a dialog; clearing the model and reloading
    // the file shows the changed name and the single job.
    SysopName = "Changed";
    ConfigModified = 1;
    sendCommand(5003);  // no dialog: the opened file is the target
    EXPECT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(ConfigModified, 0);
    clearConfiguration();
    SysopName = "";
    QuietNotices notices;
    loadConfiguration(path.c_str(), notices);
    EXPECT_EQ(SysopName, "Changed");
    EXPECT_EQ(moveJobCount(), 1);
}

TEST_F(ProgramTest, OpenOfAnOldFileTellsAndConverts) {
    const std::string path = dir.file("old.cfg");
    // The four-byte header is built with an explicit length so it is written exactly. The lines
    // after it give the Sysop name and the squish path that the conversion must read.
    writeFileBytes(path, std::string("\x74\x62\x6A\x01", 4) + "Old Sysop\nC:\\SQUISH\\\n");
    ConfigModified = 1;
    ModalScript script;
    script.chooseFile(path).answer(IMessageBox::ok);
    sendCommand(5002);
    ASSERT_TRUE(script.finished());
    // seen[0] is the open dialog and seen[1] is the notice. ConfigModified stays 1 after a
    // converting load, so the converted model still counts as unsaved.
    const Seen& notice = script.seen()[1];
    EXPECT_EQ(notice.kind, Seen::messageBox);
    EXPECT_EQ(notice.text, path +
                               " is an old (v0.8x) Corvander/2 configuration file! It'l be converted during "
                               "load. Save it after loading!");
    EXPECT_EQ(notice.icon, unsigned(IMessageBox::informationIcon));
    EXPECT_EQ(notice.buttons, unsigned(IMessageBox::okButton));
    EXPECT_EQ(SysopName, "Old Sysop");
    EXPECT_EQ(SquishCfgPath, "C:\\SQUISH\\");
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(mainWindow->fileName, path.c_str());
}

TEST_F(ProgramTest, OpenOfAnInvalidFileKeepsModelAndTheEarlierFileName) {
    const std::string good = dir.file("good.cfg");
    const std::string bad = dir.file("bad.cfg");
    addMoveJob("good job");
    writeConfigurationFile(good);
    writeFileBytes(bad, "not a configuration");
    {
        ModalScript script;
        script.chooseFile(good);
        sendCommand(5002);
    }
    addMoveJob("unsaved");
    ConfigModified = 1;
    setAllPageFillFlags();

    ModalScript script;
    script.chooseFile(bad).answer(IMessageBox::ok);
    sendCommand(5002);
    ASSERT_TRUE(script.finished());
    const Seen& refusal = script.seen()[1];
    EXPECT_EQ(refusal.text, bad + " is not a valid Corvander/2 configuration file!");
    EXPECT_EQ(refusal.icon, unsigned(IMessageBox::errorIcon));
    EXPECT_EQ(refusal.buttons, unsigned(IMessageBox::okButton));
    EXPECT_EQ(refusal.title, "Corvander/2");
    EXPECT_EQ(moveJobCount(), 2);
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(GroupComboFilled, 1);
    EXPECT_EQ(mainWindow->fileName, good.c_str());

    // Save goes to good, not to bad: bad keeps its bytes, and good now holds both jobs.
    sendCommand(5003);
    EXPECT_EQ(readFileBytes(bad), "not a configuration");
    clearConfiguration();
    QuietNotices notices;
    loadConfiguration(good.c_str(), notices);
    EXPECT_EQ(moveJobCount(), 2);
}

TEST_F(ProgramTest, OpenOfAFifoOrADeviceIsRefused) {
    const std::string fifo = dir.file("fifo.cfg");
    const std::string device = dir.file("device.cfg");
    // A FIFO and a symbolic link to /dev/zero are both refused with the invalid-file message.
    // Afterwards both still exist unchanged, and the model, flag and empty file name stay as set.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", device);
    addMoveJob("kept");
    ConfigModified = 1;
    setAllPageFillFlags();
    for (const std::string& name : {fifo, device}) {
        // Each loop pass has its own script, so each pass starts with an empty seen list.
        ModalScript script;
        script.chooseFile(name).answer(IMessageBox::ok);
        sendCommand(5002);
        ASSERT_TRUE(script.finished()) << name;
        EXPECT_EQ(script.seen()[1].text, name + " is not a valid Corvander/2 configuration file!");
        EXPECT_EQ(moveJobCount(), 1);
        EXPECT_EQ(ConfigModified, 1);
        EXPECT_EQ(GroupComboFilled, 1);
        EXPECT_EQ(mainWindow->fileName, "");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(std::filesystem::read_symlink(device), "/dev/zero");
}

TEST_F(ProgramTest, OpenCancelledOnlyBeeps) {
    addMoveJob("stays");
    mainWindow->fileName = "kept.cfg";
    ConfigModified = 1;
    // The application counts its beeps; cancelling Open must add exactly one and change nothing in
    // the model or the file name.
    const unsigned long beepsBefore = IApplication::current().beeps();
    ModalScript script;
    script.cancelFileDialog();
    sendCommand(5002);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(IApplication::current().beeps(), beepsBefore + 1);
    EXPECT_EQ(moveJobCount(), 1);
    EXPECT_EQ(mainWindow->fileName, "kept.cfg");
    EXPECT_EQ(ConfigModified, 1);
}

TEST_F(ProgramTest, SaveWithoutANameAsksOnceThenSavesToThatName) {
    const std::string path = dir.file("first.cfg");
    addMoveJob("saved");
    ConfigModified = 1;
    {
        ModalScript script;
        script.cancelFileDialog();
        sendCommand(5003);
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].proposedFileName, "tulm2.cfg");
        EXPECT_EQ(ConfigModified, 1);
        EXPECT_EQ(mainWindow->fileName, "");
    }
    {
        ModalScript script;
        script.chooseFile(path);
        sendCommand(5003);
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(mainWindow->fileName, path.c_str());
    EXPECT_EQ(ConfigModified, 0);
    const std::string firstBytes = readFileBytes(path);
    // The header written by a save is compared byte for byte; the link test checks the same four
    // bytes.
    EXPECT_EQ(firstBytes.substr(0, 4), std::string("\xC2\x75\xEE\x04", 4));

    addMoveJob("second");
    ModalScript script;
    // With a name known, Save opens no dialog. The added job makes the file longer, which shows it
    // was written again.
    sendCommand(5003);
    EXPECT_TRUE(script.seen().empty());
    EXPECT_GT(readFileBytes(path).size(), firstBytes.size());
}

TEST_F(ProgramTest, SaveAsProposesTheCurrentNameAndSwitchesToTheNewOne) {
    const std::string first = dir.file("first.cfg");
    const std::string second = dir.file("second.cfg");
    addMoveJob("job");
    {
        ModalScript script;
        script.chooseFile(first);
        sendCommand(5004);
    }
    ModalScript script;
    script.chooseFile(second);
    sendCommand(5004);
    ASSERT_TRUE(script.finished());
    EXPECT_TRUE(script.seen()[0].saveDialog);
    // The second Save As proposes only the file part of the current name, without its directory.
    EXPECT_EQ(script.seen()[0].proposedFileName, "first.cfg");
    EXPECT_EQ(mainWindow->fileName, second.c_str());
    // The model does not change between the two saves, so both files must hold identical bytes.
    EXPECT_EQ(readFileBytes(first), readFileBytes(second));
}

TEST_F(ProgramTest, FailedSaveIsShownAndKeepsTheChangesUnsaved) {
    // The directory does not exist, so writing fails. The error box is the second modal window,
    // and ConfigModified stays 1.
    const std::string unwritable = dir.file("no-such-directory/tulm2.cfg");
    ConfigModified = 1;
    ModalScript script;
    script.chooseFile(unwritable).answer(IMessageBox::ok);
    sendCommand(5004);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen()[1].icon, unsigned(IMessageBox::errorIcon));
    EXPECT_EQ(script.seen()[1].title, "Corvander/2");
    EXPECT_EQ(ConfigModified, 1);
}

TEST_F(ProgramTest, SaveLeavesAReadOnlyConfigurationAndReportsIt) {
    const std::string locked = dir.file("locked.cfg");
    writeFileBytes(locked, "earlier");
    // With only owner_read set, the save must fail with the exact message and leave the old bytes
    // "earlier" in place.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    ConfigModified = 1;
    ModalScript script;
    script.chooseFile(locked).answer(IMessageBox::ok);
    sendCommand(5004);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen()[1].text, locked + " could not be written! The configuration is not saved.");
    EXPECT_EQ(readFileBytes(locked), "earlier");
    EXPECT_EQ(ConfigModified, 1);
}

TEST_F(ProgramTest, SaveThroughALinkReplacesTheFileItNamesAndLeavesTmpFilesAlone) {
    const std::string real = dir.file("real.cfg");
    const std::string link = dir.file("link.cfg");
    writeFileBytes(real, "earlier");
    // real.cfg gets a symbolic link link.cfg and a hard link real.cfg.tmp, while link.cfg.tmp
    // holds unrelated text.
    std::filesystem::create_symlink(real, link);
    std::filesystem::create_hard_link(real, real + ".tmp");
    writeFileBytes(link + ".tmp", "the user's own notes");
    addMoveJob("saved");
    ModalScript script;
    script.chooseFile(link);
    sendCommand(5004);
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(script.seen().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFileBytes(real).substr(0, 4), std::string("\xC2\x75\xEE\x04", 4));
    // The hard link still reads "earlier", so real.cfg now names a new file instead of having its
    // old one overwritten. link.cfg stays a link, and link.cfg.tmp is untouched.
    EXPECT_EQ(readFileBytes(real + ".tmp"), "earlier");
    EXPECT_EQ(readFileBytes(link + ".tmp"), "the user's own notes");
    EXPECT_EQ(ConfigModified, 0);
}

TEST_F(ProgramTest, ClosingWithUnsavedChangesAsksAndSavesThroughTheSaveAsDialog) {
    const std::string path = dir.file("opened.cfg");
    addMoveJob("job");
    // The file is written and then opened through the File command, so fileName is opened.cfg when
    // the window closes.
    writeConfigurationFile(path);
    {
        ModalScript script;
        script.chooseFile(path);
        sendCommand(5002);
    }
    const std::string other = dir.file("on-close.cfg");
    ConfigModified = 1;
    ModalScript script;
    script.answer(IMessageBox::yes).chooseFile(other);
    closeFromSystemMenu(mainWindow);
    processEvents();
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(script.seen()[0].text, UNSAVED_QUESTION);
    // Yes on the close question opens the save dialog with the current file part proposed.
    // Choosing another path writes there, and only then does the main window close.
    EXPECT_EQ(script.seen()[1].proposedFileName, "opened.cfg");
    EXPECT_TRUE(visibleFrames(MainWindow::WINDOW_ID).empty());
    // Nothing changed since the Open, so the file written on close equals the opened file.
    EXPECT_EQ(readFileBytes(other), readFileBytes(path));
}

TEST_F(ProgramTest, ClosingWithoutUnsavedChangesAsksNothing) {
    ModalScript script;
    // With ConfigModified at 0, closing shows no modal window and the main window disappears.
    closeFromSystemMenu(mainWindow);
    processEvents();
    EXPECT_TRUE(script.seen().empty());
    EXPECT_TRUE(visibleFrames(MainWindow::WINDOW_ID).empty());
}

TEST_F(ProgramTest, AnExceptionInAConfigurationWindowIsShownByTheExceptionBox) {
    IFrameWindow* frame = openConfigurationWindow();
    ASSERT_NE(frame, nullptr);
    IWindow* page = findWindow(frame, 1001);
    ASSERT_NE(page, nullptr);
    FailingHandler failing;
    // The failing handler is hooked to page 1001, and the raised command 4711 reaches it. The
    // exception box shows the message after a fixed prefix and uses the class name as its title.
    failing.handleEventsFor(page);
    ModalScript script;
    script.answer(IMessageBox::ok);
    ICommandEvent event(IEvent::command, page, 4711);
    page->raiseEvent(event);
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(script.seen()[0].text, "Encountered an exception:\n\nThe page cannot do that now.");
    EXPECT_EQ(script.seen()[0].title, "IAccessError");
    EXPECT_TRUE(frame->isVisible());
    // Detaching before failing goes out of scope keeps the page from holding a handler that no
    // longer exists.
    failing.stopHandlingEventsFor(page);
}

TEST_F(ProgramTest, ClosingTheMainWindowClosesTheConfigurationWindows) {
    ASSERT_NE(openConfigurationWindow(), nullptr);
    ASSERT_NE(openConfigurationWindow(), nullptr);
    // Closing the main window leaves no configuration window visible, even with two of them open.
    closeFromSystemMenu(mainWindow);
    processEvents();
    EXPECT_TRUE(visibleFrames(MainWindow::WINDOW_ID).empty());
    EXPECT_TRUE(visibleFrames(CONFIGURATION_WINDOW).empty());
}

TEST_F(ProgramTest, F4TwiceOpensTwoConfigurationWindowsAtTheScreenOrigin) {
    SysopName = "Shared Sysop";
    setAllPageFillFlags();
    // The first F4 already resets the page fill flags, which is checked before the second F4 opens
    // the second window.
    pressKey(mainWindow, VK_F4);
    EXPECT_TRUE(pageFillFlagsCleared());
    pressKey(mainWindow, VK_F4);
    processEvents();
    const std::vector<IFrameWindow*> frames = visibleFrames(CONFIGURATION_WINDOW);
    ASSERT_EQ(frames.size(), 2u);
    const ISize desktop = desktopSize();
    for (IFrameWindow* frame : frames) {
        EXPECT_EQ(frame->titleText(), "Corvander/2 - Configuration");
        EXPECT_TRUE(frame->rect().minXMinY() == IPoint(0, 0));
        // Each window starts at the origin, and its top edge lies at the desktop height or up to 4
        // pixels beyond it for the frame border.
        EXPECT_LE(screenGeometry(frame).maxY(), desktop.height() + 4);  // at the lower edge, frame border aside
        EXPECT_GE(screenGeometry(frame).maxY(), desktop.height());
        IWindow* notebook = frame->client();
        ASSERT_NE(notebook, nullptr);
        EXPECT_EQ(notebook->id(), 1017u);
        // The frame's size equals the frame rectangle computed for the notebook's rectangle, so
        // the frame is sized to its notebook.
        EXPECT_EQ(frame->size(), frame->frameRectFor(notebook->rect()).size());
        auto* sysopEntry = findWindowAs<ITextControl>(frame, 3102);
        ASSERT_NE(sysopEntry, nullptr);
        EXPECT_EQ(sysopEntry->text(), "Shared Sysop");
    }
    EXPECT_TRUE(mainWindow->isVisible());
}

TEST_F(ProgramTest, NewAndOpenRefreshTheVisiblePageOfEveryConfigurationWindow) {
    const std::string path = dir.file("other.cfg");
    SysopName = "From File";
    writeConfigurationFile(path);
    SysopName = "Before";
    IFrameWindow* frame = openConfigurationWindow();
    ASSERT_NE(frame, nullptr);
    auto* sysopEntry = findWindowAs<ITextControl>(frame, 3102);
    ASSERT_NE(sysopEntry, nullptr);
    EXPECT_EQ(sysopEntry->text(), "Before");

    ModalScript script;
    script.chooseFile(path);
    sendCommand(5002);
    // Open refreshes the visible page of the open window, so entry 3102 shows the Sysop name from
    // the file at once.
    EXPECT_EQ(sysopEntry->text(), "From File");

    SysopName = "Typed elsewhere";
    // New keeps SysopName, so the entry shows the value set in memory just before. With
    // ConfigModified at 0, New asks nothing.
    sendCommand(5001);
    EXPECT_EQ(sysopEntry->text(), "Typed elsewhere");
    EXPECT_EQ(ConfigModified, 0);
}
