/*
 * Wraps a QMainWindow as a frame whose flags, title, icon and accelerators come from the style and
 * the user resource library. A client fills the central area, and a client that resizes itself
 * resizes the frame, leaving room for any menu bar. showModally() turns the frame into a dialog
 * and runs a nested event loop until dismiss() or a close exits it. A close by the user first
 * offers SC_CLOSE to the handlers.
 */
#include "frame_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>

#include "application.h"
#include "event.h"
#include "modality.h"
#include "resource_library.h"
#include "text_control.h"

namespace {

// CustomizeWindowHint drops the default decorations, so only the buttons that the FCF_ styles ask
// for appear.
Qt::WindowFlags windowFlagsOf(IStyle style) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (style & FCF_TITLEBAR) flags |= Qt::WindowTitleHint;
    if (style & FCF_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & FCF_MINBUTTON) flags |= Qt::WindowMinimizeButtonHint;
    if (style & FCF_MAXBUTTON) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Maps by offset from F1: VK_F1 + 2 becomes Qt::Key_F3.
int keyOf(IVirtualKey key) { return Qt::Key_F1 + (key - VK_F1); }

}  // namespace

IFrameWindow::IFrameWindow(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style,
                           const char* title)
    : IWindow(id, parent, owner, new QMainWindow(parentWidgetFor(owner), windowFlagsOf(style)), style), style_(style) {
    const IResourceLibrary& resources = IApplication::current().userResourceLibrary();
    // An explicit title wins; otherwise a frame with a title bar gets the string resource with the
    // frame's id.
    if (title)
        setTitleText(title);
    else if (style & FCF_TITLEBAR)
        setTitleText(resources.loadString(id));
    if (style & FS_ICON) loadIcon();
    if (style & FS_ACCELTABLE) loadAcceleratorTable();
    if (!rectangle.isEmpty()) moveSizeTo(rectangle);
}

IFrameWindow::~IFrameWindow() {
    if (modalLoop_) modalLoop_->exit();
}

QMainWindow* IFrameWindow::mainWindow() const { return static_cast<QMainWindow*>(widget()); }

QMenuBar* IFrameWindow::menuBarWidget() { return mainWindow()->menuBar(); }

void IFrameWindow::loadIcon() {
    const IIconImages* images = IApplication::current().userResourceLibrary().icon(id());
    if (!images) return;
    QIcon icon;
    for (const char* const* xpm : *images) icon.addPixmap(QPixmap(xpm));
    mainWindow()->setWindowIcon(icon);
}

void IFrameWindow::loadAcceleratorTable() {
    const auto* table = IApplication::current().userResourceLibrary().acceleratorTable(id());
    if (!table) return;
    for (const IAcceleratorEntry& entry : *table) {
        auto* shortcut = new QShortcut(QKeySequence(keyOf(entry.key)), mainWindow());
        shortcut->setContext(Qt::WindowShortcut);
        const unsigned long command = entry.command;
        // Each shortcut raises its entry's command as a `command` event from this frame.
        QObject::connect(shortcut, &QShortcut::activated, signalContext(), [this, command] {
            ICommandEvent event(IEvent::command, this, command);
            raiseEvent(event);
        });
    }
}

IFrameWindow& IFrameWindow::setClient(IWindow* client) {
    client_ = client;
    mainWindow()->setCentralWidget(client->widget());
    client->setPlacedByLayout();
    return *this;
}

IRectangle IFrameWindow::frameRectFor(const IRectangle& clientRectangle) const {
    // menuWidget() is checked first because menuBar() would create an empty bar when there is
    // none.
    const QMenuBar* bar = mainWindow()->menuWidget() ? mainWindow()->menuBar() : nullptr;
    const int menuHeight = bar ? bar->sizeHint().height() : 0;
    // Example: a 300-high client under a 20-high menu bar needs a 320-high frame.
    return IRectangle(clientRectangle.minX(), clientRectangle.minY(), clientRectangle.maxX(),
                      clientRectangle.maxY() + menuHeight);
}

IWindow& IFrameWindow::moveSizeTo(const IRectangle& rectangle) {
    // A change of corner marks the frame as placed by the program, so showModally() does not
    // recentre it.
    if (rectangle.minXMinY() != rect().minXMinY()) placedByProgram_ = true;
    IWindow::moveSizeTo(rectangle);
    // Without a sizing border, the frame is fixed to the rectangle's size.
    if (!(style_ & FCF_SIZEBORDER)) mainWindow()->setFixedSize(rectangle.width(), rectangle.height());
    return *this;
}

void IFrameWindow::layoutChildSized(IWindow& child) {
    // Only the client's size changes resize the frame, and the bottom-left corner stays where it
    // is.
    if (&child == client_)
        moveSizeTo(IRectangle(rect().minXMinY(), frameRectFor(IRectangle(IPoint(), child.size())).size()));
}

IWindow& IFrameWindow::setFocus() {
    mainWindow()->activateWindow();
    if (client_)
        client_->setFocus();
    else
        mainWindow()->setFocus(Qt::OtherFocusReason);
    return *this;
}

IFrameWindow& IFrameWindow::setTitleText(const IString& text) {
    mainWindow()->setWindowTitle(qtText(text));
    return *this;
}

IString IFrameWindow::titleText() const { return textOf(mainWindow()->windowTitle()); }

unsigned long IFrameWindow::showModally() {
    makeDialog();
    QEventLoop loop;
    modalLoop_ = &loop;
    result_ = 0;
    // Centres the frame only when FCF_SHELLPOSITION asks for it and the program has not moved it.
    if ((style_ & FCF_SHELLPOSITION) && !placedByProgram_) centreOverOwner();
    setProgramModal(mainWindow());
    mainWindow()->show();
    focusFirstTabStop();
    loop.exec();
    modalLoop_ = nullptr;
    // The widget is checked before use; modality is reset so a frame shown again does not block
    // other windows.
    if (widget()) {
        mainWindow()->hide();
        mainWindow()->setWindowModality(Qt::NonModal);
    }
    IApplication::current().rethrowPending();
    return result_;
}

void IFrameWindow::focusFirstTabStop() {
    QWidget* frame = mainWindow();
    // Goes once round the focus chain, from the frame back to itself, and focuses the first
    // visible, enabled tab stop inside the frame.
    for (QWidget* next = frame->nextInFocusChain(); next != frame; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(frame) && next->isEnabled() &&
            frame->isAncestorOf(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void IFrameWindow::makeDialog() {
    const Qt::WindowFlags flags = mainWindow()->windowFlags();
    // Replaces the window type with Qt::Dialog and drops the minimize button. The flags are set
    // only when they differ, because setWindowFlags hides the widget.
    const Qt::WindowFlags dialog = (flags & ~(Qt::WindowType_Mask | Qt::WindowMinimizeButtonHint)) | Qt::Dialog;
    if (flags != dialog) mainWindow()->setWindowFlags(dialog);
}

void IFrameWindow::centreOverOwner() {
    const QWidget* over = owner() && owner()->widget() ? owner()->widget() : nullptr;
    // Centres over the owner's widget or the screen's available area, then clamps to the screen: a
    // 400-wide frame centred at x 100 moves left to 0.
    const QRect area = over ? over->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
    QRect placed = mainWindow()->geometry();
    placed.moveCenter(area.center());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    placed.moveLeft(std::max(screen.left(), std::min(placed.left(), screen.right() - placed.width())));
    placed.moveTop(std::max(screen.top(), std::min(placed.top(), screen.bottom() - placed.height())));
    // Converts back to bottom-up y: top 100 and height 200 on a 1080-high screen give minY 780 and
    // maxY 980. The base moveSizeTo leaves placedByProgram_ unset.
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    IWindow::moveSizeTo(IRectangle(placed.left(), screenHeight - placed.top() - placed.height(),
                                   placed.left() + placed.width(), screenHeight - placed.top()));
}

IFrameWindow& IFrameWindow::dismiss(unsigned long result) {
    result_ = result;
    mainWindow()->hide();
    if (modalLoop_) modalLoop_->exit();
    return *this;
}

IFrameWindow& IFrameWindow::close() {
    // The flag tells widgetEvent that this close comes from the program, so no SC_CLOSE is raised.
    closingByProgram_ = true;
    mainWindow()->close();
    closingByProgram_ = false;
    return *this;
}

bool IFrameWindow::widgetEvent(QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && modalLoop_) {
        mainWindow()->close();
        return true;
    }
    if (event->type() != QEvent::Close) return false;
    if (!closingByProgram_) {
        ICommandEvent closeCommand(IEvent::systemCommand, this, SC_CLOSE);
        // A handler that takes SC_CLOSE keeps the frame open, unless the application is leaving
        // its message loop.
        if (raiseEvent(closeCommand) && !IApplication::current().isLeavingMessageLoop()) {
            event->ignore();
            return true;
        }
    }
    // A modal frame is only hidden and returns dismissedByClose; ignoring the close keeps the
    // frame alive.
    if (modalLoop_) {
        dismiss(dismissedByClose);
        event->ignore();
        return true;
    }
    // A modeless frame is deleted later, and a frame without an owner also ends the application's
    // event loop.
    mainWindow()->deleteLater();
    if (!owner()) QCoreApplication::quit();
    return false;
}
