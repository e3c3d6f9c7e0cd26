// The console keyboard.
#pragma once

// Waits until a key is waiting on the keyboard (standard input when it is a
// terminal) or a stop signal (stop_signals.h) has been caught, and leaves the
// key unread. Without a terminal it returns at once. The terminal's mode is
// the same afterwards.
void waitForKey();
