// The main window of tulm2: a small frame with a menu bar, accelerator keys,
// an icon and an empty white client. Its commands create, open and save
// configuration files, ask before unsaved changes are lost, open
// configuration windows and show help, the Execute dialog and the About box.
// Closing it ends the program.
#pragma once

#include "exception_handler_fn.h"
#include "frame_window.h"
#include "handler.h"
#include "menu_bar.h"
#include "static_text.h"
#include "title.h"

// `rectangle` (desktop coordinates, origin at the lower left) moved as
// little as needed to lie on a desktop of `desktop` size; a rectangle larger
// than the desktop keeps its upper-left corner on it.
IRectangle keptOnScreen(const IRectangle& rectangle, const ISize& desktop);

class MainWindow : public IFrameWindow, public ICommandHandler {
public:
    static constexpr unsigned long WINDOW_ID = 1016;

    MainWindow(IWindow* parent, IWindow* owner);
    ~MainWindow() override;

    virtual void setInitialRect();

    // Path of the current configuration file; "" when it has none.
    IString fileName;

protected:
    bool command(ICommandEvent& event) override;
    bool systemCommand(ICommandEvent& event) override;

private:
    void newConfiguration();
    void openConfiguration();
    void save();
    void saveAs();
    void openConfigurationWindow();
    // After New or loading: the area tags of the configuration's squish.cfg,
    // and every list of every open page rebuilt from the new configuration.
    void showNewConfiguration();
    void saveConfigurationFile();
    // 1 when the user chose a file name, now in fileName; 0 otherwise.
    int saveAsDialog();
    // Asks whether to save unsaved changes and saves them when told to; false
    // when the user left the question with Esc, and the command that asked
    // should not go on.
    bool querySaveChanges();
    void setUpHelp();

    IStaticText clientWindow;
    IMenuBar menuBar;
    ITitle title;
    ExceptionHandlerFn exceptionFunction;
};
