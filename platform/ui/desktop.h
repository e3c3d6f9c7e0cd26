// The desktop that top-level frames stand on, and the warning sound.
#pragma once

#include "geometry.h"

// Size of the primary screen in pixels.
ISize desktopSize();

// Sounds a short warning beep. The system's bell has a pitch and length of
// its own; the two arguments say what the caller asks for.
void beep(int frequencyHz, int durationMs);
