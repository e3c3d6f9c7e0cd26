/*
 * Implements the main window, whose command handler routes each menu or accelerator command to a
 * private method. New, Open, Save and Save as work on the shared configuration model and the
 * fileName member. New asks about unsaved changes through querySaveChanges, and New or a
 * successful Open rebuilds every page list through showNewConfiguration. Dialogs run modally in
 * frames of their own, while each Configuration Open creates another notebook window that deletes
 * itself when closed.
 */
#include "main_window.h"

#include <algorithm>

#include "about_box.h"
#include "application.h"
#include "area_tags.h"
#include "config_model.h"
#include "config_notebook.h"
#include "desktop.h"
#include "dialog_units.h"
#include "execute_dialog.h"
#include "file_dialog.h"
#include "help_window.h"
#include "main_help.h"
#include "message_box.h"
#include "message_box_notices.h"
#include "page_fill_flags.h"
#include "resource_text.h"

namespace {

enum : unsigned long {
    CMD_NEW = 5001,
    CMD_OPEN = 5002,
    CMD_SAVE = 5003,
    CMD_SAVE_AS = 5004,
    CMD_DO_IT = 5005,
    CMD_CONFIGURATION_OPEN = 5007,
    CMD_HELP = 5009,
    CMD_ABOUT = 5010,
};

constexpr unsigned long CONFIGURATION_WINDOW_ID = 1018;
// FS_ICON and FS_ACCELTABLE make the frame take the icon and accelerator table stored under its
// window id.
constexpr IStyle MAIN_WINDOW_STYLE = IFrameWindow::defaultStyle() | FS_ICON | FS_ACCELTABLE;
// The configuration window loses the minimize and maximize buttons, shell positioning, task-list
// entry and sizing border and gets a plain border, so its size stays fixed.
constexpr IStyle CONFIGURATION_WINDOW_STYLE =
    (IFrameWindow::defaultStyle() &
     ~(FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_SIZEBORDER)) |
    FCF_BORDER;
constexpr IStyle DIALOG_FRAME_STYLE =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | FCF_SHELLPOSITION | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

// Shows a dialog canvas modally in a frame of its own, owned by `owner`.
template <class Dialog>
void showDialog(IWindow* owner) {
    IFrameWindow frame(Dialog::WINDOW_ID, IWindow::desktopWindow(), owner, IRectangle(), DIALOG_FRAME_STYLE);
    Dialog dialog(&frame, &frame);
    frame.setClient(&dialog);
    // The frame starts with an empty rectangle and is then sized so that its client area matches
    // the dialog's own rectangle.
    frame.sizeTo(frame.frameRectFor(dialog.rect()).size());
    dialog.setColor(ICanvas::background, IColor(IColor::dialogBackground));
    frame.setFocus();
    // Returns only when the dialog closes; frame and dialog are locals, destroyed right after.
    frame.showModally();
}

}  // namespace

IRectangle keptOnScreen(const IRectangle& rectangle, const ISize& desktop) {
    // Example on a 1024 by 768 desktop: a 100 by 100 rectangle at x 1000, y 700 becomes x 924
    // (1024 minus 100) and top 768, so y 668; one at y -50 gets top max(50, 100) = 100, so y 0.
    const int x = std::max(0, std::min(rectangle.minX(), desktop.width() - rectangle.width()));
    const int top = std::min(desktop.height(), std::max(rectangle.maxY(), rectangle.height()));
    return IRectangle(IPoint(x, top - rectangle.height()), rectangle.size());
}

MainWindow::MainWindow(IWindow* parent, IWindow* owner)
    : IFrameWindow(WINDOW_ID, parent, owner, IRectangle(), MAIN_WINDOW_STYLE),
      fileName(""),
      clientWindow(WINDOW_ID, this, this, IRectangle(), IStaticText::defaultStyle()),
      menuBar(WINDOW_ID, this),
      title(this, resourceText(WINDOW_ID)) {
    ICommandHandler::handleEventsFor(this);
    setClient(&clientWindow);
    setBackgroundColor(IColor(255, 255, 255));
    setInitialRect();
    IWindow::setExceptionFunction(&exceptionFunction);
    setUpHelp();
}

MainWindow::~MainWindow() {
    // The global exception function is reset only while it is still this window's, so one
    // installed later by other code stays.
    if (IWindow::exceptionFunction() == &exceptionFunction) IWindow::setExceptionFunction(nullptr);
}

void MainWindow::setInitialRect() {
    // The rectangle is given in dialog units and converted before it is kept on screen.
    moveSizeTo(keptOnScreen(convertDialogRect(IRectangle(142, 207, 290, 241)), desktopSize()));
}

bool MainWindow::command(ICommandEvent& event) {
    switch (event.commandId()) {
    case CMD_NEW: newConfiguration(); return true;
    case CMD_OPEN: openConfiguration(); return true;
    case CMD_SAVE: save(); return true;
    case CMD_SAVE_AS: saveAs(); return true;
    case CMD_DO_IT: showDialog<ExecuteDialog>(this); return true;
    case CMD_CONFIGURATION_OPEN: openConfigurationWindow(); return true;
    case CMD_HELP: MainHelpWindow->show(IHelpWindow::general); return true;
    case CMD_ABOUT: showDialog<AboutBox>(this); return true;
    default: return false;
    }
}

// Only a close that the user cancels at the save question is swallowed; every other system command
// goes on.
bool MainWindow::systemCommand(ICommandEvent& event) {
    // Consumed, the close does not go on.
    return event.parameter1().number1() == SC_CLOSE && !querySaveChanges();
}

void MainWindow::newConfiguration() {
    if (!querySaveChanges()) return;
    clearConfiguration();
    // The cleared configuration counts as unchanged, so the next New or close does not ask to save
    // it.
    ConfigModified = 0;
    fileName = "";
    showNewConfiguration();
}

void MainWindow::openConfiguration() {
    IFileDialog::Settings settings;
    settings.setFileName("*.cfg").setOpenDialog();
    IFileDialog dialog(IWindow::desktopWindow(), this, settings, IFileDialog::defaultStyle());
    if (!dialog.pressedOK()) {
        IApplication::current().beep(100, 50);
        return;
    }
    // fileName is set before loading and restored on failure, so a file that could not be loaded
    // never becomes the Save target.
    const IString previousName = fileName;
    fileName = dialog.fileName();
    MessageBoxNotices notices(this);
    if (!loadConfiguration(fileName, notices)) {
        fileName = previousName;
        return;
    }
    showNewConfiguration();
}

void MainWindow::showNewConfiguration() {
    readAreaTagsOfConfiguration();
    clearPageFillFlags();
    ConfigNotebook::refreshTopPages();
}

void MainWindow::save() {
    // With no file name yet, Save behaves like Save as; cancelling that dialog saves nothing.
    if (fileName != "" || saveAsDialog() == 1) saveConfigurationFile();
}

void MainWindow::saveAs() {
    if (saveAsDialog() == 1) saveConfigurationFile();
}

void MainWindow::saveConfigurationFile() {
    MessageBoxNotices notices(this);
    saveConfiguration(fileName, notices);
}

int MainWindow::saveAsDialog() {
    IFileDialog::Settings settings;
    settings.setSaveAsDialog().setFileName(fileName == "" ? IString("tulm2.cfg") : fileName);
    IFileDialog dialog(IWindow::desktopWindow(), this, settings, IFileDialog::defaultStyle() | FDS_ENABLEFILELB);
    if (!dialog.pressedOK()) return 0;
    fileName = dialog.fileName();
    return 1;
}

bool MainWindow::querySaveChanges() {
    if (ConfigModified == 0) return true;
    const IMessageBox::Response answer = IMessageBox(this).show(
        "You have not saved your current configuration!\nSave it now?",
        IMessageBox::yesNoButton | IMessageBox::warningIcon | IMessageBox::applicationModal | IMessageBox::moveable);
    // Cancel here comes from Esc, as the box has only Yes and No buttons; No returns true without
    // saving.
    if (answer == IMessageBox::cancel) return false;
    if (answer == IMessageBox::yes && saveAsDialog() == 1) saveConfigurationFile();
    return true;
}

void MainWindow::openConfigurationWindow() {
    // Cleared first so the new notebook's pages fill their lists from the configuration now in
    // memory.
    clearPageFillFlags();
    IFrameWindow* frame = new IFrameWindow(CONFIGURATION_WINDOW_ID, IWindow::desktopWindow(), this, IRectangle(),
                                           CONFIGURATION_WINDOW_STYLE);
    // Frame and notebook delete themselves with their windows; no pointer is kept, and each
    // command opens another configuration window.
    frame->setAutoDeleteObject();
    ConfigNotebook* notebook = new ConfigNotebook(frame, frame);
    notebook->setAutoDeleteObject();
    frame->setClient(notebook);
    frame->sizeTo(frame->frameRectFor(notebook->rect()).size());
    frame->setFocus();
    frame->show();
}

void MainWindow::setUpHelp() { setUpMainHelp(this); }
