// Drives the real windows of a program under test as a user would, without
// the test touching Qt: answers the modal windows that a command opens, types
// into controls, presses keys, reads menus and saves screenshots.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "color.h"
#include "geometry.h"
#include "istring.h"
#include "message_box.h"
#include "resource_library.h"

class IFrameWindow;
class IHelpWindow;
class IWindow;
class QWidget;

// Answers the modal windows that open while it lives, one step per window, in
// the order they appear. A modal window that finds no step left is rejected
// and recorded as unexpected.
class ModalScript {
public:
    struct Seen {
        enum Kind { messageBox, fileDialog, frame, unexpected } kind;
        IString title;
        IString text;               // message box text
        unsigned icon = 0;          // message box: IMessageBox::errorIcon and so on
        unsigned buttons = 0;       // message box: IMessageBox::okButton and so on
        IString proposedFileName;   // file dialog: the name it proposes, without directory
        bool saveDialog = false;    // file dialog: a save-as dialog
        unsigned long frameId = 0;  // modal frame window
    };

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& answer(IMessageBox::Response response);
    // A message box: presses Esc in it, as the user's keyboard does.
    ModalScript& pressEscape();
    ModalScript& chooseFile(const std::string& path);
    ModalScript& cancelFileDialog();
    // A modal frame window: `action` looks at it and dismisses it.
    ModalScript& inspectFrame(std::function<void(IFrameWindow&)> action);

    const std::vector<Seen>& seen() const;
    // Every step has been used.
    bool finished() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The window with `id` among the windows inside `root` (root itself included); null if none.
IWindow* findWindow(IWindow* root, unsigned long id);
template <class Window>
Window* findWindowAs(IWindow* root, unsigned long id) {
    return dynamic_cast<Window*>(findWindow(root, id));
}

// Visible top-level frames with `id`, oldest first.
std::vector<IFrameWindow*> visibleFrames(unsigned long id);

// Types `text` (UTF-8) into an entry field or a multi-line edit with the
// keyboard, at the end of its text; in a multi-line edit a line feed presses Enter.
void typeInto(IWindow* entry, const std::string& text);
// Selects all of an entry's (or a multi-line edit's) text and deletes it with the keyboard.
void clearByKeyboard(IWindow* entry);
// Presses the Up key (`steps` > 0) or the Down key in a spin button, `steps` times.
void spinBy(IWindow* spinButton, int steps);
// Presses a function key in a frame window.
void pressKey(IFrameWindow* frame, IVirtualKey key);
// Presses Enter or Esc on the control that has the focus in `frame`, as the
// window system delivers keys (a modal window blocks them).
enum class DialogKey { enter, escape };
void pressDialogKey(IFrameWindow* frame, DialogKey key);
// The help window as the user meets it: whether it is shown, its "Keys help"
// button and a key in it, delivered as the window system does.
bool isShown(const IHelpWindow& help);
void clickKeysHelp(const IHelpWindow& help);
void pressHelpKey(const IHelpWindow& help, DialogKey key);
// Closes a frame as the window manager's close button does.
void closeFromSystemMenu(IFrameWindow* frame);
// Lets pending events run.
void processEvents();

// The menu bar of a frame: top-level texts, and for each submenu its items'
// texts ("-" for a separator), as the user sees them ("&" marks the mnemonic).
struct MenuView {
    IString text;
    std::vector<IString> items;
};
std::vector<MenuView> menuOf(IFrameWindow* frame);
// Chooses the menu item with this text path, as a click would.
void chooseMenuItem(IFrameWindow* frame, const IString& menu, const IString& item);

// Whether a frame shows its window icon.
bool hasIcon(IFrameWindow* frame);
// The position and size of a window on the screen, in Qt coordinates (origin top left).
IRectangle screenGeometry(IWindow* window);
// Background colour of the window's widget.
IColor backgroundColorOf(IWindow* window);

// The file for a screenshot named `name`: in the directory that the
// environment variable TULM_SCREENSHOTS names, for looking at the pictures,
// else in a temporary directory of the test program, removed when it ends.
std::string screenshotPath(const std::string& name);
// Saves a picture of the window (frame with its client) as the PNG file screenshotPath(name).
bool saveScreenshot(IWindow* window, const std::string& name);
// The same for a top-level widget that is no window of the library (a message box).
bool saveScreenshot(QWidget* widget, const std::string& name);
// Saves a part of the screen (origin top left) as the desktop shows it, with
// the decorations of the window manager, as the PNG file screenshotPath(name).
bool saveScreenArea(const IRectangle& area, const std::string& name);
// Whether the screen, at `topLeft` (origin top left), shows what the window draws.
bool screenShows(IWindow* window, const IPoint& topLeft);

// The window system's id of a top-level window and of the help window.
unsigned long nativeWindowId(IWindow* window);
unsigned long nativeWindowId(const IHelpWindow& help);
// The centre of the help window's "Keys help" button in the help window (origin top left).
IPoint keysHelpButtonInWindow(const IHelpWindow& help);
