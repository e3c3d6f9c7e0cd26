// IMenuBar: the menu bar of a frame, built from a menu resource. Choosing an
// item sends `command` with the item's id to the frame's handlers.
#pragma once

#include <vector>

#include "resource_library.h"

class IFrameWindow;
class QAction;
class QMenu;

class IMenuBar {
public:
    IMenuBar(const IResourceId& menuId, IFrameWindow* frame);
    // The action of item `id` (a submenu's action for a submenu id); null if none.
    QAction* action(unsigned long id) const;

private:
    void addItems(QMenu* menu, const std::vector<IMenuItem>& items);
    void addItem(QMenu* menu, const IMenuItem& item);
    IFrameWindow* frame_;
};
