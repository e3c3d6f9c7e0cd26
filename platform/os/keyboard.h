// The console keyboard.
#pragma once

// Waits until a key is waiting on the keyboard (standard input when it is a
// terminal) and leaves the key unread. Without a terminal it returns at once.
void waitForKey();
