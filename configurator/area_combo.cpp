/*
 * Keeps the combo's lines equal to the offered texts plus, at most, one extra line for a stored
 * text that they lack.
 */
#include "area_combo.h"

void AreaCombo::offer(const std::vector<IString>& texts) {
    offered_ = texts;
    fill();
}

void AreaCombo::fill() {
    removeAll();
    for (const IString& text : offered_) addAsLast(text);
    ownLine_ = false;
}

void AreaCombo::show(const IString& stored) {
    // Drops the extra line left by an earlier show.
    if (ownLine_) fill();
    long line = locateText(stored);
    if (line == notFound && stored.isEmpty()) {
        deselect();
        return;
    }
    if (line == notFound) {
        line = addAsLast(stored);
        ownLine_ = true;
    }
    select(line);
}
