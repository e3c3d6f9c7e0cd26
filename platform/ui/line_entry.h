// The one-line entry of an entry field or of a combination box with an entry
// field (a QLineEdit). It never holds a line break: typed, pasted or dropped
// input that brings one is refused, as is input with a character that the
// control's text encoding cannot hold; a text that the program sets, or a
// line of the combination box shown in it, is taken up to its first line break.
#pragma once

class QLineEdit;
class QWidget;

// Makes `line`, the entry of `control`, such an entry.
void makeLineEntry(QLineEdit* line, QWidget* control);
