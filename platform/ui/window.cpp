/*
 * Each window object wraps one QWidget and tags it with a property, so windowFor can find the
 * object from any descendant widget. A WindowHook filter re-places the children whenever the
 * widget is resized and passes the widget's events to widgetEvent. Parent and owner links are kept
 * on both sides, and the destructor undoes both. Placement turns the rectangle, whose origin is at
 * the lower left, into Qt's coordinates, grows controls to their minimum height and slides them
 * off siblings they would cover. Raised events go through the handlers of this window and then
 * those of its owners, stopping at the frame.
 */
#include "window.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include "application.h"
#include "exception.h"
#include "handler.h"

namespace {

// Shared by all windows; while it is null, a handler's exception leaves the message loop.
IWindow::ExceptionFn* installedExceptionFunction = nullptr;
const char* const windowProperty = "tulmWindow";

template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
    // Drops every copy of the item, and does nothing when the item is absent.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// Watches the widget for the events the window object reacts to.
class WindowHook : public QObject {
public:
    explicit WindowHook(IWindow* window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_->widget_) return false;
        // Children are placed from the parent's height, so every resize must place them again.
        if (event->type() == QEvent::Resize) window_->placeChildren();
        return window_->widgetEvent(event);
    }

    IWindow* window_;
};

void IWindow::setExceptionFunction(ExceptionFn* function) { installedExceptionFunction = function; }

IWindow::ExceptionFn* IWindow::exceptionFunction() { return installedExceptionFunction; }

IWindow::IWindow(unsigned long id, IWindow* parent, IWindow* owner, QWidget* widget, IStyle style)
    : id_(id),
      parent_(parent),
      owner_(owner),
      widget_(widget),
      alive_(std::make_shared<bool>(true)),
      hook_(std::make_unique<WindowHook>(this)) {
    // Undone by the destructor, which removes this window from both lists.
    if (parent_) parent_->children_.push_back(this);
    if (owner_) owner_->owned_.push_back(this);
    widget_->setProperty(windowProperty, QVariant::fromValue(static_cast<void*>(this)));
    widget_->installEventFilter(hook_.get());
    // Widgets that take no focus keep that; for the others, WS_TABSTOP decides whether Tab reaches
    // them or only a click does.
    if (widget_->focusPolicy() != Qt::NoFocus)
        widget_->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (style & WS_DISABLED) widget_->setEnabled(false);
    // A top-level widget is never shown here, even with WS_VISIBLE.
    if (!widget_->isWindow() && (style & WS_VISIBLE)) widget_->show();
    // Notice the widget's end, whoever destroys it.
    auto* sentinel = new QObject(widget_);
    // The sentinel dies with the widget. The weak flag lets the callback tell whether the object
    // still exists and is not in its destructor.
    std::weak_ptr<bool> alive = alive_;
    QObject::connect(sentinel, &QObject::destroyed, [this, alive] {
        if (!alive.expired() && *alive.lock()) widgetDestroyed();
    });
}

IWindow::~IWindow() {
    *alive_ = false;
    for (IWindow* child : children_) child->parent_ = nullptr;
    for (IWindow* owned : owned_) owned->owner_ = nullptr;
    if (parent_) removeFrom(parent_->children_, this);
    if (owner_) removeFrom(owner_->owned_, this);
    for (IHandler* handler : handlers_) removeFrom(handler->windows_, this);
    QWidget* widget = widget_;
    widget_ = nullptr;
    // The widget pointer is cleared and the hook dropped before the widget is deleted, so events
    // during its teardown cannot reach this object.
    hook_.reset();
    delete widget;
}

void IWindow::widgetDestroyed() {
    // Later calls see the null widget and do nothing. With autoDelete, the destructor then runs
    // with no widget left to delete.
    widget_ = nullptr;
    if (autoDelete_) delete this;
}

QWidget* IWindow::parentWidgetFor(IWindow* parent) { return parent ? parent->widget_ : nullptr; }

QWidget* IWindow::widget() const { return widget_; }

QObject* IWindow::signalContext() const { return hook_.get(); }

IWindow* IWindow::windowFor(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant value = w->property(windowProperty);
        if (value.isValid()) return static_cast<IWindow*>(value.value<void*>());
    }
    return nullptr;
}

IWindow* IWindow::frameWindow() {
    IWindow* window = this;
    while (window && !window->isFrameWindow()) window = window->parent_;
    return window;
}

IWindow& IWindow::setFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
    return *this;
}

bool IWindow::hasFocus() const { return widget_ && widget_->hasFocus(); }

IWindow& IWindow::show(bool visible) {
    if (widget_) widget_->setVisible(visible);
    return *this;
}

bool IWindow::isVisible() const { return widget_ && widget_->isVisible(); }

IWindow& IWindow::enable(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
    return *this;
}

bool IWindow::isEnabled() const { return widget_ && widget_->isEnabled(); }

// Falls back from the parent window's widget, to a plain Qt parent, to the primary screen (the
// desktop).
int IWindow::parentHeight() const {
    if (parent_ && parent_->widget_) return parent_->widget_->height();
    if (!parent_ && widget_ && widget_->parentWidget() && !widget_->isWindow())
        return widget_->parentWidget()->height();
    return QGuiApplication::primaryScreen()->geometry().height();
}

QRect IWindow::widgetGeometry(const IRectangle& r, int parentHeight) const {
    // Flips the y axis: in a parent 400 high, a rectangle with maxY 40 and height 30 gets top 360.
    return withMinimumHeight(QRect(r.minX(), parentHeight - r.maxY(), r.width(), r.height()));
}

QRect IWindow::withMinimumHeight(const QRect& geometry) const {
    const int missing = minimumHeight() - geometry.height();
    if (missing <= 0) return geometry;
    // Splits the shortfall, with the odd pixel going below: minimum 25 over height 20 moves the
    // top up 2 and the bottom down 3.
    return geometry.adjusted(0, -missing / 2, 0, missing - missing / 2);
}

IWindow& IWindow::moveSizeTo(const IRectangle& rectangle) {
    rect_ = rectangle;
    // A layout sets the position, so only the size is applied, and the parent adjusts to it.
    if (placedByLayout_) {
        if (widget_) widget_->resize(rectangle.width(), rectangle.height());
        if (parent_) parent_->layoutChildSized(*this);
    } else {
        place();
        // This window's new place can change where grown siblings must slide.
        placeGrownSiblings();
    }
    placeChildren();
    return *this;
}

IWindow& IWindow::sizeTo(const ISize& size) { return moveSizeTo(IRectangle(rect().minXMinY(), size)); }

IWindow& IWindow::moveTo(const IPoint& position) { return moveSizeTo(IRectangle(position, size())); }

void IWindow::place() {
    if (widget_) widget_->setGeometry(awayFromSiblings(widgetGeometry(rect_, parentHeight())));
}

// A control grown beyond its rectangle slides, within what it has grown,
// off a sibling that its growth would cover (a label just above an entry
// field). Siblings count with the places they ask for, before any slide.
QRect IWindow::awayFromSiblings(const QRect& geometry) const {
    // Without a parent or a minimum height, nothing has grown, so nothing needs to slide.
    if (!parent_ || minimumHeight() == 0) return geometry;
    const int height = parentHeight();
    // The asked-for place before any growth; the slide must keep it covered.
    const QRect own(rect_.minX(), height - rect_.maxY(), rect_.width(), rect_.height());
    const int grownTop = geometry.top();
    const int grownBottom = geometry.bottom() + 1;
    // Halved limits keep freeBottom - freeTop from overflowing.
    int freeTop = std::numeric_limits<int>::min() / 2;
    int freeBottom = std::numeric_limits<int>::max() / 2;
    for (const IWindow* sibling : parent_->children_) {
        if (sibling == this || sibling->placedByLayout_ || !sibling->widget_) continue;
        const QRect other = sibling->widgetGeometry(sibling->rect_, height);
        if (other.isEmpty() || other.right() < geometry.left() || other.left() > geometry.right()) continue;
        const int otherBottom = other.bottom() + 1;
        // A sibling above the own rectangle that the grown top reaches bounds the free space at
        // its bottom, but never below the own top.
        if (otherBottom > grownTop && other.top() < own.top())
            freeTop = std::max(freeTop, std::min(otherBottom, own.top()));
        if (other.top() < grownBottom && otherBottom > own.bottom() + 1)
            freeBottom = std::min(freeBottom, std::max(other.top(), own.bottom() + 1));
    }
    // Example: own rectangle 100–120 grown to 95–125, with a label ending at 98 above it. Then
    // freeTop is 98, nothing is missing, and the top becomes min(max(95, 98), freeBottom - 30),
    // which is 98.
    const int missing = geometry.height() - (freeBottom - freeTop);
    if (missing > 0)  // squeezed from both sides: the full height about the free space's middle
        return QRect(geometry.left(), freeTop - missing / 2, geometry.width(), geometry.height());
    const int top = std::min(std::max(grownTop, freeTop), freeBottom - geometry.height());
    return QRect(geometry.left(), top, geometry.width(), geometry.height());
}

void IWindow::placeGrownSiblings() {
    if (!parent_) return;
    for (IWindow* sibling : parent_->children_)
        if (sibling != this && !sibling->placedByLayout_ && sibling->widget_ && sibling->minimumHeight() > 0)
            sibling->place();
}

void IWindow::placeChildren() {
    for (IWindow* child : children_)
        if (!child->placedByLayout_) child->place();
}

void IWindow::setPlacedByLayout() { placedByLayout_ = true; }

void IWindow::layoutChildSized(IWindow&) {}

IRectangle IWindow::rect() const {
    // A window placed by a layout reports its real geometry, flipped back to the lower-left
    // origin.
    if (!placedByLayout_ || !widget_) return rect_;
    const QRect g = widget_->geometry();
    const int height = widget_->parentWidget() ? widget_->parentWidget()->height() : g.height();
    // Example: parent height 400, widget at x 10, y 50, 100 by 30 gives the arguments 10, 320,
    // 110, 350.
    return IRectangle(g.x(), height - g.y() - g.height(), g.x() + g.width(), height - g.y());
}

ISize IWindow::size() const { return rect().size(); }

IWindow& IWindow::setFont(const IFont& font) {
    if (widget_) widget_->setFont(font.qFont());
    return *this;
}

IFont IWindow::font() const { return widget_ ? IFont(widget_->font()) : IFont(); }

IWindow& IWindow::setBackgroundColor(const IColor& color) {
    if (widget_) {
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::Window, QColor(color.redMix(), color.greenMix(), color.blueMix()));
        widget_->setPalette(palette);
        // Without auto-fill, the palette's window colour would not be painted.
        widget_->setAutoFillBackground(true);
    }
    return *this;
}

IWindow& IWindow::setTextEncoding(ITextEncoding encoding) {
    if (widget_) setTextEncodingOf(widget_, encoding);
    return *this;
}

ITextEncoding IWindow::textEncoding() const { return textEncodingOf(widget_); }

IWindow& IWindow::setAutoDeleteObject(bool autoDelete) {
    autoDelete_ = autoDelete;
    return *this;
}

bool IWindow::widgetEvent(QEvent*) { return false; }

void IWindow::addHandler(IHandler* handler) { handlers_.push_back(handler); }

void IWindow::removeHandler(IHandler* handler) {
    removeFrom(handlers_, handler);
    // Removes the link on both sides, as the destructor does.
    removeFrom(handler->windows_, this);
}

bool IWindow::dispatch(IEvent& event) {
    for (IWindow* window = this; window; window = window->owner_) {
        event.setWindow(window);
        // A handler may delete the window; the shared flag stays readable, and once it is false
        // dispatch stops.
        std::shared_ptr<bool> alive = window->alive_;
        // The copy lets handlers be added or removed during dispatch; those removed meanwhile are
        // skipped.
        const std::vector<IHandler*> handlers = window->handlers_;
        for (IHandler* handler : handlers) {
            const auto& current = window->handlers_;
            if (std::find(current.begin(), current.end(), handler) == current.end()) continue;
            if (handler->dispatchHandlerEvent(event) || !*alive) return true;
        }
        // The frame's own owner never receives the event.
        if (window->isFrameWindow()) break;
    }
    return false;
}

bool IWindow::raiseEvent(IEvent& event) {
    IApplication& application = IApplication::current();
    // Nothing is dispatched once the loop is leaving, and a later exception is swallowed.
    if (application.isLeavingMessageLoop()) return false;
    try {
        return dispatch(event);
    } catch (IException& exception) {
        if (application.isLeavingMessageLoop()) return true;
        if (installedExceptionFunction && installedExceptionFunction->handleException(exception, event)) return true;
        // An exception that nobody handled ends the message loop and counts as consumed.
        application.leaveMessageLoop(std::current_exception());
        return true;
    }
}
