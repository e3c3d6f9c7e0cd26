// The System page: its controls, and its entries writing into the globals on
// every keystroke.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "dialog_units.h"
#include "layout_fit.h"
#include "program_fixture.h"
#include "system_page.h"

namespace {

// The globals are set before the window opens, so the page starts out showing known values; the
// page is the child with id 1001.
class SystemPageTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        SysopName = "Joe";
        SquishCfgPath = "C:\\SQUISH";
        LogFile = ".\\tulm2.log";
        frame = openConfigurationWindow();
        ASSERT_NE(frame, nullptr);
        page = findWindowAs<SystemPage>(frame, 1001);
        ASSERT_NE(page, nullptr);
    }

    // Looks up any child of the page by id as a text control; the callers check the result for
    // null.
    ITextControl* control(unsigned long id) { return findWindowAs<ITextControl>(page, id); }

    IFrameWindow* frame = nullptr;
    SystemPage* page = nullptr;
};

}  // namespace

TEST_F(SystemPageTest, ShowsItsControlsAndTheGlobals) {
    struct Case {
        unsigned long id;
        IString text;
        IRectangle dialogUnits;
    } cases[] = {
        {101, "Sysop's Name", IRectangle(14, 101, 74, 109)},   {3102, "Joe", IRectangle(16, 90, 159, 98)},
        {3, "Path to squish.cfg", IRectangle(14, 71, 92, 79)}, {3103, "C:\\SQUISH", IRectangle(16, 60, 219, 68)},
        {3104, ".\\tulm2.log", IRectangle(16, 31, 219, 39)},   {3105, "Help", IRectangle(181, 6, 221, 20)},
        {65535, "Logfile", IRectangle(14, 42, 46, 50)},
    };
    for (const Case& c : cases) {
        ITextControl* window = control(c.id);
        ASSERT_NE(window, nullptr) << c.id;
        EXPECT_EQ(window->text(), c.text) << c.id;
        // Expected places are given in dialog units and converted to pixels before they are
        // compared with the control's rectangle.
        EXPECT_TRUE(window->rect() == convertDialogRect(c.dialogUnits)) << c.id;
    }
    EXPECT_TRUE(findWindowAs<IPushButton>(page, 3105)->isHelpButton());
    // Opening the window and filling the page must not count as a change.
    EXPECT_EQ(ConfigModified, 0);
    expectFitAndSaveScreenshot(frame->widget(), "configuration_window.png");
}

// Each entry gets "a" and then "b". After every keystroke its global must equal the old value plus
// what has been typed so far, for example "Joe", then "Joea", then "Joeab". ConfigModified is
// reset before each keystroke, so every keystroke must set it again. Clearing the entry empties
// the global and also counts as a change.
TEST_F(SystemPageTest, EveryKeystrokeReachesItsGlobalAndMarksTheChange) {
    struct Case {
        unsigned long id;
        IString* global;
        IString before;
    } cases[] = {
        {3102, &SysopName, "Joe"},
        {3103, &SquishCfgPath, "C:\\SQUISH"},
        {3104, &LogFile, ".\\tulm2.log"},
    };
    for (const Case& c : cases) {
        IString expected = c.before;
        for (char typed : std::string("ab")) {
            ConfigModified = 0;
            typeInto(control(c.id), std::string(1, typed));
            expected += typed;
            EXPECT_EQ(*c.global, expected) << c.id;
            EXPECT_EQ(ConfigModified, 1) << c.id;
        }
        ConfigModified = 0;
        clearByKeyboard(control(c.id));
        EXPECT_EQ(*c.global, "") << c.id;
        EXPECT_EQ(ConfigModified, 1) << c.id;
    }
}

// Text with a line break pasted into an entry is refused: the configuration
// file still reads back as it was written, record by record.
TEST_F(SystemPageTest, APastedLineBreakReachesNoGlobalAndNoFile) {
    // This job's record is written after the globals, so reading its comment back shows that no
    // pasted line break split the lines before it.
    KillJob* job = appendEndEntry(KillJobList);
    job->comment = "After the log file";
    for (unsigned long id : {3102ul, 3103ul, 3104ul}) {
        auto* line = static_cast<QLineEdit*>(control(id)->widget());
        line->setFocus();
        // The clipboard text holds a newline. The unchanged globals checked below show the whole
        // paste is refused, not just stripped of its newline.
        QApplication::clipboard()->setText("x\ny");
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(line->text().indexOf('\n'), -1) << id;
    }
    EXPECT_EQ(SysopName, "Joe");
    EXPECT_EQ(SquishCfgPath, "C:\\SQUISH");
    EXPECT_EQ(LogFile, ".\\tulm2.log");

    QuietNotices notices;
    const std::string file = dir.file("pasted.cfg");
    saveConfiguration(file.c_str(), notices);
    // The reload overwrites the globals from the file, so these checks test the saved bytes rather
    // than the values still in memory.
    loadConfiguration(file.c_str(), notices);
    EXPECT_EQ(SysopName, "Joe");
    EXPECT_EQ(LogFile, ".\\tulm2.log");
    ASSERT_NE(KillJobList.first, KillJobList.end);
    EXPECT_EQ(KillJobList.first->comment, "After the log file");
}

// Giving the page focus refills its fields from the globals; ConfigModified staying 0 shows a
// refresh is not treated as an edit.
TEST_F(SystemPageTest, RefreshShowsTheGlobalsWithoutMarkingAChange) {
    SysopName = "Changed Elsewhere";
    LogFile = "";
    page->setFocus();
    EXPECT_EQ(control(3102)->text(), "Changed Elsewhere");
    EXPECT_EQ(control(3104)->text(), "");
    EXPECT_EQ(ConfigModified, 0);
}

// Only the Help id is consumed; any other command id returns false, leaving it for other handlers.
TEST_F(SystemPageTest, ConsumesOnlyTheHelpCommand) {
    ICommandEvent help(IEvent::command, control(3105), 3105);
    EXPECT_TRUE(page->raiseEvent(help));
    ICommandEvent other(IEvent::command, control(3105), 3106);
    EXPECT_FALSE(page->raiseEvent(other));
}

// The sysop's name is compared with the names of messages, which FidoNet
// software writes in code page 437; the directory and the log file are file
// names and keep the file system's encoding.
TEST_F(SystemPageTest, TheNameIsInCodePage437AndThePathsInTheFileSystemsEncoding) {
    clearByKeyboard(control(3102));
    // The ü becomes a single byte in the name. A euro sign has no code page 437 character, so the
    // keystroke changes neither the global nor the field.
    typeInto(control(3102), "J\u00fcrgen");
    EXPECT_EQ(SysopName, "\x4A\x81\x72\x67\x65\x6E");
    typeInto(control(3102), "\u20ac");
    EXPECT_EQ(SysopName, "\x4A\x81\x72\x67\x65\x6E");
    EXPECT_EQ(static_cast<QLineEdit*>(control(3102)->widget())->text(), QString::fromUtf8("J\u00fcrgen"));

    clearByKeyboard(control(3103));
    typeInto(control(3103), "/home/j\u00fcrgen/fido/");
    clearByKeyboard(control(3104));
    typeInto(control(3104), "/var/log/t\u00fclm2\u20ac.log");
    // The paths keep the multi-byte sequences the field produces for ü and the euro sign.
    EXPECT_EQ(SquishCfgPath, "/home/j\xC3\xBCrgen/fido/");
    EXPECT_EQ(LogFile, "/var/log/t\xC3\xBClm2\xE2\x82\xAC.log");

    const std::string path = dir.file("j\u00fcrgen.cfg");
    ModalScript script;
    // Two file choices are queued: the first answers Save As (5004) and the second answers Open
    // (5002). finished() confirms both were used.
    script.chooseFile(path).chooseFile(path);
    sendCommand(5004);
    const std::string bytes = readFileBytes(path);
    EXPECT_NE(bytes.find("\x4A\x81\x72\x67\x65\x6E"), std::string::npos);
    EXPECT_NE(bytes.find("/home/j\xC3\xBCrgen/fido/"), std::string::npos);
    EXPECT_NE(bytes.find("/var/log/t\xC3\xBClm2\xE2\x82\xAC.log"), std::string::npos);

    // The file read back shows the same characters.
    SysopName = "Other";
    SquishCfgPath = "";
    sendCommand(5002);
    EXPECT_TRUE(script.finished());
    // Focus refreshes the fields from the reloaded globals, which converts the stored bytes back
    // into characters.
    page->setFocus();
    EXPECT_EQ(static_cast<QLineEdit*>(control(3102)->widget())->text(), QString::fromUtf8("J\u00fcrgen"));
    EXPECT_EQ(static_cast<QLineEdit*>(control(3103)->widget())->text(), QString::fromUtf8("/home/j\u00fcrgen/fido/"));
    EXPECT_EQ(static_cast<QLineEdit*>(control(3104)->widget())->text(),
              QString::fromUtf8("/var/log/t\u00fclm2\u20ac.log"));
}
