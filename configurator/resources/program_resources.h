// The resources of the configuration program, compiled in: the string table,
// menu 1016 with accelerator table 1016, help table 6001 with subtables 7777,
// 7778 and 7779, and icons 999 and 1016. The help panels are in the help
// library "tulm2.hlp", installed in share/tulm beside the program's bin
// directory (the help window also looks in the directories of HELP).
#pragma once

class IResourceLibrary;

// Ids of the resources that the code names.
constexpr unsigned long MAIN_WINDOW_ID = 1016;
constexpr unsigned long HELP_WINDOW_TITLE_ID = 6000;
constexpr unsigned long HELP_TABLE_ID = 6001;
constexpr const char* HELP_LIBRARY_NAME = "tulm2.hlp";

// Puts every resource of the program into the library.
void loadProgramResources(IResourceLibrary& library);

void loadStringTable(IResourceLibrary& library);
void loadMenuAndAccelerators(IResourceLibrary& library);
void loadHelpTables(IResourceLibrary& library);
void loadIcons(IResourceLibrary& library);
