// IWindow: the base of every window, a thin owner of one Qt widget.
// - Coordinates are Presentation Manager's: a window's rectangle is kept with
//   the origin at the lower left of its parent (of the screen for a window on
//   the desktop), and the widget is placed again whenever the parent is sized.
// - parent() holds the widget; owner() receives the events its handlers leave:
//   an event goes to this window's handlers, then its owner's, up to the frame
//   window, until one consumes it (raiseEvent).
// - An IException thrown by a handler goes to the exception function installed
//   for all windows; when it is not handled, it leaves the message loop.
// - A child window shows with its parent when it has WS_VISIBLE (controls always).
// - The object owns its widget. With setAutoDeleteObject the object is deleted
//   when its widget is destroyed (by Qt, with its parent or frame).
#pragma once

#include <memory>
#include <vector>

#include "color.h"
#include "font.h"
#include "geometry.h"
#include "styles.h"
#include "text_encoding.h"

class IEvent;
class IException;
class IHandler;
class QEvent;
class QRect;
class QWidget;

class IWindow {
public:
    // The window exception function: the program's class derives from it.
    class ExceptionFn {
    public:
        virtual ~ExceptionFn() = default;
        // True when the exception has been handled and the program goes on.
        virtual bool handleException(IException& exception, IEvent& event) = 0;
    };
    static void setExceptionFunction(ExceptionFn* function);
    static ExceptionFn* exceptionFunction();

    // The desktop: the parent of top-level frames (no window object).
    static IWindow* desktopWindow() { return nullptr; }

    IWindow(const IWindow&) = delete;
    IWindow& operator=(const IWindow&) = delete;
    virtual ~IWindow();

    unsigned long id() const { return id_; }
    IWindow* parent() const { return parent_; }
    IWindow* owner() const { return owner_; }

    // Gives the window the input focus (pages override it as their refresh).
    virtual IWindow& setFocus();
    bool hasFocus() const;
    IWindow& show(bool visible = true);
    IWindow& hide() { return show(false); }
    bool isVisible() const;
    IWindow& enable(bool enabled = true);
    IWindow& disable() { return enable(false); }
    bool isEnabled() const;

    // Position and size in the parent's coordinates, in pixels.
    virtual IWindow& moveSizeTo(const IRectangle& rectangle);
    IWindow& sizeTo(const ISize& size);
    IWindow& moveTo(const IPoint& position);
    IRectangle rect() const;
    ISize size() const;

    IWindow& setFont(const IFont& font);
    IFont font() const;
    IWindow& setBackgroundColor(const IColor& color);
    // How the window's texts are shown and stored: in code page 437 (the
    // default, for the texts of the configuration) or, for a window that holds
    // a file name, in the file system's encoding. With code page 437 an entry
    // takes no character that the code page cannot hold.
    IWindow& setTextEncoding(ITextEncoding encoding);
    ITextEncoding textEncoding() const;
    IWindow& setAutoDeleteObject(bool autoDelete = true);

    // Passes the event to the handlers (see above); true when one consumed it.
    bool raiseEvent(IEvent& event);

    // The frame window that holds this window (itself for a frame); null if none.
    IWindow* frameWindow();
    virtual bool isFrameWindow() const { return false; }

    // From now on a Qt layout of the library places the widget (frame client, notebook page).
    void setPlacedByLayout();

    QWidget* widget() const;
    // The window object of `widget` or of its nearest ancestor that has one.
    static IWindow* windowFor(const QWidget* widget);

protected:
    IWindow(unsigned long id, IWindow* parent, IWindow* owner, QWidget* widget, IStyle style);
    static QWidget* parentWidgetFor(IWindow* parent);

    // Where the widget goes for `rectangle` in a parent of the given height (Qt
    // coordinates): the rectangle, grown to minimumHeight about its middle.
    virtual QRect widgetGeometry(const IRectangle& rectangle, int parentHeight) const;
    // The least height this kind of control needs on the desktop to show its
    // text whole (entry fields, buttons, spin buttons); 0 for none.
    virtual int minimumHeight() const { return 0; }
    // `geometry` grown to minimumHeight about its middle.
    QRect withMinimumHeight(const QRect& geometry) const;
    // A child placed by this window's layout was sized by the program; the
    // window makes room for it (a frame takes the size of its client).
    virtual void layoutChildSized(IWindow& child);
    // A Qt event of the widget; true when it is fully handled here.
    virtual bool widgetEvent(QEvent* event);
    // Places the widget again at the window's rectangle.
    void place();

private:
    friend class IHandler;
    friend class WindowHook;
    void addHandler(IHandler* handler);
    void removeHandler(IHandler* handler);
    bool dispatch(IEvent& event);
    void placeChildren();
    void placeGrownSiblings();
    QRect awayFromSiblings(const QRect& geometry) const;
    void widgetDestroyed();
    int parentHeight() const;

    unsigned long id_;
    IWindow* parent_;
    IWindow* owner_;
    QWidget* widget_;
    std::vector<IWindow*> children_;
    std::vector<IWindow*> owned_;
    std::vector<IHandler*> handlers_;
    IRectangle rect_;
    bool placedByLayout_ = false;
    bool autoDelete_ = false;
    std::shared_ptr<bool> alive_;
    class WindowHook* hook_;
};
