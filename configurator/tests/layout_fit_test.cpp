// Every window and page of tulm2 holds its texts: each control's text fits
// the control, and no two sibling controls overlap. One row of the table per
// window; a new notebook page adds its row (notebookPage with its index).
// Each row also saves a screenshot named after it.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QFontInfo>
#include <QMessageBox>

#include "config_notebook.h"
#include "exception.h"
#include "layout_fit.h"
#include "message_box_notices.h"
#include "program_fixture.h"
#include "ui_test_support.h"

namespace {

// Looks at a window while it is shown.
using Check = std::function<void(QWidget* window)>;

// The forward declaration lets LayoutFitTest take WindowRow as its parameter type. WindowRow's
// openers call LayoutFitTest's methods, so it is defined after the class.
struct WindowRow;

class LayoutFitTest : public ProgramTest, public testing::WithParamInterface<WindowRow> {
public:
    // Before any row opens its window, SetUp writes a squish.cfg with one echo area and one
    // netmail area. It then points SquishCfgPath at that directory with a trailing backslash.
    void SetUp() override {
        ProgramTest::SetUp();
        writeFileBytes(dir.file("squish.cfg"),
                       "EchoArea FIDO.GER /var/spool/fido/ger -$\nNetArea NETMAIL /var/spool/fido/net\n");
        SquishCfgPath = IString(dir.path().string()) + "\\";
    }

    // Shows the main window.
    void mainWindowRow(const Check& check) {
        mainWindow->show();
        processEvents();
        check(mainWindow->widget());
    }

    // Shows the modal dialog of a main-window command.
    void dialogRow(unsigned long command, const Check& check) {
        ModalScript script;
        // The inspectFrame callback runs while the dialog is modal. It checks the dialog and then
        // dismisses it by close, so sendCommand can return; finished() confirms the callback ran.
        script.inspectFrame([&check](IFrameWindow& frame) {
            check(frame.widget());
            frame.dismiss(IFrameWindow::dismissedByClose);
        });
        sendCommand(command);
        EXPECT_TRUE(script.finished());
    }

    // Opens a configuration window on notebook page `index`.
    void notebookPageRow(int index, const Check& check) {
        IFrameWindow* frame = openConfigurationWindow();
        ASSERT_NE(frame, nullptr);
        auto* notebook = findWindowAs<ConfigNotebook>(frame, 1017);
        ASSERT_NE(notebook, nullptr);
        // Each step asserts: the page has a window, the turn lands on it, and it is the top page.
        // A wrong index therefore fails here instead of checking some other page.
        ASSERT_NE(notebook->window(notebook->pageHandle(index)), nullptr) << "page " << index << " has no window";
        notebook->turnToPage(notebook->pageHandle(index));
        processEvents();
        ASSERT_EQ(notebook->topPage(), notebook->pageHandle(index));
        check(frame->widget());
    }

    // Leaves the System page for another page while the directory holds no
    // squish.cfg: the notebook's refusal box.
    void refusalBoxRow(const Check& check) {
        IFrameWindow* frame = openConfigurationWindow();
        ASSERT_NE(frame, nullptr);
        auto* notebook = findWindowAs<ConfigNotebook>(frame, 1017);
        ASSERT_NE(notebook, nullptr);
        // Pointing SquishCfgPath at a name that does not exist makes the turn from page 0 to page
        // 1 raise the box. The handler checks it and clicks Ok, and seen confirms the box
        // appeared.
        SquishCfgPath = IString(dir.file("no-squish-here"));
        bool seen = false;
        answerModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen = true;
                check(box);
                box->button(QMessageBox::Ok)->click();
            }
        });
        notebook->turnToPage(notebook->pageHandle(1));
        EXPECT_TRUE(seen);
    }

    // Runs `show`, which shows a message box owned by the main window, and checks the box.
    void messageBoxRow(const std::function<void(MainWindow*)>& show, const Check& check) {
        bool seen = false;
        answerModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            seen = true;
            check(box);
            // Picks No where the box offers it and Ok otherwise, so a question box is declined and
            // a notice is just closed.
            box->button(box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok)->click();
        });
        show(mainWindow);
        EXPECT_TRUE(seen);
    }
};

using RowOpener = std::function<void(LayoutFitTest&, const Check&)>;

struct WindowRow {
    const char* name;  // the test's and the screenshot's name
    RowOpener open;
};

// Lets googletest print a row by its name rather than as raw bytes.
void PrintTo(const WindowRow& row, std::ostream* out) { *out << row.name; }

RowOpener mainWindowRow() {
    return [](LayoutFitTest& test, const Check& check) { test.mainWindowRow(check); };
}

RowOpener dialog(unsigned long command) {
    return [command](LayoutFitTest& test, const Check& check) { test.dialogRow(command, check); };
}

RowOpener notebookPage(int index) {
    return [index](LayoutFitTest& test, const Check& check) { test.notebookPageRow(index, check); };
}

RowOpener messageBox(void (*show)(MainWindow*)) {
    return [show](LayoutFitTest& test, const Check& check) { test.messageBoxRow(show, check); };
}

const IString SOME_FILE = "/home/sysop/fido/tulm2.cfg";

// Each row's name is both the test instance name and the screenshot file name. Notebook page
// indices 0 to 13 follow the notebook's page order.
const WindowRow WINDOWS[] = {
    {"main_window", mainWindowRow()},
    {"about_box", dialog(5010)},
    {"execute_dialog", dialog(5005)},
    {"system_page", notebookPage(0)},
    {"area_groups_page", notebookPage(1)},
    {"move_job_page", notebookPage(2)},
    {"move_exceptions_page", notebookPage(3)},
    {"forward_job_page", notebookPage(4)},
    {"forward_text_page", notebookPage(5)},
    {"forward_exceptions_page", notebookPage(6)},
    {"reject_job_page", notebookPage(7)},
    {"reject_text_page", notebookPage(8)},
    {"reject_exceptions_page", notebookPage(9)},
    {"copy_job_page", notebookPage(10)},
    {"copy_exceptions_page", notebookPage(11)},
    {"kill_job_page", notebookPage(12)},
    {"kill_exceptions_page", notebookPage(13)},
    {"unsaved_changes_box", messageBox([](MainWindow* main) {
         // ConfigModified is set to 1 before the command is raised, so the command has unsaved
         // changes to report and the row expects a box.
         ConfigModified = 1;
         ICommandEvent newCommand(IEvent::command, main, 5001);
         main->raiseEvent(newCommand);
     })},
    {"not_valid_file_box", messageBox([](MainWindow* main) { MessageBoxNotices(main).notValidFile(SOME_FILE); })},
    {"old_file_converted_box",
     messageBox([](MainWindow* main) { MessageBoxNotices(main).oldFileConverted(SOME_FILE); })},
    {"save_failed_box", messageBox([](MainWindow* main) { MessageBoxNotices(main).saveFailed(SOME_FILE); })},
    {"squish_cfg_refusal_box", [](LayoutFitTest& test, const Check& check) { test.refusalBoxRow(check); }},
    {"exception_box", messageBox([](MainWindow* main) {
         IAccessError error("The notebook has no such page.");
         ICommandEvent event(IEvent::command, main, 5001);
         // The error is passed to the window's exception function together with a command event.
         // The message box it shows is the one this row checks.
         IWindow::exceptionFunction()->handleException(error, event);
     })},
};

}  // namespace

TEST_P(LayoutFitTest, EveryControlHoldsItsTextAndNoSiblingsOverlap) {
    const WindowRow& row = GetParam();
    // checked fails the test when an opener never calls the check, for example because the
    // expected modal never appeared. Each fit problem is reported as its own failure.
    bool checked = false;
    row.open(*this, [&](QWidget* window) {
        checked = true;
        for (const std::string& problem : fitProblems(window)) ADD_FAILURE() << problem;
        EXPECT_TRUE(saveScreenshot(window, std::string(row.name) + ".png"));
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutFitTest, testing::ValuesIn(WINDOWS),
                         [](const testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

// The default IFont must resolve to the sans-serif family, and "Helv" 10 must measure the same as
// the default font.
TEST_F(ProgramTest, ControlsDrawInTheFontOfTheDialogUnits) {
    const QFontInfo general(IFont().qFont());
    EXPECT_EQ(general.family(), IFont::sansSerifFamily);
    const IFont helv("Helv", 10);
    EXPECT_EQ(helv.avgCharWidth(), IFont().avgCharWidth());
    EXPECT_EQ(helv.maxCharHeight(), IFont().maxCharHeight());

    IFrameWindow* frame = openConfigurationWindow();
    ASSERT_NE(frame, nullptr);
    const QFontMetrics dialogUnitFont(IFont().qFont());
    // A control whose page sets a font of its own (a text page's "Helv" 8) keeps it.
    for (QWidget* widget : frame->widget()->findChildren<QWidget*>()) {
        // The loop skips widgets that are not controls. It also skips controls that set their own
        // font, except notebooks, which are still measured. Every remaining control must draw with
        // the dialog-unit font's average width and height.
        if (!isControl(widget) ||
            (widget->testAttribute(Qt::WA_SetFont) && !dynamic_cast<INotebook*>(IWindow::windowFor(widget))))
            continue;
        const QFontMetrics drawn(widget->font());
        EXPECT_EQ(drawn.averageCharWidth(), dialogUnitFont.averageCharWidth()) << describe(widget);
        EXPECT_EQ(drawn.height(), dialogUnitFont.height()) << describe(widget);
    }
}
