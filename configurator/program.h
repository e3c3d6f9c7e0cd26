// The start of tulm2: everything before the message loop.
#pragma once

class MainWindow;

// Hands the arguments to the application, loads the program's resources,
// prepares the configuration model with the sysop's name "SYSOP" and every
// list's end entry, then creates the main window (deleted with its window),
// gives it the focus and shows it.
MainWindow* startProgram(int& argc, char** argv);
