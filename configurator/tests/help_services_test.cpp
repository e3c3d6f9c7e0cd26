/*
 * Tests two services of the window layer: the message box shown when a command handler throws, and
 * the main help window's choice of panel for F1, help buttons, menu items and the general and keys
 * requests. ExceptionBoxTest installs an ExceptionHandlerFn for each test and removes it again.
 * Each case arranges the box's answer with answerMessageBox before the click that throws. The help
 * tests share one main window that testMainWindow builds on first use, loading the resources and
 * setting up help before MainHelpWindow is read.
 */
#include <string>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include "application.h"
#include "button.h"
#include "canvas.h"
#include "entry_field.h"
#include "exception.h"
#include "exception_handler_fn.h"
#include "frame_window.h"
#include "handler.h"
#include "help_window.h"
#include "layout_fit.h"
#include "main_help.h"
#include "menu_bar.h"
#include "program_resources.h"
#include "ui_test_support.h"

namespace {

// The program's resources and help, set up once on a main window of the test's own.
IFrameWindow* testMainWindow() {
    // The lambda runs only on the first call, so every help test in the process shares one frame,
    // one menu bar and one help setup; the frame is allocated with new and never deleted.
    static IFrameWindow* mainWindow = [] {
        loadProgramResources(IApplication::current().userResourceLibrary());
        auto* frame = new IFrameWindow(MAIN_WINDOW_ID, nullptr, nullptr, IRectangle(100, 300, 400, 360),
                                       IFrameWindow::defaultStyle() | FS_ICON | FS_ACCELTABLE);
        // Static so the menu bar outlives the lambda along with the frame; as a local it would be
        // destroyed when the lambda returns.
        static IMenuBar menu(MAIN_WINDOW_ID, frame);
        setUpMainHelp(frame);
        return frame;
    }();
    return mainWindow;
}

// ASSERT_TRUE returns from this void function on failure, so focus is only set on a frame that was
// shown active.
void activate(IFrameWindow& frame) {
    ASSERT_TRUE(showActive(frame.widget()));
    frame.setFocus();
}

// Throws its exception member from every command and counts the calls, so a test can check that
// one click ran the handler exactly once.
class Thrower : public ICommandHandler {
public:
    IException exception;
    int commands = 0;

protected:
    bool command(ICommandEvent&) override {
        ++commands;
        throw exception;
    }
};

class AccessThrower : public ICommandHandler {
protected:
    bool command(ICommandEvent&) override { throw IAccessError("The combination box has no line 0."); }
};

class ExceptionBoxTest : public testing::Test {
protected:
    ExceptionBoxTest()
        : frame(4000, nullptr, nullptr, IRectangle(0, 0, 200, 100)),
          page(4001, &frame, &frame),
          button(4002, &page, &page, IRectangle(10, 10, 60, 30)) {
        frame.setClient(&page);
        // Handler exceptions go to exceptionFunction while the fixture lives; the destructor
        // resets it to nullptr before the members are destroyed, and exceptionFunction, declared
        // first, is destroyed last.
        IWindow::setExceptionFunction(&exceptionFunction);
    }
    ~ExceptionBoxTest() override { IWindow::setExceptionFunction(nullptr); }

    ExceptionHandlerFn exceptionFunction;
    IFrameWindow frame;
    ICanvas page;
    IPushButton button;
};

TEST_F(ExceptionBoxTest, ShowsTheOldestTextWithTheClassNameAsCaptionAndOkGoesOn) {
    struct Case {
        std::vector<const char*> texts;
        const char* expected;
    } cases[] = {
        {{"raised first", "added later"}, "Encountered an exception:\n\nraised first"},
        {{"only text"}, "Encountered an exception:\n\nonly text"},
        {{}, "Encountered an exception:\n\nNo error text available"},
    };
    // With the texts raised first then added later the box shows raised first, the first text
    // added; with no text it falls back to No error text available.
    for (const Case& c : cases) {
        Thrower thrower;
        for (const char* text : c.texts) thrower.exception.addText(text);
        // Attached to the page, which owns the button, so the button's click reaches command.
        thrower.handleEventsFor(&page);
        std::string text, title;
        answerMessageBox(QMessageBox::Ok, &text, &title);
        button.click();
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(title, "IException");
        EXPECT_EQ(thrower.commands, 1);
        EXPECT_FALSE(IApplication::current().isLeavingMessageLoop());
        // Detached before thrower goes out of scope at the end of the iteration, so the page keeps
        // no handler that no longer exists and each case sees only its own.
        thrower.stopHandlingEventsFor(&page);
    }

    AccessThrower accessThrower;
    accessThrower.handleEventsFor(&page);
    std::string title;
    answerMessageBox(QMessageBox::Ok, nullptr, &title);
    button.click();
    EXPECT_EQ(title, "IAccessError");
}

TEST_F(ExceptionBoxTest, CancelLetsTheExceptionLeaveTheMessageLoop) {
    AccessThrower thrower;
    thrower.handleEventsFor(&page);
    // Deferred with a zero timer so the click happens inside run's message loop; Cancel lets the
    // IAccessError propagate out of run, and the leaving flag is clear again afterwards.
    QTimer::singleShot(0, [this] {
        answerMessageBox(QMessageBox::Cancel);
        button.click();
    });
    EXPECT_THROW(IApplication::current().run(), IAccessError);
    EXPECT_FALSE(IApplication::current().isLeavingMessageLoop());
}

// F1 with the focus on `control`; 1 when no panel was shown.
unsigned long f1On(IWindow& control) {
    MainHelpWindow->show(IResourceId(1));
    activate(*static_cast<IFrameWindow*>(control.frameWindow()));
    control.setFocus();
    QTest::keyClick(control.widget(), Qt::Key_F1);
    return MainHelpWindow->currentPanel();
}

TEST(MainHelp, F1AndHelpButtonsFindTheirPanelsThroughTheHelpTables) {
    IFrameWindow* mainWindow = testMainWindow();
    IFrameWindow configuration(1018, nullptr, mainWindow, IRectangle(0, 0, 400, 300));
    ICanvas systemPage(1001, &configuration, &configuration, IRectangle(0, 0, 400, 300));
    configuration.setClient(&systemPage);
    IEntryField path(3103, &systemPage, &systemPage, IRectangle(16, 60, 219, 68), WS_VISIBLE | WS_TABSTOP);
    IPushButton help(3105, &systemPage, &systemPage, IRectangle(181, 6, 221, 20), WS_VISIBLE | BS_HELP | WS_TABSTOP);
    activate(configuration);
    // F1 and the help button look the panel up by the window and control ids given above, so
    // changing an id changes which panel is expected.
    EXPECT_EQ(f1On(path), 312u);
    path.setFocus();
    QTest::mouseClick(help.widget(), Qt::LeftButton);
    // The help button gives 310 even though the entry field, whose own panel is 312, has the
    // focus.
    EXPECT_EQ(MainHelpWindow->currentPanel(), 310u);
    configuration.hide();

    IFrameWindow execute(1000, nullptr, mainWindow, IRectangle(0, 0, 200, 150));
    ICanvas dialog(1000, &execute, &execute);
    execute.setClient(&dialog);
    IPushButton kill(104, &dialog, &dialog, IRectangle(10, 10, 60, 30), WS_VISIBLE | WS_TABSTOP);
    activate(execute);
    EXPECT_EQ(f1On(kill), 240u);
    // The canvas itself gives 200, while the kill button on it gives 240.
    EXPECT_EQ(f1On(dialog), 200u);
    execute.hide();

    IFrameWindow about(1015, nullptr, mainWindow, IRectangle(0, 0, 200, 150));
    ICanvas aboutBox(1015, &about, &about);
    about.setClient(&aboutBox);
    activate(about);
    // The about window has no panel, so the result is 1.
    EXPECT_EQ(f1On(aboutBox), 1u);
}

TEST(MainHelp, GeneralHelpKeysHelpAndHelpOnMenuItems) {
    IFrameWindow* mainWindow = testMainWindow();
    activate(*mainWindow);
    MainHelpWindow->show(IHelpWindow::general);
    EXPECT_EQ(MainHelpWindow->currentPanel(), 100u);

    MainHelpWindow->show(IResourceId(310));
    MainHelpWindow->show(IHelpWindow::keys);
    // After panel 310, keys shows 100 again, so the check cannot pass on leftover state.
    EXPECT_EQ(MainHelpWindow->currentPanel(), 100u);

    QMenu* file = mainWindow->mainWindow()->menuBar()->actions()[0]->menu();
    file->popup(QPoint(0, 0));
    // Highlights the sixth item of the first menu; F1 on it gives that item's panel, 114.
    file->setActiveAction(file->actions()[5]);
    QTest::keyClick(file, Qt::Key_F1);
    file->close();
    EXPECT_EQ(MainHelpWindow->currentPanel(), 114u);
}

TEST(MainHelp, HelpWindowShowsThePanelsOfTheInstalledLibrary) {
    testMainWindow();
    EXPECT_EQ(MainHelpWindow->widget()->windowTitle().toStdString(), "Corvander/2 - Help Window");
    MainHelpWindow->show(IResourceId(310));
    const QString shown = MainHelpWindow->widget()->findChild<QTextBrowser*>()->toPlainText();
    EXPECT_TRUE(shown.startsWith("System page")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("squish.cfg"));
    expectFitAndSaveScreenshot(MainHelpWindow->widget(), "tulm2_help_window.png");
}

}  // namespace
