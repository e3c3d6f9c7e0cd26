// IHelpWindow: the program's one help window. It shows the panels of a help
// library (see help_library.h) and finds them through a help table of the
// resources: the entry of the active frame gives a subtable, which pairs window
// and control ids with panels, and the frame's extended-help panel.
// - Help for the focus (F1 anywhere, a BS_HELP button): the panel of the focus
//   window's id, else of its parents' ids up to the frame, else the frame's
//   extended-help panel; F1 in an open menu: the panel of the highlighted item.
// - General help: the active frame's extended-help panel.
// - Esc closes the help window; it stays usable while modal frames are open.
// - Keys help: HM_QUERY_KEYS_HELP goes to the associated window's handlers;
//   the panel is the event's result.
// The library is found by name in the directories of the HELP variable, the
// program's directory, ../share/tulm beside it and the current directory.
#pragma once

#include <memory>

#include "help_library.h"
#include "resource_library.h"

class IWindow;
class QTextBrowser;
class QWidget;

class IHelpWindow {
public:
    enum HelpType { general, keys };

    class Settings {
    public:
        Settings& setLibraries(const IString& names) {
            library_ = names;
            return *this;
        }
        Settings& setTitle(const IString& title) {
            title_ = title;
            return *this;
        }
        Settings& setTitle(const IResourceId& id) {
            title_ = id.resourceLibrary().loadString(id.id());
            return *this;
        }
        Settings& setHelpTable(const IResourceId& id) {
            helpTable_ = id.id();
            return *this;
        }
        const IString& libraries() const { return library_; }
        const IString& title() const { return title_; }
        unsigned long helpTable() const { return helpTable_; }

    private:
        IString library_;
        IString title_;
        unsigned long helpTable_ = 0;
    };

    explicit IHelpWindow(const Settings& settings);
    ~IHelpWindow();

    // The help window that F1 and help buttons use: the one associated last.
    static IHelpWindow* current();

    IHelpWindow& associateWindow(IWindow* window);
    IHelpWindow& show(HelpType type);
    IHelpWindow& show(const IResourceId& panel);
    // F1 or a help button: help for the window that has the focus.
    void showHelpForFocus();
    // F1 in a menu whose item `itemId` is highlighted.
    void showHelpForMenuItem(IWindow* frame, unsigned long itemId);

    // The panel on view; 0 when none has been shown.
    unsigned long currentPanel() const { return currentPanel_; }
    const HelpLibrary& library() const { return library_; }
    QWidget* widget() const;

private:
    const IHelpTableEntry* entryFor(IWindow* frame) const;
    unsigned long panelFor(IWindow* window) const;
    std::string locateLibrary(const std::string& name) const;

    Settings settings_;
    HelpLibrary library_;
    bool libraryFound_ = false;
    IWindow* associated_ = nullptr;
    unsigned long currentPanel_ = 0;
    std::unique_ptr<QWidget> window_;
    QTextBrowser* browser_;
    std::unique_ptr<class HelpKeyFilter> keyFilter_;
};
