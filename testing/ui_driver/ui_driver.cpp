/*
 * Implements the UI driver on Qt: ModalScript answers modal windows by polling, and free functions
 * send QTest input, read menus, measure windows and save screenshots. ModalScript keeps a queue of
 * steps in its State. A 5 ms timer looks at the active modal widget, marks it answered with a
 * dynamic property, and runs the next step on it to fill a Seen record. Steps run only while the
 * Qt event loop turns, such as inside a modal's own loop. Windows are reached through
 * IWindow::widget, and frames through their QMainWindow.
 */
#include "ui_driver.h"

#include <cstdlib>
#include <deque>
#include <filesystem>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "frame_window.h"
#include "help_window.h"
#include "temp_dir.h"
#include "text_control.h"
#include "window.h"

namespace {

// This dynamic property marks a modal that has been handled. The timer keeps firing while the
// modal stays open, and without the mark one window would use up several steps.
const char* const ANSWERED = "tulmAnswered";

// Any other icon, including NoIcon, maps to 0.
unsigned iconStyle(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Information: return IMessageBox::informationIcon;
    case QMessageBox::Warning: return IMessageBox::warningIcon;
    case QMessageBox::Critical: return IMessageBox::errorIcon;
    case QMessageBox::Question: return IMessageBox::queryIcon;
    default: return 0;
    }
}

// The sets are compared for equality, not containment, so Ok|Cancel|Help gives 0.
unsigned buttonStyle(QMessageBox::StandardButtons buttons) {
    if (buttons == (QMessageBox::Ok | QMessageBox::Cancel)) return IMessageBox::okCancelButton;
    if (buttons == (QMessageBox::Yes | QMessageBox::No)) return IMessageBox::yesNoButton;
    if (buttons == (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) return IMessageBox::yesNoCancelButton;
    if (buttons == QMessageBox::Ok) return IMessageBox::okButton;
    return 0;
}

// A response with no Qt button gives NoButton. box->button then finds nothing, and answer()
// rejects the box.
QMessageBox::StandardButton buttonFor(IMessageBox::Response response) {
    switch (response) {
    case IMessageBox::ok: return QMessageBox::Ok;
    case IMessageBox::cancel: return QMessageBox::Cancel;
    case IMessageBox::yes: return QMessageBox::Yes;
    case IMessageBox::no: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// The message box that `modal` is, recorded in `record`; null, after
// rejecting it, when `modal` is another dialog.
QMessageBox* recordMessageBox(QWidget* modal, ModalScript::Seen& record) {
    // Another dialog is rejected so the run is not left blocked. Its record keeps the kind
    // unexpected that poll gave it.
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        return nullptr;
    }
    record.kind = ModalScript::Seen::messageBox;
    record.text = textOf(box->text());
    record.icon = iconStyle(box->icon());
    record.buttons = buttonStyle(box->standardButtons());
    return box;
}

// For a compound control, this is the first line edit found inside the widget.
QLineEdit* lineEditOf(IWindow* window) {
    QWidget* widget = window->widget();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit;
    return widget->findChild<QLineEdit*>();
}

QMainWindow* mainWindowOf(IFrameWindow* frame) { return frame->mainWindow(); }

}  // namespace

// ---- ModalScript -------------------------------------------------------------

struct ModalScript::State {
    // A step answers one modal widget and records what it saw.
    using Step = std::function<void(QWidget*, Seen&)>;
    // Steps are answered in the order the builder methods were called.
    std::deque<Step> steps;
    // There is one record per modal handled, including unexpected ones.
    std::vector<Seen> seen;
    QTimer timer;

    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property(ANSWERED).toBool()) return;
        modal->setProperty(ANSWERED, true);
        // The kind starts as unexpected. A step changes it only when the modal is of the kind the
        // step expects.
        Seen record{Seen::unexpected, textOf(modal->windowTitle()), {}, 0, 0, {}, false, 0};
        // With no step left, a dialog is rejected and a modal frame is dismissed as if closed.
        // Anything else is only recorded.
        if (steps.empty()) {
            seen.push_back(record);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else if (auto* frame = dynamic_cast<IFrameWindow*>(IWindow::windowFor(modal)))
                frame->dismiss(IFrameWindow::dismissedByClose);
            return;
        }
        // The step is popped before it runs. If its click opens another modal whose nested loop
        // polls again, that poll then takes the next step, not this one.
        Step step = std::move(steps.front());
        steps.pop_front();
        step(modal, record);
        seen.push_back(record);
    }
};

ModalScript::ModalScript() : state_(std::make_unique<State>()) {
    state_->timer.setInterval(5);
    // The lambda holds a raw State pointer. The timer is a member of State and dies with it, so it
    // cannot fire after State is gone.
    QObject::connect(&state_->timer, &QTimer::timeout, [state = state_.get()] { state->poll(); });
    state_->timer.start();
}

// Defined here, where State is complete, as the destructor of std::unique_ptr needs.
ModalScript::~ModalScript() = default;

ModalScript& ModalScript::answer(IMessageBox::Response response) {
    state_->steps.push_back([response](QWidget* modal, Seen& record) {
        QMessageBox* box = recordMessageBox(modal, record);
        if (!box) return;
        // If the box lacks the requested button, it is rejected instead.
        if (QAbstractButton* button = box->button(buttonFor(response)))
            button->click();
        else
            box->reject();
    });
    return *this;
}

ModalScript& ModalScript::pressEscape() {
    state_->steps.push_back([](QWidget* modal, Seen& record) {
        // A real key event lets the box decide what Esc does, instead of a forced reject.
        if (QMessageBox* box = recordMessageBox(modal, record)) QTest::keyClick(box, Qt::Key_Escape);
    });
    return *this;
}

namespace {

// "fileNameEdit" is the object name of the name field in Qt's own file dialog. Without it,
// proposedFileName stays empty. A dialog that is not a file dialog is rejected, and false is
// returned.
bool recordFileDialog(QWidget* modal, ModalScript::Seen& record, QFileDialog*& dialog) {
    dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        return false;
    }
    record.kind = ModalScript::Seen::fileDialog;
    record.saveDialog = dialog->acceptMode() == QFileDialog::AcceptSave;
    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) record.proposedFileName = textOf(edit->text());
    return true;
}

}  // namespace

ModalScript& ModalScript::chooseFile(const std::string& path) {
    state_->steps.push_back([path](QWidget* modal, Seen& record) {
        QFileDialog* dialog = nullptr;
        if (!recordFileDialog(modal, record, dialog)) return;
        // Without the name field the dialog cannot be driven, so it is rejected.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!edit) {
            dialog->reject();
            return;
        }
        // The path goes into both the selection and the field, and the dialog ends as accepted
        // without calling accept().
        dialog->selectFile(QString::fromStdString(path));
        edit->setText(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    return *this;
}

ModalScript& ModalScript::cancelFileDialog() {
    state_->steps.push_back([](QWidget* modal, Seen& record) {
        QFileDialog* dialog = nullptr;
        if (recordFileDialog(modal, record, dialog)) dialog->reject();
    });
    return *this;
}

ModalScript& ModalScript::inspectFrame(std::function<void(IFrameWindow&)> action) {
    state_->steps.push_back([action](QWidget* modal, Seen& record) {
        // The id is recorded before `action` runs, because the action dismisses the frame.
        auto* frame = dynamic_cast<IFrameWindow*>(IWindow::windowFor(modal));
        if (!frame) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            return;
        }
        record.kind = Seen::frame;
        record.frameId = frame->id();
        action(*frame);
    });
    return *this;
}

const std::vector<ModalScript::Seen>& ModalScript::seen() const { return state_->seen; }

// A step is used up even when it met the wrong kind of modal, so finished() says nothing about
// whether the answers matched.
bool ModalScript::finished() const { return state_->steps.empty(); }

// ---- Windows and input ---------------------------------------------------------

IWindow* findWindow(IWindow* root, unsigned long id) {
    // All descendants are searched recursively, and the first IWindow main widget with the id
    // wins.
    if (root->id() == id) return root;
    for (QWidget* child : root->widget()->findChildren<QWidget*>()) {
        IWindow* window = IWindow::windowFor(child);
        if (window && window->widget() == child && window->id() == id) return window;
    }
    return nullptr;
}

std::vector<IFrameWindow*> visibleFrames(unsigned long id) {
    std::vector<IFrameWindow*> frames;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* frame = dynamic_cast<IFrameWindow*>(IWindow::windowFor(widget));
        if (frame && frame->widget() == widget && widget->isVisible() && frame->id() == id) frames.push_back(frame);
    }
    return frames;
}

namespace {

// Types the character `c` as a key that brings it.
void typeCharacter(QWidget* widget, QChar c) {
    // The key code is the code point of the upper-case character, which matches Qt::Key for ASCII
    // letters and digits. The text carries the actual character. For example, 'a' is sent as
    // Qt::Key_A with the text "a".
    QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

}  // namespace

void typeInto(IWindow* entry, const std::string& text) {
    if (auto* lines = qobject_cast<QPlainTextEdit*>(entry->widget())) {
        // The cursor goes to the end first, so typing appends.
        lines->moveCursor(QTextCursor::End);
        for (QChar c : QString::fromUtf8(text.c_str())) {
            if (c == '\n')
                QTest::keyClick(lines, Qt::Key_Return);
            else
                typeCharacter(lines, c);
        }
        return;
    }
    QLineEdit* edit = lineEditOf(entry);
    // The argument false moves to the end without selecting, so the first key does not replace
    // text.
    edit->end(false);
    for (QChar c : QString::fromUtf8(text.c_str())) typeCharacter(edit, c);
}

void clearByKeyboard(IWindow* entry) {
    if (auto* lines = qobject_cast<QPlainTextEdit*>(entry->widget())) {
        lines->selectAll();
        // One Backspace deletes the whole selection, as a user's would.
        QTest::keyClick(lines, Qt::Key_Backspace);
        return;
    }
    QLineEdit* edit = lineEditOf(entry);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
}

void spinBy(IWindow* spinButton, int steps) {
    // Negative steps press Down, and zero presses nothing. For example, -3 gives three Down
    // presses.
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(spinButton->widget(), steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

void pressKey(IFrameWindow* frame, IVirtualKey key) {
    QMainWindow* window = mainWindowOf(frame);
    // Both calls make the frame the active window, so the key reaches its focus widget.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // The key's distance from VK_F1 is added to Qt::Key_F1, whose F keys are consecutive. For
    // example, the key two after VK_F1 becomes Qt::Key_F3.
    QTest::keyClick(window, static_cast<Qt::Key>(Qt::Key_F1 + (key - VK_F1)));
}

namespace {

Qt::Key qtKey(DialogKey key) { return key == DialogKey::enter ? Qt::Key_Return : Qt::Key_Escape; }

}  // namespace

void pressDialogKey(IFrameWindow* frame, DialogKey key) {
    // The key is sent to the QWindow rather than a widget, so Qt delivers it to the focus widget
    // and a modal window can block it.
    QTest::keyClick(mainWindowOf(frame)->windowHandle(), qtKey(key));
}

bool isShown(const IHelpWindow& help) { return help.widget()->isVisible(); }

void clickKeysHelp(const IHelpWindow& help) {
    // The first push button in the help window is taken as the "Keys help" button. It is clicked
    // at its centre through the window handle.
    QPushButton* button = help.widget()->findChild<QPushButton*>();
    QTest::mouseClick(help.widget()->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(help.widget(), button->rect().center()));
}

void pressHelpKey(const IHelpWindow& help, DialogKey key) {
    QTest::keyClick(help.widget()->windowHandle(), qtKey(key));
}

// close() sends a close event, so the frame's own close handling runs.
void closeFromSystemMenu(IFrameWindow* frame) { mainWindowOf(frame)->close(); }

void processEvents() { QApplication::processEvents(); }

std::vector<MenuView> menuOf(IFrameWindow* frame) {
    std::vector<MenuView> menus;
    for (QAction* action : mainWindowOf(frame)->menuBar()->actions()) {
        MenuView view{textOf(action->text()), {}};
        if (QMenu* menu = action->menu())
            for (QAction* item : menu->actions())
                view.items.push_back(item->isSeparator() ? IString("-") : textOf(item->text()));
        menus.push_back(view);
    }
    return menus;
}

void chooseMenuItem(IFrameWindow* frame, const IString& menuText, const IString& itemText) {
    for (QAction* action : mainWindowOf(frame)->menuBar()->actions()) {
        // Menus with another text, or without a submenu, are skipped.
        if (textOf(action->text()) != menuText || !action->menu()) continue;
        for (QAction* item : action->menu()->actions())
            if (textOf(item->text()) == itemText) item->trigger();
    }
}

bool hasIcon(IFrameWindow* frame) { return !mainWindowOf(frame)->windowIcon().isNull(); }

IRectangle screenGeometry(IWindow* window) {
    const QRect geometry = window->widget()->frameGeometry();
    // IRectangle takes corners, so the right edge is x + width. For example, x 10 and width 200
    // give 210. frameGeometry includes the window frame.
    return IRectangle(geometry.x(), geometry.y(), geometry.x() + geometry.width(), geometry.y() + geometry.height());
}

IColor backgroundColorOf(IWindow* window) {
    const QWidget* widget = window->widget();
    // This is the palette colour of the background role, not the drawn pixels.
    const QColor color = widget->palette().color(widget->backgroundRole());
    return IColor(color.red(), color.green(), color.blue());
}

std::string screenshotPath(const std::string& name) {
    // The directory is used only when the variable is set and non-empty.
    if (const char* kept = std::getenv("TULM_SCREENSHOTS"); kept && *kept) {
        std::error_code ignored;  // a directory that cannot be made fails the save
        std::filesystem::create_directories(kept, ignored);
        return (std::filesystem::path(kept) / name).string();
    }
    // The static TempDir is made on first use and lives until the program exits, so all
    // screenshots share one directory.
    static const TempDir pictures;
    return pictures.file(name);
}

bool saveScreenshot(IWindow* window, const std::string& name) { return saveScreenshot(window->widget(), name); }

bool saveScreenshot(QWidget* widget, const std::string& name) {
    // grab() renders the widget itself, so windows that cover it do not appear. The result is
    // false when saving fails.
    return widget->grab().save(QString::fromStdString(screenshotPath(name)), "PNG");
}

bool saveScreenArea(const IRectangle& area, const std::string& name) {
    // Window 0 means the desktop, so window decorations and overlapping windows appear.
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.minX(), area.minY(), area.width(), area.height())
        .save(QString::fromStdString(screenshotPath(name)), "PNG");
}

bool screenShows(IWindow* window, const IPoint& topLeft) {
    // Both images are converted to RGB32, so a difference in format alone does not make them
    // unequal. A single differing pixel, as from a covering window, gives false.
    const QImage drawn = window->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, topLeft.x(), topLeft.y(), drawn.width(), drawn.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return drawn == shown;
}

// This returns the id of the top-level window containing the widget.
unsigned long nativeWindowId(IWindow* window) { return window->widget()->window()->winId(); }

unsigned long nativeWindowId(const IHelpWindow& help) { return help.widget()->winId(); }

IPoint keysHelpButtonInWindow(const IHelpWindow& help) {
    const QPushButton* button = help.widget()->findChild<QPushButton*>();
    // The same mapping as in clickKeysHelp, so a test can compare this point with where that click
    // lands.
    const QPoint centre = button->mapTo(help.widget(), button->rect().center());
    return IPoint(centre.x(), centre.y());
}
