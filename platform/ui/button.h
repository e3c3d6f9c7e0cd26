// Buttons. A push button sends `command` with its id to its handlers and its
// owner's, unless it has BS_HELP: then pressing it asks the help window for
// help on the window that has the focus. Enter presses the push button that
// has the focus; BS_DEFAULT makes a button the default button of its canvas,
// which Enter presses when the focus is on a control that is no push button. Check boxes and radio buttons raise
// `selected` when the user clicks them; select() from the program raises nothing.
// Every button is at least as high as the desktop's button of its kind.
#pragma once

#include "text_control.h"

class QAbstractButton;

class IButton : public ITextControl {
public:
    IString text() const override;
    IButton& setText(const IString& text) override;
    // Presses the button as a click would.
    IButton& click();

protected:
    IButton(unsigned long id, IWindow* parent, IWindow* owner, QAbstractButton* button, IStyle style);
    QAbstractButton* button() const;
    int minimumHeight() const override;
};

class IPushButton : public IButton {
public:
    static constexpr IStyle defaultStyle() { return WS_VISIBLE; }
    IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
                IStyle style = defaultStyle());
    bool isDefault() const;
    bool isHelpButton() const { return help_; }

protected:
    bool widgetEvent(QEvent* event) override;

private:
    void pressed();
    bool help_;
};

class ICheckBox : public IButton {
public:
    static constexpr IStyle defaultStyle() { return WS_VISIBLE; }
    ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
              IStyle style = defaultStyle());
    bool isSelected() const;
    ICheckBox& select(bool checked = true);
    ICheckBox& deselect() { return select(false); }
};

// Radio buttons form groups: WS_GROUP starts a new group on the parent, a radio
// button without it joins the parent's last group. Within a group at most one is selected.
class IRadioButton : public IButton {
public:
    static constexpr IStyle defaultStyle() { return WS_VISIBLE; }
    IRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
                 IStyle style = defaultStyle());
    bool isSelected() const;
    IRadioButton& select();
    // Unchecks the button, also the checked one of its group, which then has none checked.
    IRadioButton& deselect();
};
