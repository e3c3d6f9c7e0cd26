// tulm2 on a desktop with a window manager (Xvfb and openbox): what the
// window manager makes of the modal dialogs, and the help window while one is
// open, driven with the X tools as a user's keyboard and mouse would.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "button.h"
#include "canvas.h"
#include "desktop_session.h"
#include "handler.h"
#include "help_window.h"
#include "main_help.h"
#include "program_fixture.h"
#include "ui_test_support.h"

namespace {

// The Motif window-manager hints: which functions and decorations a window asks for.
constexpr unsigned long MWM_HINTS_FUNCTIONS = 0x1;
constexpr unsigned long MWM_HINTS_DECORATIONS = 0x2;
constexpr unsigned long MWM_FUNC_MINIMIZE = 0x8;
constexpr unsigned long MWM_DECOR_MINIMIZE = 0x20;

std::string hex(unsigned long id) {
    std::ostringstream text;
    text << "0x" << std::hex << id;
    return text.str();
}

class DesktopTest : public ProgramTest {
protected:
    static void SetUpTestSuite() {
        if (!DesktopSession::available()) {
            unavailable() = "Xvfb, openbox, xprop, xwininfo or xdotool is not installed (scripts/setup.sh)";
            return;
        }
        session() = new DesktopSession;
        if (!session()->start()) {
            unavailable() = session()->error();
            return;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

    static void TearDownTestSuite() {
        delete session();
        session() = nullptr;
    }

    void SetUp() override {
        if (!unavailable().empty()) {
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << unavailable();
            GTEST_SKIP() << unavailable();
        }
        ProgramTest::SetUp();
        ASSERT_TRUE(waitUntil([this] { return viewable(nativeWindowId(mainWindow)); }));
    }

    void TearDown() override {
        if (unavailable().empty()) ProgramTest::TearDown();
    }

    static DesktopSession*& session() {
        static DesktopSession* desktop = nullptr;
        return desktop;
    }
    static std::string& unavailable() {
        static std::string reason;
        return reason;
    }

    std::string x(const std::string& command) { return session()->run(command); }
    bool viewable(unsigned long id) { return x("xwininfo -id " + hex(id)).find("IsViewable") != std::string::npos; }
    std::string property(unsigned long id, const std::string& name) { return x("xprop -id " + hex(id) + " " + name); }
    unsigned long activeWindow() { return std::strtoul(x("xdotool getactivewindow").c_str(), nullptr, 10); }
    // A value of xwininfo's report, such as "Width".
    int windowInfo(unsigned long id, const std::string& name) {
        const std::string info = x("xwininfo -id " + hex(id));
        const std::size_t at = info.find(name + ":");
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + name.size() + 1);
    }
    // Saves the window as the desktop shows it, with the window manager's frame.
    bool saveDesktopScreenshot(unsigned long id, const std::string& path) {
        int left = 0, right = 0, top = 0, bottom = 0;
        const std::string extents = property(id, "_NET_FRAME_EXTENTS");
        std::sscanf(extents.c_str() + std::min(extents.size(), extents.find('=') + 1), "%d, %d, %d, %d", &left, &right,
                    &top, &bottom);
        const int x1 = windowInfo(id, "Absolute upper-left X") - left;
        const int y1 = windowInfo(id, "Absolute upper-left Y") - top;
        return saveScreenArea(IRectangle(x1, y1, x1 + left + windowInfo(id, "Width") + right,
                                         y1 + top + windowInfo(id, "Height") + bottom),
                              path);
    }
    // Lets tulm2 and the window manager handle what has been sent so far: the
    // window manager answers requests in order, so once it has taken a later
    // one (the number of desktops), it has taken every earlier one.
    bool settle(int desktops) {
        x("xdotool set_num_desktops " + std::to_string(desktops));
        return waitUntil([&] {
            return x("xprop -root _NET_NUMBER_OF_DESKTOPS").find("= " + std::to_string(desktops)) != std::string::npos;
        });
    }
    // What the window manager makes of a modal frame of the main window.
    void expectDialogOfTheMainWindow(IFrameWindow& frame, const std::string& screenshot) {
        const unsigned long id = nativeWindowId(&frame);
        ASSERT_TRUE(waitUntil([&] { return viewable(id) && activeWindow() == id; })) << screenshot;
        EXPECT_NE(property(id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
        EXPECT_NE(property(id, "WM_TRANSIENT_FOR").find(hex(nativeWindowId(mainWindow))), std::string::npos);
        EXPECT_NE(property(id, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);
        unsigned long flags = 0, functions = 0, decorations = 0;
        std::istringstream hints(property(id, "_MOTIF_WM_HINTS").substr(property(id, "_MOTIF_WM_HINTS").find('=') + 1));
        char comma = 0;
        hints >> std::hex >> flags >> comma >> functions >> comma >> decorations;
        EXPECT_EQ(flags & (MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS), MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS);
        EXPECT_EQ(functions & MWM_FUNC_MINIMIZE, 0u) << functions;
        EXPECT_EQ(decorations & MWM_DECOR_MINIMIZE, 0u) << decorations;
        EXPECT_TRUE(waitUntil([&] {
            return screenShows(
                &frame, IPoint(windowInfo(id, "Absolute upper-left X"), windowInfo(id, "Absolute upper-left Y")));
        }));
        EXPECT_TRUE(saveDesktopScreenshot(id, screenshot));

        // A minimise request minimises the dialog with its main window, or not at
        // all: no main window stays on view that the dialog blocks.
        x("xdotool windowminimize " + std::to_string(id));
        ASSERT_TRUE(settle(2));
        EXPECT_EQ(viewable(id), viewable(nativeWindowId(mainWindow)));
        x("xdotool windowmap " + std::to_string(nativeWindowId(mainWindow)) + " windowmap " + std::to_string(id) +
          " windowactivate " + std::to_string(id));
        ASSERT_TRUE(settle(1));
        ASSERT_TRUE(waitUntil([&] { return viewable(id) && activeWindow() == id; }));

        x("xdotool key Escape");
        EXPECT_TRUE(waitUntil([&] { return !frame.isVisible(); }));
        EXPECT_EQ(frame.result(), IFrameWindow::dismissedByClose);
    }
};

TEST_F(DesktopTest, AboutAndExecuteAreDialogsOfTheMainWindowThatEscCloses) {
    ModalScript script;
    script.inspectFrame([this](IFrameWindow& frame) { expectDialogOfTheMainWindow(frame, "desktop_about_box.png"); });
    script.inspectFrame(
        [this](IFrameWindow& frame) { expectDialogOfTheMainWindow(frame, "desktop_execute_dialog.png"); });
    sendCommand(5010);
    sendCommand(5005);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(waitUntil([this] { return viewable(nativeWindowId(mainWindow)); }));
}

// The About box opens with the focus on OK: Enter, the first key the user
// presses, closes it.
TEST_F(DesktopTest, EnterRightAfterTheAboutBoxOpensClosesIt) {
    ModalScript script;
    script.inspectFrame([this](IFrameWindow& frame) {
        const unsigned long id = nativeWindowId(&frame);
        EXPECT_TRUE(waitUntil([&] { return viewable(id) && activeWindow() == id; }));
        x("xdotool key Return");
        EXPECT_TRUE(waitUntil([&] { return !frame.isVisible(); }));
        EXPECT_EQ(frame.result(), 2u);
        if (frame.isVisible()) frame.dismiss(IFrameWindow::dismissedByClose);
    });
    sendCommand(5010);
    EXPECT_TRUE(script.finished());
}

TEST_F(DesktopTest, HelpWindowWorksWhileExecuteIsOpen) {
    ModalScript script;
    script.inspectFrame([this](IFrameWindow& frame) {
        const unsigned long id = nativeWindowId(&frame);
        ASSERT_TRUE(waitUntil([&] { return viewable(id) && activeWindow() == id; }));
        findWindow(&frame, 102)->setFocus();
        x("xdotool key F1");
        ASSERT_TRUE(waitUntil([] { return isShown(*MainHelpWindow); }));
        EXPECT_EQ(MainHelpWindow->currentPanel(), 220u);
        const unsigned long help = nativeWindowId(*MainHelpWindow);
        ASSERT_TRUE(waitUntil([&] { return viewable(help); }));

        const IPoint keys = keysHelpButtonInWindow(*MainHelpWindow);
        x("xdotool mousemove --window " + std::to_string(help) + " " + std::to_string(keys.x()) + " " +
          std::to_string(keys.y()) + " click 1");
        EXPECT_TRUE(waitUntil([] { return MainHelpWindow->currentPanel() == 100u; }));
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == help; }));
        x("xdotool key Escape");
        EXPECT_TRUE(waitUntil([&] { return !isShown(*MainHelpWindow); }));
        EXPECT_TRUE(frame.isVisible());

        x("xdotool windowactivate " + std::to_string(id));
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == id; }));
        x("xdotool key Escape");
        EXPECT_TRUE(waitUntil([&] { return !frame.isVisible(); }));
    });
    sendCommand(5005);
    EXPECT_TRUE(script.finished());
}

// A page with equal mnemonics, as the job pages have ("~Select all" twice and "~Save").
class MnemonicPage : public ICanvas, public ICommandHandler {
public:
    explicit MnemonicPage(IFrameWindow* frame)
        : ICanvas(1001, frame, frame, IRectangle(0, 0, 300, 60)),
          selectSource(4108, this, this, IRectangle(10, 20, 95, 45), WS_VISIBLE | WS_TABSTOP),
          selectMembers(4109, this, this, IRectangle(105, 20, 190, 45), WS_VISIBLE | WS_TABSTOP),
          save(4111, this, this, IRectangle(200, 20, 285, 45), WS_VISIBLE | BS_DEFAULT | WS_TABSTOP) {
        ICommandHandler::handleEventsFor(this);
        selectSource.setText("~Select all");
        selectMembers.setText("~Select all");
        save.setText("~Save");
    }
    IPushButton selectSource;
    IPushButton selectMembers;
    IPushButton save;
    std::vector<unsigned long> commands;

protected:
    bool command(ICommandEvent& event) override {
        commands.push_back(event.commandId());
        return true;
    }
};

TEST_F(DesktopTest, AltWithAnEqualMnemonicMovesThroughItsButtonsAndEnterPressesTheFocusedOne) {
    auto* frame = new IFrameWindow(1018, IWindow::desktopWindow(), mainWindow, IRectangle(0, 0, 300, 60),
                                   FCF_TITLEBAR | FCF_SYSMENU);
    frame->setAutoDeleteObject();
    auto* page = new MnemonicPage(frame);
    page->setAutoDeleteObject();
    frame->setClient(page);
    frame->show();
    frame->setFocus();
    const unsigned long id = nativeWindowId(frame);
    ASSERT_TRUE(waitUntil([&] { return viewable(id) && activeWindow() == id; }));

    for (IPushButton* next : {&page->selectSource, &page->selectMembers, &page->save, &page->selectSource}) {
        x("xdotool key alt+s");
        EXPECT_TRUE(waitUntil([&] { return next->hasFocus(); })) << next->id();
    }
    x("xdotool key alt+s Return");
    EXPECT_TRUE(waitUntil([&] { return !page->commands.empty(); }));
    EXPECT_EQ(page->commands, std::vector<unsigned long>{4109});
}

}  // namespace

namespace {

// The desktop session itself, with a window manager of the test's making.
class DesktopSessionTest : public testing::Test {
protected:
    void SetUp() override {
        if (!DesktopSession::available()) {
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "Xvfb or openbox is not installed (scripts/setup.sh)";
            GTEST_SKIP() << "Xvfb or openbox is not installed";
        }
        if (const char* display = std::getenv("DISPLAY")) savedDisplay = display;
    }

    void TearDown() override {
        if (savedDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", savedDisplay.c_str(), 1);
    }

    // A window manager: the shell script `body`.
    std::vector<std::string> windowManager(const std::string& body) {
        const std::string path = dir.file("window-manager.sh");
        writeFileBytes(path, "#!/bin/sh\n" + body);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return {path};
    }

    int lineCount(const std::string& path) {
        const std::string text = readFileBytes(path);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    TempDir dir;
    std::string savedDisplay;
};

}  // namespace

// A window manager that ends at once is started three times, each time on a
// fresh X server, and what it said is in the failure.
TEST_F(DesktopSessionTest, AWindowManagerThatEndsAtStartUpIsTriedAgainAndItsOutputShown) {
    const std::string starts = dir.file("starts");
    DesktopSession session(
        windowManager("echo $DISPLAY >> " + starts + "\necho 'cannot open the display' >&2\nexit 3\n"));
    EXPECT_FALSE(session.start());
    EXPECT_EQ(lineCount(starts), 3);
    const std::string& error = session.error();
    EXPECT_NE(error.find("try 3: "), std::string::npos) << error;
    EXPECT_NE(error.find("ended with exit code 3"), std::string::npos) << error;
    EXPECT_NE(error.find("its output: cannot open the display"), std::string::npos) << error;
}

// A window manager that ends the first time and stays the second: the session comes up.
TEST_F(DesktopSessionTest, ASecondTryWithAFreshServerCanSucceed) {
    const std::string mark = dir.file("started-once");
    DesktopSession session(windowManager("if [ ! -e " + mark + " ]; then touch " + mark +
                                         "; echo 'gone at once' >&2; exit 1; fi\nexec openbox --sm-disable\n"));
    ASSERT_TRUE(session.start()) << session.error();
    EXPECT_FALSE(session.display().empty());
    EXPECT_NE(session.run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id"), std::string::npos);
}

// The application is made by the first test, once its desktop runs.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Memory that the system's font, X and D-Bus libraries keep for the whole process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libxcb\nleak:libX11\nleak:libdbus-1.so\n";
}
