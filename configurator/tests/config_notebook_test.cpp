// The configuration notebook: its pages, tabs and status texts, and the
// reading of squish.cfg when the System page is left.
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <vector>

#include "canvas.h"
#include "config_notebook.h"
#include "program_fixture.h"

namespace {

// Takes the place of the Area Groups page (page 1), so that the tests see
// each refresh that the notebook asks of the page turned to.
class StandInPage : public ICanvas {
public:
    // Parent and owner are both the notebook, as for the page windows that the notebook shows.
    explicit StandInPage(IWindow* notebook) : ICanvas(4711, notebook, notebook) {}
    // Each call counts as one refresh before the canvas takes the focus as usual. One leave gives
    // 1, refused leaves give 0, and two leaves give 2.
    IWindow& setFocus() override {
        ++refreshes;
        return ICanvas::setFocus();
    }
    int refreshes = 0;
};

// Follows `next` from `AreaList.first` up to the `end` node, so the tags come in list order. An
// empty list gives an empty vector.
std::vector<IString> areaTags() {
    std::vector<IString> tags;
    for (AreaListNode* node = AreaList.first; node != AreaList.end; node = node->next) tags.push_back(node->tag);
    return tags;
}

// squish.cfg in `directory`; the configuration names the directory OS/2 style,
// without the trailing backslash.
void writeSquishCfg(const std::string& directory, const std::string& text) {
    // Written with a POSIX separator. The program joins the configured directory and the file name
    // with a backslash, as the expected `LoadedSquishCfg` values show.
    writeFileBytes(directory + "/squish.cfg", text);
}

// The refusal text follows the path with one trailing backslash, e.g. "dir\\" + REFUSAL.
const char* const REFUSAL = " seems not to be a valid path to your squish.cfg!";

class NotebookTest : public ProgramTest {
protected:
    // The program fixture must be up before the window opens. An ASSERT failure here ends SetUp,
    // and the tests then do not run.
    void SetUp() override {
        ProgramTest::SetUp();
        frame = openConfigurationWindow();
        ASSERT_NE(frame, nullptr);
        notebook = dynamic_cast<ConfigNotebook*>(frame->client());
        ASSERT_NE(notebook, nullptr);
        standIn = new StandInPage(notebook);
        standIn->setAutoDeleteObject();
        notebook->setWindow(notebook->pageHandle(1), standIn);
    }

    // Turns from the System page to page 1.
    void leaveSystemPage() { notebook->turnToPage(notebook->pageHandle(1)); }
    bool onSystemPage() const { return notebook->topPage() == notebook->pageHandle(0); }

    IFrameWindow* frame = nullptr;
    ConfigNotebook* notebook = nullptr;
    StandInPage* standIn = nullptr;
};

}  // namespace

TEST_F(NotebookTest, PagesStandInOrderWithTheirTabsAndStatusTexts) {
    struct PageCase {
        const char* tab;
        const char* status;
        bool major;
    } expected[] = {
        {"System", "System Configuration", true},
        {"A-Groups", "Group Configuration", true},
        {"Move", "Move Configuration", true},
        {"except", "Exceptions from Move", false},
        {"Forward", "Forward Configuration", true},
        {"Text", "Text to append to forward-messages", false},
        {"except", "Exceptions from Forward", false},
        {"Reject", "Reject Configuration", true},
        {"Text", "Text to append to rejected messages", false},
        {"except", "Exceptions from Reject", false},
        {"Copy", "Copy Configuration", true},
        {"except", "Exceptions from Copy", false},
        {"Kill", "Kill configuration", true},
        {"except", "Exceptions from Kill", false},
    };
    // The page count is asserted first, so the loop's 14 steps cannot run past the notebook's
    // pages.
    ASSERT_EQ(notebook->totalPages(), 14u);
    IPageHandle page = notebook->firstPage();
    for (int i = 0; i < 14; ++i, page = notebook->nextPage(page)) {
        ASSERT_FALSE(page.isNull());
        // Walking with nextPage from firstPage must reach the same handles as pageHandle(i), so
        // both ways of addressing a page agree.
        EXPECT_TRUE(page == notebook->pageHandle(i));
        const INotebook::PageSettings settings = notebook->pageSettings(page);
        EXPECT_EQ(settings.tabText(), expected[i].tab) << i;
        EXPECT_EQ(settings.statusText(), expected[i].status) << i;
        EXPECT_EQ(settings.isMajorTab(), expected[i].major) << i;
        // Every page has exactly one of the two tab kinds.
        EXPECT_EQ(settings.isMinorTab(), !expected[i].major) << i;
        EXPECT_TRUE(settings.isStatusTextOn()) << i;
        EXPECT_TRUE(settings.isAutoPageSize()) << i;
    }
    // The notebook opens on the System page, whose status text is shown at once.
    EXPECT_TRUE(notebook->topPage() == notebook->pageHandle(0));
    EXPECT_EQ(notebook->statusText(), "System Configuration");
    ASSERT_NE(notebook->window(notebook->pageHandle(0)), nullptr);
    EXPECT_EQ(notebook->window(notebook->pageHandle(0))->id(), 1001u);
    EXPECT_TRUE(backgroundColorOf(notebook->window(notebook->pageHandle(0))) == IColor(255, 255, 255));
}

TEST_F(NotebookTest, TabsAndPageButtonsAreSizedFromTheFont) {
    const IFont font = notebook->font();
    EXPECT_EQ(font.pointSize(), 10);
    // One tab character is the average character width plus 4. Major tabs fit 8 of them
    // ("A-Groups", the longest major text) and minor tabs fit 6 ("except"). With an average width
    // of 7, a major tab is 11 * 8 = 88 wide.
    const int width = font.avgCharWidth() + 4;
    const int height = 2 * font.internalLeading() + font.emHeight() + font.lowerCaseAscent();
    EXPECT_EQ(notebook->majorTabSize(), ISize(width * 8, height));  // "A-Groups"
    EXPECT_EQ(notebook->minorTabSize(), ISize(width * 6, height));  // "except"
    EXPECT_EQ(notebook->pageButtonSize(), ISize(font.maxCharHeight(), font.maxCharHeight()));
    // However the font sizes the tabs, the notebook is never smaller than its computed minimum.
    const ISize minimum = notebook->calcMinimumSize();
    EXPECT_GE(notebook->size().width(), minimum.width());
    EXPECT_GE(notebook->size().height(), minimum.height());
}

TEST_F(NotebookTest, LeavingTheSystemPageReadsTheAreaTagsOfSquishCfg) {
    // 254 'x' plus the 18 characters that follow make 272. The test expects the reader to split
    // the line after 254 characters and to take the rest, "NetArea PIECE path", as a line of its
    // own.
    std::string longLine(254, 'x');
    longLine += "NetArea PIECE path";  // the second piece of a 272-character line
    // The lines test the parser. The comment, the Address line and the blank line give nothing.
    // Leading blanks and CRLF still give MAIL. A lower-case keyword before a tab gives NETMAIL.
    // Tags keep their case. LocalArea without a tag gives nothing. "EchoAreaX" is no keyword. The
    // last line has no newline and still gives BAD.
    writeSquishCfg(dir.path().string(),
                   "; a comment\n"
                   "Address 2:240/5\n"
                   "\n"
                   "   EchoArea   MAIL   C:\\Squish\\mail -$\r\n"
                   "netarea\tNETMAIL C:\\Squish\\net\n"
                   "ECHOAREA Fido.Sysop C:\\x\n"
                   "LocalArea\n"
                   "EchoAreaX NOTAREA C:\\x\n" +
                       longLine +
                       "\n"
                       "BadArea BAD C:\\Squish\\bad");
    SquishCfgPath = dir.path().string().c_str();
    ConfigModified = 0;
    leaveSystemPage();
    EXPECT_EQ(areaTags(), (std::vector<IString>{"MAIL", "NETMAIL", "Fido.Sysop", "PIECE", "BAD"}));
    // The directory is read as if it ended in a backslash; the path stays as typed.
    EXPECT_EQ(SquishCfgPath, IString(dir.path().string().c_str()));
    EXPECT_EQ(LoadedSquishCfg, SquishCfgPath + "\\squish.cfg");
    EXPECT_EQ(ConfigModified, 0);
    // A successful read lets the turn go through, and page 1 is refreshed exactly once.
    EXPECT_TRUE(notebook->topPage() == notebook->pageHandle(1));
    EXPECT_EQ(standIn->refreshes, 1);
}

TEST_F(NotebookTest, ADirectoryWithoutUsableSquishCfgIsRefused) {
    const std::string noAreas = dir.file("no-areas");
    std::filesystem::create_directory(noAreas);
    // The file exists but gives no tags: its only EchoArea line is commented out, so it is refused
    // like a missing file.
    writeSquishCfg(noAreas, "Address 2:240/5\n; EchoArea COMMENTED\n");
    const std::string missing = dir.file("missing");
    // A FIFO, which blocks an ordinary open, and a device that reads without end.
    const std::string fifo = dir.file("fifo");
    std::filesystem::create_directory(fifo);
    // A reader that opened this FIFO without care would wait for a writer forever, and /dev/zero
    // would never reach end of file. Both must end in the refusal instead.
    ASSERT_EQ(mkfifo((fifo + "/squish.cfg").c_str(), 0600), 0);
    const std::string device = dir.file("device");
    std::filesystem::create_directory(device);
    std::filesystem::create_symlink("/dev/zero", device + "/squish.cfg");
    struct Case {
        IString path;
        IString normalised;
    } cases[] = {
        {noAreas.c_str(), IString(noAreas.c_str()) + "\\"},
        {IString(missing.c_str()) + "\\", IString(missing.c_str()) + "\\"},
        {"", "\\"},
        {fifo.c_str(), IString(fifo.c_str()) + "\\"},
        {device.c_str(), IString(device.c_str()) + "\\"},
    };
    // State from an earlier read, which each refused path must leave untouched.
    appendEndEntry(AreaList)->tag = "EARLIER";
    LoadedSquishCfg = "earlier\\squish.cfg";
    for (const Case& c : cases) {
        SquishCfgPath = c.path;
        ModalScript script;
        // Answers OK to the error box that each refused path opens.
        script.answer(IMessageBox::ok);
        leaveSystemPage();
        ASSERT_TRUE(script.finished()) << c.path;
        EXPECT_EQ(script.seen()[0].text, c.normalised + REFUSAL);
        EXPECT_EQ(script.seen()[0].icon, unsigned(IMessageBox::errorIcon));
        EXPECT_EQ(script.seen()[0].buttons, unsigned(IMessageBox::okButton));
        // A refused path keeps the notebook on the System page. SquishCfgPath and the entry field
        // keep the text exactly as typed.
        EXPECT_TRUE(onSystemPage()) << c.path;
        EXPECT_EQ(SquishCfgPath, c.path);
        EXPECT_EQ(findWindowAs<ITextControl>(notebook, 3103)->text(), c.path);
        EXPECT_EQ(areaTags(), std::vector<IString>{"EARLIER"});
        EXPECT_EQ(LoadedSquishCfg, "earlier\\squish.cfg");
    }
    // No turn completed, so page 1 was never refreshed.
    EXPECT_EQ(standIn->refreshes, 0);
}

TEST_F(NotebookTest, TheSameSquishCfgIsNotReadTwice) {
    writeSquishCfg(dir.path().string(), "EchoArea FIRST x\n");
    // Given with the backslash, so the loaded name is the same on both leaves and the changed file
    // is skipped.
    SquishCfgPath = IString(dir.path().string().c_str()) + "\\";
    leaveSystemPage();
    writeSquishCfg(dir.path().string(), "EchoArea CHANGED x\n");
    ModalScript script;
    notebook->turnToPage(notebook->pageHandle(0));
    // Turning to the page that is already on top must not start a read either.
    notebook->turnToPage(notebook->pageHandle(0));  // re-selecting the top System page
    leaveSystemPage();
    EXPECT_TRUE(script.seen().empty());
    EXPECT_EQ(areaTags(), std::vector<IString>{"FIRST"});
    EXPECT_TRUE(notebook->topPage() == notebook->pageHandle(1));
    // Both leaves reached page 1, so there is one refresh per leave.
    EXPECT_EQ(standIn->refreshes, 2);
}

TEST_F(NotebookTest, AnotherDirectoryAppendsItsTagsBehindTheEarlierOnes) {
    const std::string first = dir.file("first");
    const std::string second = dir.file("second");
    std::filesystem::create_directory(first);
    std::filesystem::create_directory(second);
    writeSquishCfg(first, "EchoArea ONE x\nEchoArea SHARED x\n");
    writeSquishCfg(second, "EchoArea SHARED x\nNetArea TWO x\n");
    SquishCfgPath = first.c_str();
    leaveSystemPage();
    notebook->turnToPage(notebook->pageHandle(0));

    IWindow* pathEntry = findWindow(notebook, 3103);
    ASSERT_NE(pathEntry, nullptr);
    clearByKeyboard(pathEntry);
    typeInto(pathEntry, second);
    // Typing into the entry updates SquishCfgPath at once, without leaving the page.
    EXPECT_EQ(SquishCfgPath, second.c_str());
    leaveSystemPage();
    // The second file's tags are appended, duplicates included: SHARED appears twice.
    EXPECT_EQ(areaTags(), (std::vector<IString>{"ONE", "SHARED", "SHARED", "TWO"}));
    EXPECT_EQ(LoadedSquishCfg, IString(second.c_str()) + "\\squish.cfg");
}

// New reads the squish.cfg of the path again at once, so that every page
// offers its tags; leaving the System page then reads nothing more.
TEST_F(NotebookTest, ReadingStartsAfreshAfterNew) {
    writeSquishCfg(dir.path().string(), "EchoArea AREA x\n");
    SquishCfgPath = dir.path().string().c_str();
    leaveSystemPage();
    notebook->turnToPage(notebook->pageHandle(0));
    writeSquishCfg(dir.path().string(), "EchoArea CHANGED x\n");
    sendCommand(5001);
    // The earlier AREA tag is gone, so New replaces the list rather than appending to it.
    EXPECT_EQ(areaTags(), std::vector<IString>{"CHANGED"});
    EXPECT_EQ(LoadedSquishCfg, IString(dir.path().string().c_str()) + "\\squish.cfg");
    leaveSystemPage();
    EXPECT_EQ(areaTags(), std::vector<IString>{"CHANGED"});
}
