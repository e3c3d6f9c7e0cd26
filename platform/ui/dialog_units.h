// Dialog units to pixels: x times the average character width / 4, y times the
// maximum character height / 8 of "System Proportional" at its default size,
// with 32-bit products and truncating divisions. That is the font every
// control draws in ("Helv" 10 is the same font, see IFont). The font is looked
// up on every call.
#pragma once

#include "geometry.h"

IRectangle convertDialogRect(const IRectangle& dialogUnits);
