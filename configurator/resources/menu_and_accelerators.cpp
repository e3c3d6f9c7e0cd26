/*
 * Registers the main window's menu bar and accelerator table under MAIN_WINDOW_ID. The item ids
 * are the command ids that MainWindow::command switches on, and each accelerator sends the same id
 * as the menu item whose text names its key, as F2 sends 5003, Save; the submenu ids 5000, 5006
 * and 5008 have no case there. All separators share the id 65535.
 */
#include "program_resources.h"
#include "resource_library.h"

namespace {

constexpr unsigned long SEPARATOR_ID = 65535;

IMenuItem item(unsigned long id, const char* text) { return {id, IMenuItem::item, text, {}}; }
IMenuItem separator() { return {SEPARATOR_ID, IMenuItem::separator, "", {}}; }

}  // namespace

void loadMenuAndAccelerators(IResourceLibrary& library) {
    library.addMenu(
        MAIN_WINDOW_ID,
        {
            {5000,
             IMenuItem::submenu,
             "~File",
             {item(5001, "~New"), separator(), item(5002, "~Open...\tF3"), separator(), item(5003, "~Save\tF2"),
              item(5004, "Save ~as..."), separator(), item(5005, "~Do it...\tF5")}},
            {5006, IMenuItem::submenu, "~Configuration", {item(5007, "~Open...\tF4")}},
            {5008, IMenuItem::submenu, "~Help", {item(5009, "~Help"), separator(), item(5010, "~About...")}},
        });
    library.addAcceleratorTable(MAIN_WINDOW_ID, {{VK_F3, 5002}, {VK_F2, 5003}, {VK_F5, 5005}, {VK_F4, 5007}});
}
