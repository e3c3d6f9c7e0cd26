// IListBox: a list of lines (QListWidget). LS_MULTIPLESEL with LS_EXTENDEDSEL
// is extended selection (click, shift and control), LS_MULTIPLESEL alone
// toggles lines, neither selects one line. Selecting a line, by the user or by
// select(), raises `selected`; Enter or a double click raises `enter`.
#pragma once

#include <vector>

#include "text_control.h"

class IListBox : public IWindow {
public:
    static constexpr long notFound = -1;
    static constexpr IStyle defaultStyle() { return WS_VISIBLE; }

    IListBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
             IStyle style = defaultStyle());

    long addAsLast(const IString& text);
    IListBox& remove(long index);
    IListBox& removeAll();
    long count() const;
    IString itemText(long index) const;
    bool isSelected(long index) const;
    // Selects (or deselects) line `index`; selecting raises `selected`. IAccessError for no such line.
    IListBox& select(long index, bool selected = true);
    IListBox& deselect(long index) { return select(index, false); }
    IListBox& selectAll();
    IListBox& deselectAll();
    // The first selected line, or notFound.
    long selection() const;
    std::vector<long> selectedIndices() const;
    long numberOfSelections() const { return static_cast<long>(selectedIndices().size()); }

private:
    void raise(int kind);
    bool programChange_ = false;
};
