// IComboBox: a combination box (QComboBox). Without CBS_DROPDOWN a line can only
// be chosen (drop-down list); with it the box has an entry field. Its rectangle
// includes the dropped-down list; the closed box sits at the top of it, as high
// as the desktop's closed combo box (a rectangle lower than that is grown
// about its middle).
// Choosing a line, by the user or by select(), always raises `selected`, even
// for the line already selected. Typing raises `edit` and leaves no line selected.
#pragma once

#include "text_control.h"

class IComboBox : public ITextControl {
public:
    static constexpr long notFound = -1;
    static constexpr IStyle defaultStyle() { return WS_VISIBLE | CBS_DROPDOWNLIST; }

    IComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
              IStyle style = defaultStyle());

    long addAsLast(const IString& text);
    IComboBox& removeAll();
    long count() const;
    IString itemText(long index) const;
    IComboBox& setItemText(long index, const IString& text);
    // Selects line `index` and raises `selected`; IAccessError when there is no such line.
    IComboBox& select(long index);
    // Leaves no line selected; raises nothing.
    IComboBox& deselect();
    // The selected line, or notFound.
    long selection() const;
    // The first line from `startIndex` whose text equals `text` exactly, or notFound.
    long locateText(const IString& text, long startIndex = 0) const;
    // The shown text: the entry field's, or the selected line's.
    IString text() const override;
    // Sets the entry field's text, or the selected line's text for a drop-down list.
    IComboBox& setText(const IString& text) override;

protected:
    QRect widgetGeometry(const IRectangle& rectangle, int parentHeight) const override;
    int minimumHeight() const override;

private:
    void raiseSelected();
};
