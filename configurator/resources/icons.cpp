#include "program_resources.h"
#include "resource_library.h"

#include "tulm2_icon_32.xpm"
#include "tulm2_icon_40.xpm"

void loadIcons(IResourceLibrary& library) {
    // 999 holds the same picture as 1016; no window loads it.
    library.addIcon(999, {tulm2_icon_32, tulm2_icon_40});
    library.addIcon(MAIN_WINDOW_ID, {tulm2_icon_32, tulm2_icon_40});
}
