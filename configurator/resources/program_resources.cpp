/*
 * Loads every compiled-in resource group into the library, strings first, icons last.
 */
#include "program_resources.h"

void loadProgramResources(IResourceLibrary& library) {
    loadStringTable(library);
    loadMenuAndAccelerators(library);
    loadHelpTables(library);
    loadIcons(library);
}
