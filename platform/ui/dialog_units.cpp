/*
 * Scales each corner with the default font's metrics, truncating. Example: with an average width
 * of 7, x 10 becomes 10*7/4 = 17.
 */
#include "dialog_units.h"

#include <cstdint>

#include "font.h"

IRectangle convertDialogRect(const IRectangle& dialogUnits) {
    const IFont font;
    const std::int32_t width = font.avgCharWidth();
    const std::int32_t height = font.maxCharHeight();
    auto x = [&](std::int32_t v) { return static_cast<int>(v * width / 4); };
    auto y = [&](std::int32_t v) { return static_cast<int>(v * height / 8); };
    return IRectangle(x(dialogUnits.minX()), y(dialogUnits.minY()), x(dialogUnits.maxX()), y(dialogUnits.maxY()));
}
