/*
 * Builds a frame's menu bar from a menu resource. Each top-level item becomes a menu in the
 * frame's QMenuBar, and its items are added recursively. Every action stores its item id as a
 * property, which action() searches and the F1 filter reads. Choosing a command item raises a
 * command event with that id on the frame.
 */
#include "menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "event.h"
#include "exception.h"
#include "frame_window.h"
#include "text_control.h"

namespace {
const char* const itemIdProperty = "tulmItemId";
}

IMenuBar::IMenuBar(const IResourceId& menuId, IFrameWindow* frame) : frame_(frame) {
    const std::vector<IMenuItem>* items = menuId.resourceLibrary().menu(menuId.id());
    // Throws IAccessError when the resources have no menu with this id.
    if (!items) throw IAccessError("The menu " + IString::number(menuId.id()) + " is not in the resources.");
    QMenuBar* bar = frame_->menuBarWidget();
    for (const IMenuItem& item : *items) {
        QMenu* menu = bar->addMenu(mnemonicText(item.text));
        menu->menuAction()->setProperty(itemIdProperty, QVariant::fromValue(item.id));
        addItems(menu, item.items);
    }
}

void IMenuBar::addItems(QMenu* menu, const std::vector<IMenuItem>& items) {
    for (const IMenuItem& item : items) addItem(menu, item);
}

void IMenuBar::addItem(QMenu* menu, const IMenuItem& item) {
    QAction* action = nullptr;
    if (item.kind == IMenuItem::separator) {
        action = menu->addSeparator();
        // Disabled, so a separator cannot be triggered.
        action->setEnabled(false);
    } else if (item.kind == IMenuItem::submenu) {
        QMenu* submenu = menu->addMenu(mnemonicText(item.text));
        addItems(submenu, item.items);
        // The submenu's own action gets the id, so action() also finds submenus.
        action = submenu->menuAction();
    } else {
        action = menu->addAction(mnemonicText(item.text));
        IFrameWindow* frame = frame_;
        const unsigned long id = item.id;
        // Captures the frame and the id by value, so the lambda does not depend on the menu item
        // after the bar is built.
        QObject::connect(action, &QAction::triggered, [frame, id] {
            ICommandEvent event(IEvent::command, frame, id);
            frame->raiseEvent(event);
        });
    }
    action->setProperty(itemIdProperty, QVariant::fromValue(item.id));
}

QAction* IMenuBar::action(unsigned long id) const {
    // Searches every QAction under the bar, including those in submenus, and returns the first
    // with a matching id, or null.
    for (QAction* action : frame_->menuBarWidget()->findChildren<QAction*>())
        if (action->property(itemIdProperty).toULongLong() == id) return action;
    return nullptr;
}
