/*
 * Creates the program's single help window from the help library, title and help table, associates
 * it with the main window, and attaches a handler that answers keys-help queries with panel 100.
 */
#include "main_help.h"

#include "event.h"
#include "frame_window.h"
#include "help_window.h"
#include "program_resources.h"

IHelpWindow* MainHelpWindow = nullptr;

namespace {
constexpr unsigned long KEYS_HELP_PANEL = 100;
// Kept for the whole run, like the help window.
MainHelpHandler* mainHelpHandler = nullptr;
}  // namespace

bool MainHelpHandler::queryKeysHelp(IEvent& event) {
    event.setResult(KEYS_HELP_PANEL);
    return true;
}

void setUpMainHelp(IFrameWindow* mainWindow) {
    IHelpWindow::Settings settings;
    settings.setLibraries(HELP_LIBRARY_NAME).setTitle(IResourceId(HELP_WINDOW_TITLE_ID)).setHelpTable(HELP_TABLE_ID);
    MainHelpWindow = new IHelpWindow(settings);
    // The handler stays allocated for the whole run.
    mainHelpHandler = new MainHelpHandler;
    MainHelpWindow->associateWindow(mainWindow);
    mainHelpHandler->handleEventsFor(mainWindow);
}
