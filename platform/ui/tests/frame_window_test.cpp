/*
 * Checks frame windows and the dialogs they own. The fixture registers resources under id 2001, so
 * a frame built with that id takes its title, menu, accelerators and icon from them. CommandLog,
 * attached as a handler, records the command ids and system commands that reach a frame, and its
 * keepOpen flag decides whether a close request is refused. The tests cover placement in
 * lower-left screen coordinates, modal loops and their results, focus and Esc in modal frames,
 * blocking of the owner's windows, close and deletion, titles, message boxes and file dialogs.
 * Steps passed to answerModal are set up before the modal call and receive the modal widget once
 * it is open; each such step has to end the modal loop itself.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "application.h"
#include "button.h"
#include "canvas.h"
#include "entry_field.h"
#include "file_dialog.h"
#include "frame_window.h"
#include "handler.h"
#include "menu_bar.h"
#include "message_box.h"
#include "temp_dir.h"
#include "title.h"
#include "ui_test_support.h"

namespace {

// Icon data that addIcon accepts; the first test checks only that the frame's window icon is not
// null.
const char* const tinyIcon[] = {"2 2 1 1", "x c #102030", "xx", "xx"};

// SetUp runs before every test, so each test finds the same resources under id 2001.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        IResourceLibrary& resources = IApplication::current().userResourceLibrary();
        resources.addString(2001, "Test frame");
        // A File submenu holding items 101 and 102 with a separator between them, and a Help
        // submenu holding item 111. The first test expects each '~' to turn into Qt's '&' mnemonic
        // marker. The "\tF3" text only shows the key; the binding comes from the accelerator table
        // below.
        resources.addMenu(2001, {{100,
                                  IMenuItem::submenu,
                                  "~File",
                                  {
                                      {101, IMenuItem::item, "~Open...\tF3", {}},
                                      {65535, IMenuItem::separator, "", {}},
                                      {102, IMenuItem::item, "~Save\tF2", {}},
                                  }},
                                 {110, IMenuItem::submenu, "~Help", {{111, IMenuItem::item, "~About...", {}}}}});
        // Binds F3 to command 101 and F2 to command 102. The first test asks for the table with
        // FS_ACCELTABLE.
        resources.addAcceleratorTable(2001, {{VK_F3, 101}, {VK_F2, 102}});
        resources.addIcon(2001, {tinyIcon});
    }
};

// Records every command and system command that reaches the windows it handles.
class CommandLog : public ICommandHandler {
public:
    std::vector<unsigned long> commands;
    std::vector<unsigned long> systemCommands;
    bool keepOpen = false;

protected:
    // Returning true marks the command as handled.
    bool command(ICommandEvent& event) override {
        commands.push_back(event.commandId());
        return true;
    }
    // The first number of parameter1 holds the system command code, such as SC_CLOSE. The return
    // value is keepOpen: true refuses the close, so the frame stays visible; false lets the close
    // go on.
    bool systemCommand(ICommandEvent& event) override {
        systemCommands.push_back(event.parameter1().number1());
        return keepOpen;
    }
};

TEST_F(FrameTest, TitleIconMenuAndAcceleratorsComeFromTheResourcesByTheFrameId) {
    // FS_ICON and FS_ACCELTABLE make the frame load the icon and the accelerator table from the
    // resources with its id.
    IFrameWindow frame(2001, nullptr, nullptr, IRectangle(), IFrameWindow::defaultStyle() | FS_ICON | FS_ACCELTABLE);
    IMenuBar menu(2001, &frame);
    CommandLog log;
    log.handleEventsFor(&frame);
    // Key presses are sent to the client, so the accelerators must work while a child of the frame
    // holds the focus.
    ICanvas client(2001, &frame, &frame);
    frame.setClient(&client);
    frame.moveSizeTo(IRectangle(50, 50, 350, 250));
    frame.show();
    frame.setFocus();
    // Without an active window the key clicks below could go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.widget()));

    EXPECT_EQ(frame.titleText(), "Test frame");
    EXPECT_FALSE(frame.mainWindow()->windowIcon().isNull());
    QMenuBar* bar = frame.mainWindow()->menuBar();
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    const QList<QAction*> items = bar->actions()[0]->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "&Open...\tF3");
    EXPECT_TRUE(items[1]->isSeparator());
    // menu.action maps a menu item id to its QAction; item 102 is the third action, after Open and
    // the separator.
    EXPECT_EQ(menu.action(102), items[2]);

    // One menu trigger and two accelerator keys: Save (102), then F3 (101), then F2 (102), giving
    // the order checked below.
    items[2]->trigger();
    QTest::keyClick(client.widget(), Qt::Key_F3);
    QTest::keyClick(client.widget(), Qt::Key_F2);
    EXPECT_EQ(log.commands, (std::vector<unsigned long>{102, 101, 102}));
}

TEST_F(FrameTest, FrameIsPlacedOnTheScreenFromItsLowerLeftAndSizedForItsClient) {
    IFrameWindow frame(2001, nullptr, nullptr);
    IMenuBar menu(2001, &frame);
    ICanvas client(2002, &frame, &frame, IRectangle(0, 0, 200, 100));
    frame.setClient(&client);
    // frameRectFor adds the frame's own parts to a client rectangle. With this style only the menu
    // bar adds height: a 200x100 client gives a frame 200 wide and 100 plus the menu bar height
    // high.
    const IRectangle rectangle = frame.frameRectFor(client.rect());
    EXPECT_EQ(rectangle.width(), 200);
    EXPECT_EQ(rectangle.height(), 100 + frame.mainWindow()->menuBar()->sizeHint().height());

    // Frame coordinates start at the screen's lower left. A bottom of 0 places the 150-high frame
    // on the bottom edge, so its Qt top is the screen height minus 150; its width is 310 - 10 =
    // 300.
    frame.moveSizeTo(IRectangle(10, 0, 310, 150));
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(frame.mainWindow()->geometry(), QRect(10, screenHeight - 150, 300, 150));
}

TEST_F(FrameTest, ModalLoopEndsWithTheDismissResultOrTwoOnClose) {
    IFrameWindow dialog(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    answerModal([&](QWidget* modal) {
        // windowFor maps the modal Qt widget back to the IFrameWindow that owns it.
        EXPECT_EQ(IWindow::windowFor(modal), &dialog);
        // The value given to dismiss becomes the return value of showModally, and the frame is
        // hidden.
        dialog.dismiss(7);
    });
    EXPECT_EQ(dialog.showModally(), 7u);
    EXPECT_FALSE(dialog.isVisible());

    // A close of the widget, rather than a dismiss, makes showModally return dismissedByClose.
    answerModal([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(dialog.showModally(), IFrameWindow::dismissedByClose);
}

// A modal frame opens with the focus on its first tab-stop control, so that
// Enter presses the push button there at once.
TEST_F(FrameTest, AModalFrameOpensWithTheFocusOnItsFirstTabStop) {
    IFrameWindow dialog(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    ICanvas client(2001, &dialog, &dialog);
    dialog.setClient(&client);
    // This entry field has no WS_TABSTOP, so it is passed over and the first tab stop is the ok
    // button (id 2).
    IEntryField noStop(3, &client, &client, IRectangle(10, 60, 150, 80));
    IPushButton ok(2, &client, &client, IRectangle(10, 10, 90, 30), WS_VISIBLE | WS_TABSTOP);
    IPushButton cancel(4, &client, &client, IRectangle(100, 10, 180, 30), WS_VISIBLE | WS_TABSTOP);
    CommandLog log;
    log.handleEventsFor(&client);
    answerModal([&](QWidget* modal) {
        EXPECT_TRUE(ok.hasFocus());
        // Return presses the focused button, which sends command 2 to the client's handler; the
        // loop is then ended with dismiss.
        keyAsUser(modal, Qt::Key_Return);
        dialog.dismiss(1);
    });
    dialog.setFocus();  // as a program does before it shows a modal frame
    dialog.showModally();
    EXPECT_EQ(log.commands, std::vector<unsigned long>{2});
}

TEST_F(FrameTest, EscClosesAModalFrameAsItsSystemMenuDoesAndLeavesAModelessOneOpen) {
    IFrameWindow dialog(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    ICanvas client(2001, &dialog, &dialog);
    dialog.setClient(&client);
    IEntryField entry(3, &client, &client, IRectangle(10, 10, 150, 30), WS_VISIBLE | WS_TABSTOP);
    CommandLog log;
    // The handler is attached to the frame, not the client, so an Esc pressed in the entry must
    // reach the frame as a system command.
    log.handleEventsFor(&dialog);

    // With keepOpen set, the first Esc raises SC_CLOSE but the handler refuses it and the modal
    // window stays visible.
    log.keepOpen = true;
    answerModal([&](QWidget* modal) {
        entry.setFocus();
        QTest::keyClick(entry.widget(), Qt::Key_Escape);
        EXPECT_TRUE(modal->isVisible());
        // Now the second Esc's SC_CLOSE is allowed, and the loop ends with dismissedByClose.
        log.keepOpen = false;
        QTest::keyClick(entry.widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.showModally(), IFrameWindow::dismissedByClose);
    EXPECT_EQ(log.systemCommands, (std::vector<unsigned long>{SC_CLOSE, SC_CLOSE}));
    EXPECT_FALSE(dialog.isVisible());

    // Shown modeless, the same frame ignores Esc: no third system command is recorded.
    dialog.show();
    entry.setFocus();
    QTest::keyClick(entry.widget(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(log.systemCommands.size(), 2u);
}

TEST_F(FrameTest, AModalFrameIsADialogOfItsOwnerThatBlocksTheOwnersWindows) {
    IFrameWindow owner(2001, nullptr, nullptr, IRectangle(0, 0, 300, 200));
    ICanvas ownerClient(2001, &owner, &owner);
    owner.setClient(&ownerClient);
    IPushButton ownerButton(101, &ownerClient, &ownerClient, IRectangle(10, 10, 90, 30));
    // A second frame with the same owner; it is blocked by the modal dialog as well.
    IFrameWindow configuration(2002, nullptr, &owner, IRectangle(0, 0, 300, 200), FCF_TITLEBAR | FCF_SYSMENU);
    ICanvas page(2002, &configuration, &configuration);
    configuration.setClient(&page);
    IPushButton pageButton(102, &page, &page, IRectangle(10, 10, 90, 30));
    CommandLog log;
    log.handleEventsFor(&owner);
    log.handleEventsFor(&configuration);
    owner.show();
    configuration.show();
    // A plain Qt window outside the owner's family; the modal dialog must not block it, so its
    // click counts.
    QWidget other;
    auto* otherButton = new QPushButton("other", &other);
    int otherClicks = 0;
    QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
    other.show();

    // Although defaultStyle is passed, the modal window must be a Qt::Dialog without a minimize
    // button.
    IFrameWindow dialog(2003, nullptr, &owner, IRectangle(0, 0, 200, 100), IFrameWindow::defaultStyle());
    answerModal([&](QWidget* modal) {
        EXPECT_EQ(modal->windowType(), Qt::Dialog);
        EXPECT_FALSE(modal->windowFlags() & Qt::WindowMinimizeButtonHint);
        ASSERT_NE(modal->windowHandle(), nullptr);
        // The dialog's transient parent is the owner's window handle, which ties it to the owner.
        EXPECT_EQ(modal->windowHandle()->transientParent(), owner.widget()->windowHandle());
        // Clicks on the owner and on the other owned frame are dropped while the dialog is open
        // (the log stays empty); the plain window's click gets through.
        clickAsUser(ownerButton.widget());
        clickAsUser(pageButton.widget());
        clickAsUser(otherButton);
        dialog.dismiss(1);
    });
    dialog.showModally();
    EXPECT_TRUE(log.commands.empty());
    EXPECT_EQ(otherClicks, 1);
    // Once the loop is over, both frames accept clicks again and record 101 then 102.
    clickAsUser(ownerButton.widget());
    clickAsUser(pageButton.widget());
    EXPECT_EQ(log.commands, (std::vector<unsigned long>{101, 102}));
}

TEST_F(FrameTest, SystemCloseAsksTheHandlersFirstAndAClosedFrameIsDeleted) {
    auto* frame = new IFrameWindow(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    // With auto-delete set the frame deletes itself after it closes; the QPointer shows when its
    // widget is gone.
    frame->setAutoDeleteObject();
    QPointer<QWidget> widget = frame->widget();
    CommandLog log;
    log.handleEventsFor(frame);
    frame->show();

    log.keepOpen = true;
    // A close of the widget counts as a close by the user: the handlers get SC_CLOSE first, and
    // keepOpen refuses it.
    widget->close();
    EXPECT_EQ(log.systemCommands, std::vector<unsigned long>{SC_CLOSE});
    EXPECT_TRUE(widget->isVisible());

    log.keepOpen = false;
    widget->close();
    // Deletion is deferred; sending the posted DeferredDelete events carries it out, after which
    // the QPointer is null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log.systemCommands.size(), 2u);
    EXPECT_TRUE(widget.isNull());
}

TEST_F(FrameTest, CloseByTheProgramRaisesNoSystemCommand) {
    IFrameWindow frame(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    CommandLog log;
    log.handleEventsFor(&frame);
    frame.show();
    // A close called by the program bypasses the handlers, so no SC_CLOSE is recorded. The widget
    // is released, and widget() then returns nullptr while the object itself lives on.
    frame.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(log.systemCommands.empty());
    EXPECT_EQ(frame.widget(), nullptr);
}

TEST_F(FrameTest, TitleJoinsObjectAndViewText) {
    IFrameWindow frame(2001, nullptr, nullptr);
    // The title object's text becomes the whole frame title until a view text is set; then the two
    // are joined with " - ".
    ITitle title(&frame, "Corvander/2");
    EXPECT_EQ(frame.titleText(), "Corvander/2");
    title.setViewText("tulm2.cfg");
    EXPECT_EQ(frame.titleText(), "Corvander/2 - tulm2.cfg");
}

TEST_F(FrameTest, MessageBoxShowsTheOwnersTitleUnlessGivenOneAndReturnsTheAnswer) {
    IFrameWindow frame(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    ICanvas client(2002, &frame, &frame);
    frame.setClient(&client);
    std::string text, title;
    // Records the text and title that the next message box shows and answers it with No.
    answerMessageBox(QMessageBox::No, &text, &title);
    IMessageBox box(&client);
    EXPECT_EQ(box.show("You have not saved your current configuration!\nSave it now?",
                       IMessageBox::yesNoButton | IMessageBox::warningIcon | IMessageBox::applicationModal),
              IMessageBox::no);
    EXPECT_EQ(text, "You have not saved your current configuration!\nSave it now?");
    // With no title of its own, the box takes the title of the frame that owns the client, which
    // comes from the string resource.
    EXPECT_EQ(title, "Test frame");

    // A null text pointer leaves the text unrecorded; only the title is checked here.
    answerMessageBox(QMessageBox::Cancel, nullptr, &title);
    box.setTitle("IAccessError");
    EXPECT_EQ(box.show("x", IMessageBox::okCancelButton | IMessageBox::informationIcon), IMessageBox::cancel);
    EXPECT_EQ(title, "IAccessError");
}

// Esc and the close button of a Yes/No box answer neither Yes nor No; its two
// buttons are all that the box shows.
TEST_F(FrameTest, EscOrClosingAYesNoBoxAnswersCancel) {
    IFrameWindow frame(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    ICanvas client(2002, &frame, &frame);
    frame.setClient(&client);
    IMessageBox box(&client);
    const unsigned style = IMessageBox::yesNoButton | IMessageBox::warningIcon | IMessageBox::applicationModal;
    int shownButtons = 0;
    // Counts the visible buttons, then presses Esc in the box.
    answerModal([&](QWidget* modal) {
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->isVisible()) ++shownButtons;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // Esc answers cancel, although the box has only Yes and No.
    EXPECT_EQ(box.show("Save it now?", style), IMessageBox::cancel);
    EXPECT_EQ(shownButtons, 2);
    // A close of the box answers cancel as well.
    answerModal([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(box.show("Save it now?", style), IMessageBox::cancel);
    answerMessageBox(QMessageBox::Yes);
    EXPECT_EQ(box.show("Save it now?", style), IMessageBox::yes);
    // In an OK-only box, Esc answers ok.
    answerModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(box.show("Refused", IMessageBox::okButton | IMessageBox::errorIcon), IMessageBox::ok);
}

TEST_F(FrameTest, FileDialogReturnsTheChosenFullNameOrNothingOnCancel) {
    // TempDir supplies a real directory, so the chosen name is a full path.
    TempDir dir;
    IFrameWindow frame(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    const std::string chosen = dir.file("tulm2.cfg");
    answerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // setSaveAsDialog opens the dialog in save mode.
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile(QString::fromStdString(chosen));
        // accept is a slot, so invokeMethod can call it by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    IFileDialog::Settings settings;
    settings.setSaveAsDialog().setFileName("tulm2.cfg");
    // Building IFileDialog shows the dialog modally; the steps above run while it is open, so
    // pressedOK and fileName hold their values once construction returns.
    IFileDialog save(nullptr, &frame, settings, FDS_ENABLEFILELB);
    EXPECT_TRUE(save.pressedOK());
    EXPECT_EQ(save.fileName().str(), chosen);

    // Rejecting the dialog leaves pressedOK false.
    answerModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    IFileDialog::Settings openSettings;
    openSettings.setOpenDialog().setFileName("*.cfg");
    IFileDialog open(nullptr, &frame, openSettings);
    EXPECT_FALSE(open.pressedOK());
}

}  // namespace

namespace {

TEST_F(FrameTest, ModalDialogWithShellPositionIsCentredOverItsOwner) {
    IFrameWindow owner(2001, nullptr, nullptr, IRectangle(100, 100, 500, 400));
    // With an owner, FCF_SHELLPOSITION and an empty rectangle, the dialog is placed by its owner:
    // showModally centres it over the owner and keeps the 200x100 size set by sizeTo.
    IFrameWindow dialog(2001, nullptr, &owner, IRectangle(),
                        FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | FCF_SHELLPOSITION);
    dialog.sizeTo(ISize(200, 100));
    answerModal([&](QWidget*) { dialog.dismiss(1); });
    dialog.showModally();
    EXPECT_EQ(dialog.mainWindow()->geometry().center(), owner.mainWindow()->geometry().center());
    EXPECT_EQ(dialog.rect().size(), ISize(200, 100));
}

TEST_F(FrameTest, TheMessageLoopEndsWhenAFrameWithoutOwnerIsClosed) {
    auto* mainWindow = new IFrameWindow(2001, nullptr, nullptr, IRectangle(0, 0, 200, 100));
    mainWindow->setAutoDeleteObject();
    // An owned frame: closing it must not end the message loop.
    IFrameWindow configuration(2001, nullptr, mainWindow, IRectangle(0, 0, 200, 100));
    configuration.show();
    mainWindow->show();
    QPointer<QWidget> mainWidget = mainWindow->widget();
    bool ranOn = false;
    // First the owned frame closes; ranOn proves the loop still runs when the second timer fires
    // 20 ms later.
    QTimer::singleShot(0, [&] { configuration.close(); });
    QTimer::singleShot(20, [&] {
        ranOn = true;
        // Closing the frame without an owner makes run() return; its auto-delete then takes effect
        // after the DeferredDelete events are sent.
        mainWidget->close();
    });
    IApplication::current().run();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ranOn);
    EXPECT_EQ(configuration.widget(), nullptr);
    EXPECT_TRUE(mainWidget.isNull());
}

}  // namespace
