// The program's resources by numeric id: string table, menus, accelerator
// tables, help tables and subtables, icons. The program fills the user
// resource library once at start-up (IApplication::userResourceLibrary());
// windows then load what they show by id (IResourceId).
#pragma once

#include <map>
#include <vector>

#include "istring.h"

// A menu item; "~" marks the mnemonic, "\t" separates the accelerator's name.
struct IMenuItem {
    enum Kind { item, submenu, separator };
    unsigned long id;
    Kind kind;
    IString text;
    std::vector<IMenuItem> items;  // the entries of a submenu
};

enum IVirtualKey { VK_F1 = 1, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12 };

struct IAcceleratorEntry {
    IVirtualKey key;        // AF_VIRTUALKEY without shift state
    unsigned long command;  // sent as a command, like the menu item of that id
};

// One entry of a help table: a frame window, its subtable and its extended-help panel.
struct IHelpTableEntry {
    unsigned long window;
    unsigned long subtable;
    unsigned long extendedHelpPanel;
};

// One pair of a help subtable: a window or control id and its help panel.
struct IHelpSubtableEntry {
    unsigned long id;
    unsigned long panel;
};

// An icon: its images in XPM form, one per size.
using IIconImages = std::vector<const char* const*>;

class IResourceLibrary {
public:
    void addString(unsigned long id, const IString& text) { strings_[id] = text; }
    void addMenu(unsigned long id, std::vector<IMenuItem> items) { menus_[id] = std::move(items); }
    void addAcceleratorTable(unsigned long id, std::vector<IAcceleratorEntry> keys) {
        accelerators_[id] = std::move(keys);
    }
    void addHelpTable(unsigned long id, std::vector<IHelpTableEntry> entries) { helpTables_[id] = std::move(entries); }
    void addHelpSubtable(unsigned long id, std::vector<IHelpSubtableEntry> pairs) {
        helpSubtables_[id] = std::move(pairs);
    }
    void addIcon(unsigned long id, IIconImages images) { icons_[id] = std::move(images); }

    bool hasString(unsigned long id) const { return strings_.count(id) != 0; }
    // The text of string `id`; an id without a text gives "".
    IString loadString(unsigned long id) const;
    // Null when the library holds no resource of that kind and id.
    const std::vector<IMenuItem>* menu(unsigned long id) const { return find(menus_, id); }
    const std::vector<IAcceleratorEntry>* acceleratorTable(unsigned long id) const { return find(accelerators_, id); }
    const std::vector<IHelpTableEntry>* helpTable(unsigned long id) const { return find(helpTables_, id); }
    const std::vector<IHelpSubtableEntry>* helpSubtable(unsigned long id) const { return find(helpSubtables_, id); }
    const IIconImages* icon(unsigned long id) const { return find(icons_, id); }

private:
    template <class T>
    static const T* find(const std::map<unsigned long, T>& table, unsigned long id) {
        auto it = table.find(id);
        return it == table.end() ? nullptr : &it->second;
    }

    std::map<unsigned long, IString> strings_;
    std::map<unsigned long, std::vector<IMenuItem>> menus_;
    std::map<unsigned long, std::vector<IAcceleratorEntry>> accelerators_;
    std::map<unsigned long, std::vector<IHelpTableEntry>> helpTables_;
    std::map<unsigned long, std::vector<IHelpSubtableEntry>> helpSubtables_;
    std::map<unsigned long, IIconImages> icons_;
};

// A resource id in the application's user resource library.
class IResourceId {
public:
    IResourceId(unsigned long id) : id_(id) {}
    unsigned long id() const { return id_; }
    IResourceLibrary& resourceLibrary() const;
    operator unsigned long() const { return id_; }

private:
    unsigned long id_;
};
