// The program's help: one help window for the whole run (MainHelpWindow) and
// the handler that answers the keys-help query for the main window.
#pragma once

#include "handler.h"

class IFrameWindow;
class IHelpWindow;

// Created by setUpMainHelp and kept for the whole run; never freed.
extern IHelpWindow* MainHelpWindow;

class MainHelpHandler : public IHelpHandler {
protected:
    // HM_QUERY_KEYS_HELP: the keys help is panel 100.
    bool queryKeysHelp(IEvent& event) override;
};

// The steps of the main window's help set-up: the help window with the help
// library, its title and help table, associated with the main window, and the
// keys-help handler attached to it.
void setUpMainHelp(IFrameWindow* mainWindow);
