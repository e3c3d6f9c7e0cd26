// Every window and page of tulm2 holds its texts: each control's text fits
// the control, and no two sibling controls overlap. One row of the table per
// window; a new notebook page adds its row (notebookPage with its index).
// Each row also saves a screenshot named after it.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>

#include "config_notebook.h"
#include "exception.h"
#include "message_box_notices.h"
#include "program_fixture.h"
#include "ui_test_support.h"

namespace {

// Looks at a window while it is shown.
using Check = std::function<void(QWidget* window)>;

QString shownText(const QString& text)
{
    QString shown = text;
    shown.replace("&&", QString(QChar(1)));
    shown.remove('&');
    shown.replace(QChar(1), '&');
    return shown;
}

std::string describe(const QWidget* widget)
{
    const IWindow* window = IWindow::windowFor(widget);
    std::string name = widget->metaObject()->className();
    if (window && window->widget() == widget)
        name += " " + std::to_string(window->id());
    return name;
}

// The controls that the program places itself: the widgets of its IWindows.
bool isControl(const QWidget* widget)
{
    const IWindow* window = IWindow::windowFor(widget);
    return window && window->widget() == widget && !widget->isWindow();
}

// What a widget needs to show its text whole, or an empty size when it does not say.
QSize neededSize(const QWidget* widget)
{
    const QFontMetrics metrics(widget->font());
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty())
            return QSize();
        if (label->wordWrap())
            return QSize(0, label->heightForWidth(label->width()));
        const QStringList lines = label->text().split('\n');
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const QMargins margins = label->contentsMargins();
        return QSize(width + margins.left() + margins.right() + 2 * label->margin(),
                     metrics.height() + (lines.size() - 1) * metrics.lineSpacing() + margins.top() +
                         margins.bottom() + 2 * label->margin());
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return widget->sizeHint();
    if (auto* button = qobject_cast<const QPushButton*>(widget)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return QSize(metrics.horizontalAdvance(shownText(button->text())) + 2 * margin, button->sizeHint().height());
    }
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget))
        return QSize(0, widget->sizeHint().height());
    if (qobject_cast<const QSpinBox*>(widget))
        return widget->minimumSizeHint().expandedTo(QSize(0, widget->sizeHint().height()));
    if (auto* frame = qobject_cast<const QFrame*>(widget))
        return QSize(0, metrics.height() + 2 * frame->frameWidth());
    return QSize();
}

void checkTabs(const QTabBar* bar, std::vector<std::string>& problems)
{
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        const QSize text = metrics.size(Qt::TextShowMnemonic, bar->tabText(i));
        if (text.width() > tab.width() || text.height() > tab.height())
            problems.push_back("tab \"" + bar->tabText(i).toStdString() + "\" needs " + std::to_string(text.width()) +
                               "x" + std::to_string(text.height()) + ", has " + std::to_string(tab.width()) + "x" +
                               std::to_string(tab.height()));
    }
}

void checkMenuBar(const QMenuBar* bar, std::vector<std::string>& problems)
{
    for (QAction* action : bar->actions()) {
        const QRect item = bar->actionGeometry(action);
        if (item.isEmpty() || !bar->rect().contains(item))
            problems.push_back("menu \"" + action->text().toStdString() + "\" is not whole in the menu bar");
    }
}

void checkSiblings(const QWidget* parent, std::vector<std::string>& problems)
{
    std::vector<const QWidget*> controls;
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (isControl(child) && child->isVisible())
            controls.push_back(child);
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                problems.push_back(describe(controls[i]) + " overlaps " + describe(controls[j]));
}

// Everything that does not fit in the window, one line each.
std::vector<std::string> fitProblems(QWidget* window)
{
    std::vector<std::string> problems;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.push_back(window);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible())
            continue;
        if (auto* bar = qobject_cast<QTabBar*>(widget))
            checkTabs(bar, problems);
        if (auto* bar = qobject_cast<QMenuBar*>(widget))
            checkMenuBar(bar, problems);
        checkSiblings(widget, problems);
        if (!isControl(widget) && !qobject_cast<QLabel*>(widget))
            continue;
        const QSize needed = neededSize(widget);
        const QSize has = widget->size();
        if (needed.width() > has.width() || needed.height() > has.height())
            problems.push_back(describe(widget) + " needs " + std::to_string(needed.width()) + "x" +
                               std::to_string(needed.height()) + ", has " + std::to_string(has.width()) + "x" +
                               std::to_string(has.height()));
    }
    return problems;
}

struct WindowRow;

class LayoutFitTest : public ProgramTest, public testing::WithParamInterface<WindowRow> {
public:
    void SetUp() override
    {
        ProgramTest::SetUp();
        writeFileBytes(dir.file("squish.cfg"), "EchoArea FIDO.GER /var/spool/fido/ger -$\nNetArea NETMAIL /var/spool/fido/net\n");
        SquishCfgPath = IString(dir.path().string()) + "\\";
    }

    // Shows the main window.
    void mainWindowRow(const Check& check)
    {
        mainWindow->show();
        processEvents();
        check(mainWindow->widget());
    }

    // Shows the modal dialog of a main-window command.
    void dialogRow(unsigned long command, const Check& check)
    {
        ModalScript script;
        script.inspectFrame([&check](IFrameWindow& frame) {
            check(frame.widget());
            frame.dismiss(IFrameWindow::dismissedByClose);
        });
        sendCommand(command);
        EXPECT_TRUE(script.finished());
    }

    // Opens a configuration window on notebook page `index`.
    void notebookPageRow(int index, const Check& check)
    {
        IFrameWindow* frame = openConfigurationWindow();
        ASSERT_NE(frame, nullptr);
        auto* notebook = findWindowAs<ConfigNotebook>(frame, 1017);
        ASSERT_NE(notebook, nullptr);
        ASSERT_NE(notebook->window(notebook->pageHandle(index)), nullptr) << "page " << index << " has no window";
        notebook->turnToPage(notebook->pageHandle(index));
        processEvents();
        ASSERT_EQ(notebook->topPage(), notebook->pageHandle(index));
        check(frame->widget());
    }

    // Leaves the System page for another page while the directory holds no
    // squish.cfg: the notebook's refusal box.
    void refusalBoxRow(const Check& check)
    {
        IFrameWindow* frame = openConfigurationWindow();
        ASSERT_NE(frame, nullptr);
        auto* notebook = findWindowAs<ConfigNotebook>(frame, 1017);
        ASSERT_NE(notebook, nullptr);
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
    void messageBoxRow(const std::function<void(MainWindow*)>& show, const Check& check)
    {
        bool seen = false;
        answerModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            seen = true;
            check(box);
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

void PrintTo(const WindowRow& row, std::ostream* out) { *out << row.name; }

RowOpener mainWindowRow()
{
    return [](LayoutFitTest& test, const Check& check) { test.mainWindowRow(check); };
}

RowOpener dialog(unsigned long command)
{
    return [command](LayoutFitTest& test, const Check& check) { test.dialogRow(command, check); };
}

RowOpener notebookPage(int index)
{
    return [index](LayoutFitTest& test, const Check& check) { test.notebookPageRow(index, check); };
}

RowOpener messageBox(void (*show)(MainWindow*))
{
    return [show](LayoutFitTest& test, const Check& check) { test.messageBoxRow(show, check); };
}

const IString SOME_FILE = "/home/sysop/fido/tulm2.cfg";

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
         IWindow::exceptionFunction()->handleException(error, event);
     })},
};

}  // namespace

TEST_P(LayoutFitTest, EveryControlHoldsItsTextAndNoSiblingsOverlap)
{
    const WindowRow& row = GetParam();
    bool checked = false;
    row.open(*this, [&](QWidget* window) {
        checked = true;
        for (const std::string& problem : fitProblems(window))
            ADD_FAILURE() << problem;
        EXPECT_TRUE(window->grab().save(QString(row.name) + ".png", "PNG"));
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutFitTest, testing::ValuesIn(WINDOWS),
                         [](const testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, ControlsDrawInTheFontOfTheDialogUnits)
{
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
        if (!isControl(widget) || (widget->testAttribute(Qt::WA_SetFont) && !dynamic_cast<INotebook*>(IWindow::windowFor(widget))))
            continue;
        const QFontMetrics drawn(widget->font());
        EXPECT_EQ(drawn.averageCharWidth(), dialogUnitFont.averageCharWidth()) << describe(widget);
        EXPECT_EQ(drawn.height(), dialogUnitFont.height()) << describe(widget);
    }
}
