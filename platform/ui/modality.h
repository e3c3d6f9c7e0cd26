// How the library's modal windows (modal frames, message boxes, file dialogs)
// block the program: a modal window blocks its owner's window, the owner's
// owners and every window that they own, which are all the program's windows
// but the help window; so help stays usable while a modal window is open. A
// modal window without owner blocks every window.
#pragma once

class QWidget;

// Makes `window` (a top-level widget whose parent is its owner's widget) modal.
void setProgramModal(QWidget* window);
