// The desktop that top-level frames stand on.
#pragma once

#include "geometry.h"

// Size of the primary screen in pixels.
ISize desktopSize();
