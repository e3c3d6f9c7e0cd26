// IFrameWindow: a top-level window (QMainWindow) with an optional menu bar and
// one client window. Created on the desktop (parent null), placed in screen
// coordinates with the origin at the lower left; sizing its client sizes the
// frame around it. With FCF_TITLEBAR and no
// title text the title is the string whose id is the frame's id; FS_ICON and
// FS_ACCELTABLE load the icon and the accelerator table of the same id.
// Closing the frame from its system menu (the window manager's close) first
// raises the system command SC_CLOSE; a handler that consumes it keeps the
// frame open. A modeless frame is destroyed when closed; closing a frame
// without owner ends the message loop. showModally() runs a nested loop until
// dismiss(result) or a close (result 2); a modal frame opens with the focus
// on its first tab-stop control, and Esc that no control takes closes it as
// its system menu does. A modal frame is shown as a dialog
// window of its owner that cannot be minimised (see modality.h for what it blocks). A modal frame with
// FCF_SHELLPOSITION whose place the program did not choose is centred over its owner.
#pragma once

#include "window.h"

class QEventLoop;
class QMainWindow;
class QMenuBar;

class IFrameWindow : public IWindow {
public:
    static constexpr IStyle defaultStyle() {
        return FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SIZEBORDER | FCF_TASKLIST |
               FCF_SHELLPOSITION;
    }
    static constexpr unsigned long dismissedByClose = 2;

    IFrameWindow(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
                 IStyle style = defaultStyle(), const char* title = nullptr);
    ~IFrameWindow() override;

    bool isFrameWindow() const override { return true; }

    IFrameWindow& setClient(IWindow* client);
    IWindow* client() const { return client_; }
    // The frame rectangle whose client area is `clientRectangle`.
    IRectangle frameRectFor(const IRectangle& clientRectangle) const;
    IWindow& moveSizeTo(const IRectangle& rectangle) override;
    IWindow& setFocus() override;

    IFrameWindow& setTitleText(const IString& text);
    IString titleText() const;

    unsigned long showModally();
    IFrameWindow& dismiss(unsigned long result);
    unsigned long result() const { return result_; }
    bool isModal() const { return modalLoop_ != nullptr; }
    // Closes the frame as the program (no SC_CLOSE).
    IFrameWindow& close();

    QMainWindow* mainWindow() const;
    // The menu bar, made on first use.
    QMenuBar* menuBarWidget();

protected:
    bool widgetEvent(QEvent* event) override;
    void layoutChildSized(IWindow& child) override;

private:
    void loadIcon();
    void loadAcceleratorTable();
    // A modal frame is a dialog window, transient for its owner, without minimise button.
    void makeDialog();
    void centreOverOwner();
    void focusFirstTabStop();
    IStyle style_;
    IWindow* client_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    unsigned long result_ = 0;
    bool closingByProgram_ = false;
    bool placedByProgram_ = false;
};
