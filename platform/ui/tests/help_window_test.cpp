/*
 * Checks the help window. SetUp writes a help library file into a temporary directory, registers
 * help table 3001 with its subtables, and builds an IHelpWindow on that file and table. The
 * library text is parsed into numbered panels that can be rendered as HTML. The table maps a frame
 * id to a subtable and an extended panel, and each subtable maps control ids to panels. F1
 * searches from the focused control outward through its parents to the frame. Keys help asks a
 * handler on the associated window, and the help window has to stay usable while a modal frame or
 * message box is open.
 */
#include <fstream>
#include <functional>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "application.h"
#include "button.h"
#include "canvas.h"
#include "entry_field.h"
#include "frame_window.h"
#include "handler.h"
#include "help_library.h"
#include "help_window.h"
#include "message_box.h"
#include "static_text.h"
#include "temp_dir.h"
#include "ui_test_support.h"

namespace {

// Each ".panel <number> <title>" line starts a panel whose body follows it. The "999x" header has
// no plain number, so it and its text are skipped, leaving five panels. In the body, a blank line
// separates paragraphs, "- " lines become list items, and <, > and & are escaped.
const char* const library =
    "# test library\n"
    ".panel 100 General\nThe main window.\n"
    ".panel 300 Configuration\nThe notebook.\n"
    ".panel 310 System page\nFirst paragraph\ngoes on.\n\nSecond <paragraph> & more.\n- item one\n- item two\n"
    ".panel 311 Sysop's name\nThe name.\n"
    ".panel 999x broken\nskipped text\n"
    ".panel 500 Keys\nF1 help.\n";

class HelpTest : public testing::Test {
protected:
    void SetUp() override {
        IResourceLibrary& resources = IApplication::current().userResourceLibrary();
        // Frame 3016 uses subtable 3777 and has extended panel 100; frame 3018 uses subtable 3779
        // and has panel 300.
        resources.addHelpTable(3001, {{3016, 3777, 100}, {3018, 3779, 300}});
        resources.addHelpSubtable(3777, {{5009, 100}});
        // Control 3102 leads to panel 311; the page canvas 1001 and the help button 3105 both lead
        // to panel 310.
        resources.addHelpSubtable(3779, {{1001, 310}, {3105, 310}, {3102, 311}});
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before IHelpWindow reads it.
        std::ofstream(dir.file("test.hlp")) << library;
        IHelpWindow::Settings settings;
        settings.setLibraries(IString(dir.file("test.hlp"))).setTitle("Test help").setHelpTable(3001);
        help = std::make_unique<IHelpWindow>(settings);
    }

    // dir is declared before help, so help is destroyed first, while the library file still
    // exists.
    TempDir dir;
    std::unique_ptr<IHelpWindow> help;
};

class KeysHelp : public IHelpHandler {
protected:
    // Answers every keys-help query with panel 500.
    bool queryKeysHelp(IEvent& event) override {
        event.setResult(500);
        return true;
    }
};

TEST_F(HelpTest, LibraryReadsNumberedPanelsAndSkipsBrokenOnes) {
    const HelpLibrary& panels = help->library();
    EXPECT_EQ(panels.panels().size(), 5u);
    ASSERT_NE(panels.panel(310), nullptr);
    EXPECT_EQ(panels.panel(310)->title, "System page");
    EXPECT_EQ(panelHtml(*panels.panel(310)),
              "<h3>System page</h3><p>First paragraph goes on.</p><p>Second &lt;paragraph&gt; &amp; more.</p>"
              "<ul><li>item one</li><li>item two</li></ul>");
    EXPECT_EQ(panels.panel(999), nullptr);
    HelpLibrary missing;
    EXPECT_FALSE(missing.read(dir.file("absent.hlp")));
}

TEST_F(HelpTest, HelpForTheFocusFindsTheControlThenItsParentsThenTheFrame) {
    IFrameWindow mainWindow(3016, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    help->associateWindow(&mainWindow);
    IFrameWindow configuration(3018, nullptr, &mainWindow, IRectangle(0, 0, 400, 300));
    ICanvas page(1001, &configuration, &configuration, IRectangle(0, 0, 400, 300));
    configuration.setClient(&page);
    IEntryField name(3102, &page, &page, IRectangle(16, 90, 159, 98), WS_VISIBLE | WS_TABSTOP);
    IEntryField other(3999, &page, &page, IRectangle(16, 60, 159, 68), WS_VISIBLE | WS_TABSTOP);
    IPushButton helpButton(3105, &page, &page, IRectangle(181, 6, 221, 20), WS_VISIBLE | BS_HELP | WS_TABSTOP);
    configuration.show();
    configuration.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(configuration.widget()));

    name.setFocus();
    // The focused control 3102 has its own entry, panel 311.
    QTest::keyClick(name.widget(), Qt::Key_F1);
    EXPECT_EQ(help->currentPanel(), 311u);
    other.setFocus();
    // Control 3999 has no entry, so the search moves on to its parent page 1001 and finds panel
    // 310.
    QTest::keyClick(other.widget(), Qt::Key_F1);
    EXPECT_EQ(help->currentPanel(), 310u);

    name.setFocus();
    // Clicking the BS_HELP button gives panel 310, the panel that both the button's id and the
    // page's id lead to, and the browser then shows that panel's text.
    QTest::mouseClick(helpButton.widget(), Qt::LeftButton);
    EXPECT_EQ(help->currentPanel(), 310u);
    EXPECT_TRUE(static_cast<QTextBrowser*>(help->widget()->findChild<QTextBrowser*>())
                    ->toPlainText()
                    .contains("First paragraph"));
}

TEST_F(HelpTest, GeneralHelpIsTheExtendedPanelAndKeysHelpAsksTheAssociatedWindow) {
    IFrameWindow mainWindow(3016, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    KeysHelp keys;
    keys.handleEventsFor(&mainWindow);
    help->associateWindow(&mainWindow);
    mainWindow.show();
    mainWindow.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.widget()));
    // General help shows the extended panel of the associated frame's entry, 100 for frame 3016.
    help->show(IHelpWindow::general);
    EXPECT_EQ(help->currentPanel(), 100u);
    // Keys help comes from the KeysHelp handler on the associated window.
    help->show(IHelpWindow::keys);
    EXPECT_EQ(help->currentPanel(), 500u);
}

TEST_F(HelpTest, HelpWindowStaysUsableWhileAModalFrameOrMessageBoxIsOpen) {
    IFrameWindow mainWindow(3016, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    KeysHelp keys;
    keys.handleEventsFor(&mainWindow);
    help->associateWindow(&mainWindow);
    mainWindow.show();
    // The first push button in the help window is its Keys button; the check on panel 500 below
    // confirms it.
    auto* keysButton = help->widget()->findChild<QPushButton*>();
    ASSERT_NE(keysButton, nullptr);
    // Scroll, Keys help and Esc in the help window, then the modal window's own answer.
    auto useHelp = [&](std::function<void()> answer) {
        // answer is captured by copy: the steps run during showModally, after useHelp has returned
        // and its parameter no longer exists.
        answerModal([&, answer](QWidget*) {
            help->show(IResourceId(310));
            auto* browser = help->widget()->findChild<QTextBrowser*>();
            keyAsUser(browser, Qt::Key_End);
            clickAsUser(keysButton);
            EXPECT_EQ(help->currentPanel(), 500u);
            keyAsUser(help->widget(), Qt::Key_Escape);
            EXPECT_FALSE(help->widget()->isVisible());
            answer();
        });
    };

    // Frame 3000 is owned by the main window; the steps end its loop with Esc, which answers
    // dismissedByClose.
    IFrameWindow execute(3000, nullptr, &mainWindow, IRectangle(0, 0, 200, 100), FCF_TITLEBAR | FCF_SYSMENU);
    useHelp([&] { keyAsUser(execute.widget(), Qt::Key_Escape); });
    EXPECT_EQ(execute.showModally(), IFrameWindow::dismissedByClose);

    // For the message box, the final step closes whatever modal widget is active.
    useHelp([] { QApplication::activeModalWidget()->close(); });
    IMessageBox(&mainWindow).show("Refused", IMessageBox::okButton | IMessageBox::errorIcon);
}

TEST_F(HelpTest, AFrameWithoutAnEntryGetsNoHelp) {
    // Id 3015 has no help table entry, so F1 shows nothing and currentPanel stays 0.
    IFrameWindow about(3015, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    help->associateWindow(&about);
    ICanvas client(3015, &about, &about);
    about.setClient(&client);
    about.show();
    about.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about.widget()));
    QTest::keyClick(client.widget(), Qt::Key_F1);
    EXPECT_EQ(help->currentPanel(), 0u);
}

}  // namespace
