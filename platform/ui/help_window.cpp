/*
 * Implements the help window: a top-level widget with a text browser and a keys-help button, plus
 * an F1 filter installed on the whole application. associateWindow makes this window the current
 * one and moves the filter to it. F1 then leads to showHelpForFocus or showHelpForMenuItem. These
 * find a panel through the frame's help-table entry and its subtable, and show(panel) renders that
 * panel from the library. Only the current help window's filter is installed at any time.
 */
#include "help_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "application.h"
#include "event.h"
#include "text_control.h"
#include "window.h"

namespace {
// The help window whose key filter is installed on qApp; null when there is none.
IHelpWindow* currentHelpWindow = nullptr;
}

// F1 anywhere in the program asks the help window for help.
class HelpKeyFilter : public QObject {
public:
    explicit HelpKeyFilter(IHelpWindow* help) : help_(help) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Any event other than an F1 key press passes on to its target.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            QAction* action = menu->activeAction();
            // Menu actions carry their item id in this property, so F1 on a highlighted item asks
            // for that item's panel.
            if (action && action->property("tulmItemId").isValid()) {
                help_->showHelpForMenuItem(IWindow::windowFor(menu), action->property("tulmItemId").toULongLong());
                return true;
            }
        }
        // The filter also sees objects that are not widgets; those keep F1. For widgets, F1 is
        // consumed even when no panel is found.
        if (!watched->isWidgetType()) return false;
        help_->showHelpForFocus();
        return true;
    }

private:
    IHelpWindow* help_;
};

IHelpWindow::IHelpWindow(const Settings& settings)
    : settings_(settings), window_(std::make_unique<QWidget>()), keyFilter_(std::make_unique<HelpKeyFilter>(this)) {
    const std::string path = locateLibrary(settings.libraries().str());
    // Remembered so that show(panel) can tell a missing library apart from a missing panel.
    libraryFound_ = !path.empty() && library_.read(path);
    window_->setWindowTitle(qtText(settings.title()));
    browser_ = new QTextBrowser(window_.get());
    auto* keysButton = new QPushButton("&Keys help", window_.get());
    QObject::connect(keysButton, &QPushButton::clicked, [this] { show(keys); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_.get());
    // Closing hides the widget, but window_ still owns it, so a later show() opens it again.
    QObject::connect(escape, &QShortcut::activated, window_.get(), &QWidget::close);
    auto* layout = new QVBoxLayout(window_.get());
    layout->addWidget(browser_, 1);
    layout->addWidget(keysButton, 0, Qt::AlignLeft);
    window_->resize(520, 400);
}

IHelpWindow::~IHelpWindow() {
    // Removes the filter only if this window installed it, so the current help window keeps its
    // own filter.
    if (currentHelpWindow == this) {
        currentHelpWindow = nullptr;
        qApp->removeEventFilter(keyFilter_.get());
    }
}

IHelpWindow* IHelpWindow::current() { return currentHelpWindow; }

QWidget* IHelpWindow::widget() const { return window_.get(); }

std::string IHelpWindow::locateLibrary(const std::string& name) const {
    if (name.empty()) return std::string();
    // An absolute name is returned without checking that the file exists; if the read then fails,
    // libraryFound_ is false.
    if (QFileInfo(QString::fromStdString(name)).isAbsolute()) return name;
    // HELP is split on ';' or ':' and empty parts are dropped; "a;b:c" gives a, b and c. These
    // come before the fixed directories, and the first existing file wins.
    QStringList directories = qEnvironmentVariable("HELP").split(QRegularExpression("[;:]"), Qt::SkipEmptyParts);
    const QString programDirectory = QCoreApplication::applicationDirPath();
    directories << programDirectory << programDirectory + "/../share/tulm" << QDir::currentPath();
    for (const QString& directory : directories) {
        const QString candidate = QDir(directory).filePath(QString::fromStdString(name));
        if (QFileInfo(candidate).isFile()) return candidate.toStdString();
    }
    return std::string();
}

IHelpWindow& IHelpWindow::associateWindow(IWindow* window) {
    associated_ = window;
    // Associating the current window again only updates associated_; a switch moves the filter, so
    // only one filter is active.
    if (currentHelpWindow != this) {
        if (currentHelpWindow) qApp->removeEventFilter(currentHelpWindow->keyFilter_.get());
        currentHelpWindow = this;
        qApp->installEventFilter(keyFilter_.get());
    }
    return *this;
}

const IHelpTableEntry* IHelpWindow::entryFor(IWindow* frame) const {
    const auto* table = IApplication::current().userResourceLibrary().helpTable(settings_.helpTable());
    // Null when there is no frame or no help table; otherwise the first entry for the frame's id.
    if (!frame || !table) return nullptr;
    for (const IHelpTableEntry& entry : *table)
        if (entry.window == frame->id()) return &entry;
    return nullptr;
}

unsigned long IHelpWindow::panelFor(IWindow* window) const {
    IWindow* frame = window ? window->frameWindow() : nullptr;
    const IHelpTableEntry* entry = entryFor(frame);
    // 0 means that no panel applies; showHelpForFocus then shows nothing.
    if (!entry) return 0;
    if (const auto* subtable = IApplication::current().userResourceLibrary().helpSubtable(entry->subtable)) {
        // Walks from the window through its parents, stopping before the frame, and returns the
        // first id found in the subtable. The innermost window therefore wins: for a field with id
        // 10 in a group with id 20, 10 is looked up first. The frame's own id falls back to the
        // extended-help panel.
        for (IWindow* w = window; w && w != frame; w = w->parent())
            for (const IHelpSubtableEntry& pair : *subtable)
                if (pair.id == w->id()) return pair.panel;
    }
    return entry->extendedHelpPanel;
}

void IHelpWindow::showHelpForFocus() {
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget, the active window stands in for it.
    if (!focus) focus = QApplication::activeWindow();
    const unsigned long panel = panelFor(IWindow::windowFor(focus));
    if (panel) show(IResourceId(panel));
}

void IHelpWindow::showHelpForMenuItem(IWindow* frame, unsigned long itemId) {
    const IHelpTableEntry* entry = entryFor(frame ? frame->frameWindow() : nullptr);
    if (!entry) return;
    if (const auto* subtable = IApplication::current().userResourceLibrary().helpSubtable(entry->subtable))
        for (const IHelpSubtableEntry& pair : *subtable)
            if (pair.id == itemId) {
                show(IResourceId(pair.panel));
                return;
            }
    // An item with no pair in the subtable gets the frame's extended-help panel.
    show(IResourceId(entry->extendedHelpPanel));
}

IHelpWindow& IHelpWindow::show(HelpType type) {
    if (type == keys) {
        if (!associated_) return *this;
        IEvent query(IEvent::keysHelp, associated_, HM_QUERY_KEYS_HELP);
        // The panel is shown only if a handler consumed the query and set a nonzero result.
        if (associated_->raiseEvent(query) && query.result() != 0) show(IResourceId(query.result()));
        return *this;
    }
    IWindow* active = IWindow::windowFor(QApplication::activeWindow());
    const IHelpTableEntry* entry = entryFor(active ? active->frameWindow() : nullptr);
    // General help uses the active frame's entry first, then the entry of the associated window's
    // frame.
    if (!entry) entry = entryFor(associated_ ? associated_->frameWindow() : nullptr);
    if (entry) show(IResourceId(entry->extendedHelpPanel));
    return *this;
}

IHelpWindow& IHelpWindow::show(const IResourceId& panelId) {
    // Recorded even when the library has no such panel.
    currentPanel_ = panelId.id();
    const HelpPanel* panel = library_.panel(panelId.id());
    // The browser shows the panel, or explains whether the library or the panel is missing.
    if (panel)
        browser_->setHtml(QString::fromStdString(panelHtml(*panel)));
    else if (!libraryFound_)
        browser_->setPlainText("The help library " + qtText(settings_.libraries(), ITextEncoding::fileName) +
                               " was not found.");
    else
        browser_->setPlainText("The help library has no panel " + QString::number(panelId.id()) + ".");
    window_->show();
    // Brings an already open help window to the front.
    window_->raise();
    return *this;
}
