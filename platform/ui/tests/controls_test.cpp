/*
 * Tests each control kind on a Qt widget tree. Every test builds a RecordingPage as parent and
 * owner, places controls on it and checks both the control's state and the notifications it
 * logged. Program changes must raise nothing, except combo box and list box selections, which
 * raise selected. Keys and clicks simulated through QTest must raise the matching event. Tests
 * that move the focus or press keys first show the page, some also making it active, and the last
 * test saves a picture of every control kind and compares radio button marks.
 */
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "button.h"
#include "canvas.h"
#include "combo_box.h"
#include "dialog_units.h"
#include "entry_field.h"
#include "exception.h"
#include "handler.h"
#include "layout_fit.h"
#include "list_box.h"
#include "multi_line_edit.h"
#include "spin_button.h"
#include "static_text.h"
#include "ui_test_support.h"

namespace {

// A page that records every control notification it receives, as the
// configurator's pages are built: a canvas that is its own handler.
class RecordingPage : public ICanvas, public ICommandHandler, public ISelectHandler, public IEditHandler {
public:
    // The page registers itself with all three handlers, so the notifications of the controls
    // placed on it end up in note.
    RecordingPage() : ICanvas(1001, nullptr, nullptr, IRectangle(0, 0, 400, 300)) {
        ICommandHandler::handleEventsFor(this);
        ISelectHandler::handleEventsFor(this);
        IEditHandler::handleEventsFor(this);
    }
    // One entry per notification, written as kind:id, for example selected:4114; tests compare
    // whole vectors, so both order and count matter.
    std::vector<std::string> log;

protected:
    bool command(ICommandEvent& event) override { return note("command", event); }
    bool selected(IControlEvent& event) override { return note("selected", event); }
    bool enter(IControlEvent& event) override { return note("enter", event); }
    bool edit(IControlEvent& event) override { return note("edit", event); }

private:
    bool note(const char* kind, const IEvent& event) {
        // The id in each entry is number1 of the event's first parameter, which the checks below
        // expect to equal the control's id.
        log.push_back(std::string(kind) + ":" + std::to_string(event.parameter1().number1()));
        return true;
    }
};

TEST(ComboBox, SelectionByTheProgramAlwaysRaisesSelected) {
    RecordingPage page;
    IComboBox combo(4114, &page, &page, IRectangle(5, 50, 200, 290));
    combo.addAsLast("first");
    combo.addAsLast("second");
    // A new combo box has no line selected, even after lines are added.
    EXPECT_EQ(combo.selection(), IComboBox::notFound);

    combo.select(1);
    // Selecting the line that is already selected still logs, so the two calls give two entries.
    combo.select(1);
    EXPECT_EQ(page.log, (std::vector<std::string>{"selected:4114", "selected:4114"}));
    EXPECT_EQ(combo.selection(), 1);
    EXPECT_EQ(combo.text(), "second");

    // With two lines, index 2 is one past the end, and after removeAll even 0 is out of range;
    // neither throw adds to the log, which stays at two.
    EXPECT_THROW(combo.select(2), IAccessError);
    combo.removeAll();
    EXPECT_THROW(combo.select(0), IAccessError);
    EXPECT_EQ(page.log.size(), 2u);
}

TEST(ComboBox, SelectionByTheUserRaisesSelected) {
    RecordingPage page;
    page.widget()->show();
    IComboBox combo(6101, &page, &page, IRectangle(5, 50, 200, 290));
    combo.addAsLast("a");
    combo.addAsLast("b");
    combo.select(0);
    page.log.clear();
    QTest::keyClick(combo.widget(), Qt::Key_Down);
    EXPECT_EQ(combo.selection(), 1);
    EXPECT_EQ(page.log, std::vector<std::string>{"selected:6101"});
}

TEST(ComboBox, TextsLinesAndSearch) {
    RecordingPage page;
    IComboBox combo(1, &page, &page, IRectangle(5, 50, 200, 290));
    for (const char* line : {"Net", "ECHO", "Echo", "Echo"}) combo.addAsLast(line);
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.locateText("Echo"), 2);
    EXPECT_EQ(combo.locateText("Echo", 3), 3);
    EXPECT_EQ(combo.locateText("echo"), IComboBox::notFound);
    combo.select(0);
    combo.setText("Changed");
    EXPECT_EQ(combo.itemText(0), "Changed");
    combo.setItemText(1, "Other");
    EXPECT_EQ(combo.itemText(1), "Other");
}

TEST(ComboBox, DropDownTakesTypingAsAnEditAndLeavesNoLineSelected) {
    RecordingPage page;
    page.widget()->show();
    IComboBox combo(4114, &page, &page, IRectangle(5, 50, 200, 290), WS_VISIBLE | CBS_DROPDOWN | WS_TABSTOP);
    combo.addAsLast("Group");
    combo.select(0);
    page.log.clear();

    // One typed character gives one edit; the text grows from the selected line's text to GroupX,
    // and since that is no line of the list, no line stays selected.
    QTest::keyClicks(static_cast<QComboBox*>(combo.widget())->lineEdit(), "X");
    EXPECT_EQ(page.log, std::vector<std::string>{"edit:4114"});
    EXPECT_EQ(combo.selection(), IComboBox::notFound);
    EXPECT_EQ(combo.text(), "GroupX");

    // setText from the program raises no edit, so the log still holds only the keystroke's entry.
    combo.setText("typed by program");
    EXPECT_EQ(combo.text(), "typed by program");
    EXPECT_EQ(page.log.size(), 1u);
}

TEST(ComboBox, DropDownKeepsTheTypedTextAndSelectsNoLineForIt) {
    RecordingPage page;
    page.widget()->show();
    // The focus moves between the combo box and the entry field below, so the page is made the
    // active window first.
    QApplication::setActiveWindow(page.widget());
    IComboBox combo(4114, &page, &page, IRectangle(5, 50, 200, 290), WS_VISIBLE | CBS_DROPDOWN | WS_TABSTOP);
    IEntryField other(3102, &page, &page, IRectangle(210, 50, 300, 70), WS_VISIBLE | WS_TABSTOP);
    combo.addAsLast("Everything");
    combo.addAsLast("Chat");
    QLineEdit* line = static_cast<QComboBox*>(combo.widget())->lineEdit();
    // Ev is only the start of Everything, while Chat is a whole line; in both cases the text stays
    // exactly as typed and no line gets selected.
    for (const char* typed : {"Ev", "Chat"}) {
        page.log.clear();
        combo.setText("");
        combo.setFocus();
        QTest::keyClicks(line, typed);
        // The checks run after the focus has left the combo box, so they see the text and
        // selection kept once editing ends.
        other.setFocus();
        EXPECT_EQ(combo.text(), IString(typed));
        EXPECT_EQ(combo.selection(), IComboBox::notFound) << typed;
        // One edit per character, 2 for Ev and 4 for Chat; setText and the focus changes add
        // nothing.
        EXPECT_EQ(page.log, std::vector<std::string>(std::string(typed).size(), "edit:4114")) << typed;
    }
}

TEST(EntryField, ProgramChangesRaiseNothingAndEachKeystrokeRaisesEdit) {
    RecordingPage page;
    page.widget()->show();
    IEntryField entry(3102, &page, &page, IRectangle(16, 90, 159, 98), WS_VISIBLE | WS_TABSTOP);
    // The program's setText logs nothing; the two typed characters log one edit each and append to
    // the text, giving SYSOPab.
    entry.setText("SYSOP");
    EXPECT_TRUE(page.log.empty());
    QTest::keyClicks(entry.widget(), "ab");
    EXPECT_EQ(page.log, (std::vector<std::string>{"edit:3102", "edit:3102"}));
    EXPECT_EQ(entry.text(), "SYSOPab");
}

TEST(CheckAndRadioButtons, ProgramSelectionRaisesNothingAndClicksRaiseSelected) {
    RecordingPage page;
    page.widget()->show();
    ICheckBox box(101, &page, &page, IRectangle(15, 65, 90, 75));
    // select and deselect from the program change the state silently; the click near the left edge
    // then selects the box and logs one selected.
    box.select();
    EXPECT_TRUE(box.isSelected());
    box.deselect();
    EXPECT_TRUE(page.log.empty());
    QTest::mouseClick(box.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 5));
    EXPECT_TRUE(box.isSelected());
    EXPECT_EQ(page.log, std::vector<std::string>{"selected:101"});

    page.log.clear();
    // WS_GROUP starts a new group, so kind0 and kind1 form one exclusive pair and other0 and
    // other1 another: selecting kind1 clears kind0 but leaves other1 selected.
    IRadioButton kind0(4117, &page, &page, IRectangle(6, 11, 69, 21), WS_VISIBLE | WS_GROUP);
    IRadioButton kind1(4118, &page, &page, IRectangle(74, 11, 163, 21));
    IRadioButton other0(1059, &page, &page, IRectangle(6, 30, 69, 40), WS_VISIBLE | WS_GROUP);
    IRadioButton other1(1069, &page, &page, IRectangle(74, 30, 163, 40));
    // No radio button starts out selected.
    EXPECT_FALSE(kind0.isSelected());
    EXPECT_FALSE(kind1.isSelected());
    kind0.select();
    other1.select();
    kind1.select();
    EXPECT_FALSE(kind0.isSelected());
    EXPECT_TRUE(kind1.isSelected());
    EXPECT_TRUE(other1.isSelected());
    EXPECT_TRUE(page.log.empty());
    QTest::mouseClick(kind0.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 5));
    EXPECT_TRUE(kind0.isSelected());
    EXPECT_FALSE(kind1.isSelected());
    EXPECT_TRUE(other1.isSelected());
    EXPECT_EQ(page.log, std::vector<std::string>{"selected:4117"});
    // Clicking a radio button that is already selected leaves it selected.
    QTest::mouseClick(kind0.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 5));
    EXPECT_TRUE(kind0.isSelected());
}

// Assistive technologies hear each button as what it is.
TEST(CheckAndRadioButtons, AreAnnouncedByTheirKind) {
    RecordingPage page;
    ICheckBox box(101, &page, &page, IRectangle(15, 65, 90, 75));
    IRadioButton first(1059, &page, &page, IRectangle(6, 11, 69, 21), WS_VISIBLE | WS_GROUP);
    IRadioButton second(1069, &page, &page, IRectangle(74, 11, 163, 21));
    IPushButton push(2, &page, &page, IRectangle(6, 30, 69, 40));
    // Each button is paired with the role an accessibility client must see for its widget; a
    // failure reports the button's id.
    const std::pair<IWindow*, QAccessible::Role> roles[] = {
        {&box, QAccessible::CheckBox},
        {&first, QAccessible::RadioButton},
        {&second, QAccessible::RadioButton},
        {&push, QAccessible::Button},
    };
    for (const auto& [button, role] : roles) {
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(button->widget());
        ASSERT_NE(announced, nullptr) << button->id();
        EXPECT_EQ(announced->role(), role) << button->id();
    }
}

TEST(ListBox, ExtendedSelectionAndSelectionEvents) {
    RecordingPage page;
    page.widget()->show();
    // LS_MULTIPLESEL together with LS_EXTENDEDSEL gives Qt's extended selection mode.
    IListBox list(4115, &page, &page, IRectangle(5, 25, 105, 145), WS_VISIBLE | LS_MULTIPLESEL | LS_EXTENDEDSEL);
    for (const char* tag : {"NETMAIL", "BAD", "DUPES", "LOCAL"}) list.addAsLast(tag);
    EXPECT_EQ(static_cast<QListWidget*>(list.widget())->selectionMode(), QAbstractItemView::ExtendedSelection);

    // List box selection by the program logs selected once per call and adds to the selection,
    // giving indices 1 and 3.
    list.select(1);
    list.select(3);
    EXPECT_EQ(list.selectedIndices(), (std::vector<long>{1, 3}));
    EXPECT_EQ(page.log, (std::vector<std::string>{"selected:4115", "selected:4115"}));
    list.deselectAll();
    // With nothing selected, selection gives notFound.
    EXPECT_EQ(list.selection(), IListBox::notFound);
    list.selectAll();
    EXPECT_EQ(list.numberOfSelections(), 4);
    // Removing index 0 moves the other lines up, so BAD becomes index 0; index 7 lies past the
    // three lines left and throws.
    list.remove(0);
    EXPECT_EQ(list.itemText(0), "BAD");
    EXPECT_THROW(list.remove(7), IAccessError);

    page.log.clear();
    auto* widget = static_cast<QListWidget*>(list.widget());
    const QRect line = widget->visualItemRect(widget->item(2));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    EXPECT_EQ(list.selectedIndices(), std::vector<long>{2});
    EXPECT_FALSE(page.log.empty());
    EXPECT_EQ(page.log.front(), "selected:4115");
}

TEST(SpinButtonAndMultiLineEdit, UserChangesRaiseEditProgramChangesDoNot) {
    RecordingPage page;
    page.widget()->show();
    ISpinButton priority(5103, &page, &page, IRectangle(256, 56, 289, 68),
                         WS_VISIBLE | SPBS_NUMERICONLY | SPBS_JUSTLEFT | SPBS_MASTER | WS_TABSTOP);
    // setRange and spinTo run with programChange_ set, so neither logs; the Down key then steps 8
    // to 7 and logs one edit.
    priority.setRange(IRange(1, 9));
    priority.spinTo(5);
    EXPECT_EQ(priority.value(), 5);
    priority.spinTo(8);
    EXPECT_TRUE(page.log.empty());
    QTest::keyClick(priority.widget(), Qt::Key_Down);
    EXPECT_EQ(priority.value(), 7);
    EXPECT_EQ(page.log, std::vector<std::string>{"edit:5103"});

    page.log.clear();
    IMultiLineEdit text(1039, &page, &page, IRectangle(7, 24, 293, 104),
                        WS_VISIBLE | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL);
    // A lone \r and a \r\n both come back as \r\n, so text reports every line break as CR LF.
    text.setText("one\rtwo\r\nthree");
    EXPECT_EQ(text.text(), "one\r\ntwo\r\nthree");
    EXPECT_TRUE(page.log.empty());
    QTest::keyClicks(text.widget(), "x");
    EXPECT_EQ(page.log, std::vector<std::string>{"edit:1039"});
    text.removeAll();
    EXPECT_EQ(text.text(), "");
}

// A value outside the range shows as it is; the first step by the user moves
// it to the range's nearest value that way (and only that way), and so does
// a value typed over it.
TEST(SpinButton, AValueOutsideTheRangeShowsUntilTheUserStepsIntoTheRange) {
    RecordingPage page;
    page.widget()->show();
    ISpinButton priority(5103, &page, &page, IRectangle(256, 56, 289, 68), ISpinButton::defaultStyle());
    priority.setRange(IRange(1, 9));
    auto* box = static_cast<QSpinBox*>(priority.widget());

    // 12 is above the range 1..9: the box shows 12 while holding 9, Up is disabled and changes
    // nothing, and Down gives 11, clamped to 9; since the box already held 9, the one edit comes
    // from the hand-sent valueChanged.
    priority.spinTo(12);
    EXPECT_EQ(priority.value(), 12);
    EXPECT_EQ(box->text(), "12");
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(priority.value(), 12);
    EXPECT_TRUE(page.log.empty());
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(priority.value(), 9);
    EXPECT_EQ(box->text(), "9");
    EXPECT_EQ(page.log, std::vector<std::string>{"edit:5103"});

    page.log.clear();
    // 0 is below the range: Down is disabled and leaves 0, Up gives 0 + 1 = 1, the value already
    // held, so again one edit is sent by hand; the next Up is an ordinary step from 1 to 2.
    priority.spinTo(0);
    EXPECT_EQ(box->text(), "0");
    EXPECT_TRUE(page.log.empty());
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(priority.value(), 0);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(priority.value(), 1);
    EXPECT_EQ(page.log, std::vector<std::string>{"edit:5103"});
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(priority.value(), 2);

    priority.spinTo(-3);
    // Selecting all and typing 4 drops the outside value -3 and leaves the box at 4.
    box->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box, "4");
    EXPECT_EQ(priority.value(), 4);
}

// Tab inserts a tab into a multi-line edit; Ctrl+Tab and Ctrl+Shift+Tab move
// the focus on to the next and the previous control.
TEST(MultiLineEdit, TabIsATabAndCtrlTabMovesTheFocus) {
    RecordingPage page;
    IEntryField before(1, &page, &page, IRectangle(5, 250, 200, 270), WS_VISIBLE | WS_TABSTOP);
    IMultiLineEdit text(2, &page, &page, IRectangle(5, 100, 200, 240), WS_VISIBLE | MLS_BORDER | WS_TABSTOP);
    IEntryField after(3, &page, &page, IRectangle(5, 50, 200, 70), WS_VISIBLE | WS_TABSTOP);
    // The test stops here if the page cannot be shown and activated, since every later check
    // depends on keyboard focus.
    ASSERT_TRUE(showActive(page.widget()));

    text.setFocus();
    // Keys go to whichever widget holds the focus at that moment, so each key follows the focus as
    // it moves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(text.hasFocus());
    EXPECT_EQ(text.text(), "\t");
    // Ctrl+Tab moves on to the next tab stop, after; Ctrl+Shift+Tab moves back to before, and
    // neither adds to the text, which stays one tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(after.hasFocus());
    text.setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(before.hasFocus());
    EXPECT_EQ(text.text(), "\t");
}

TEST(PushButton, EnterPressesTheDefaultButtonAndMnemonicsKeepTheirMark) {
    RecordingPage page;
    page.widget()->show();
    IEntryField entry(3102, &page, &page, IRectangle(16, 90, 159, 98), WS_VISIBLE | WS_TABSTOP);
    IPushButton other(4101, &page, &page, IRectangle(161, 166, 201, 180));
    // BS_DEFAULT makes save the default button; other, with the default style, is not.
    IPushButton save(4111, &page, &page, IRectangle(116, 166, 156, 180), WS_VISIBLE | BS_DEFAULT | WS_TABSTOP);
    save.setText("~Save");
    // text gives back the ~ mark exactly as it was set.
    EXPECT_EQ(save.text(), "~Save");
    EXPECT_TRUE(save.isDefault());
    EXPECT_FALSE(other.isDefault());

    entry.setFocus();
    // Return in an entry field presses the default button, logging save's id 4111.
    QTest::keyClick(entry.widget(), Qt::Key_Return);
    EXPECT_EQ(page.log, std::vector<std::string>{"command:4111"});

    // A disabled button logs nothing when clicked, so the log stays at one entry.
    save.disable();
    QTest::mouseClick(save.widget(), Qt::LeftButton);
    EXPECT_EQ(page.log.size(), 1u);
}

TEST(PushButton, EnterPressesTheFocusedPushButtonAndTheDefaultOnlyFromOtherControls) {
    RecordingPage page;
    showActive(page.widget());
    IEntryField entry(3102, &page, &page, IRectangle(16, 90, 159, 98), WS_VISIBLE | WS_TABSTOP);
    ICheckBox check(6142, &page, &page, IRectangle(16, 60, 159, 80), WS_VISIBLE | WS_TABSTOP);
    IPushButton remove(4101, &page, &page, IRectangle(161, 166, 201, 180), WS_VISIBLE | WS_TABSTOP);
    IPushButton save(4111, &page, &page, IRectangle(116, 166, 156, 180), WS_VISIBLE | BS_DEFAULT | WS_TABSTOP);
    // Each case names the focused control, the key and the one command it must log: a focused push
    // button takes Return and Enter itself, while the entry field and the check box pass them to
    // the default save button.
    struct Case {
        IWindow* focus;
        Qt::Key key;
        const char* pressed;
    } cases[] = {
        {&remove, Qt::Key_Return, "command:4101"}, {&remove, Qt::Key_Enter, "command:4101"},
        {&save, Qt::Key_Return, "command:4111"},   {&entry, Qt::Key_Return, "command:4111"},
        {&check, Qt::Key_Enter, "command:4111"},
    };
    for (const Case& c : cases) {
        page.log.clear();
        c.focus->setFocus();
        ASSERT_TRUE(c.focus->hasFocus()) << c.pressed;
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(page.log, std::vector<std::string>{c.pressed}) << c.focus->id();
    }
}

TEST(PushButton, EqualMnemonicsMoveTheFocusThroughTheirButtonsAndAUniqueOnePresses) {
    RecordingPage page;
    IPushButton selectSource(4108, &page, &page, IRectangle(10, 10, 90, 30), WS_VISIBLE | WS_TABSTOP);
    IPushButton selectMembers(4109, &page, &page, IRectangle(100, 10, 180, 30), WS_VISIBLE | WS_TABSTOP);
    IPushButton save(4111, &page, &page, IRectangle(190, 10, 270, 30), WS_VISIBLE | BS_DEFAULT | WS_TABSTOP);
    IPushButton remove(4101, &page, &page, IRectangle(280, 10, 360, 30), WS_VISIBLE | WS_TABSTOP);
    selectSource.setText("~Select all");
    selectMembers.setText("~Select all");
    save.setText("~Save");
    remove.setText("~Delete");
    showActive(page.widget());

    // Alt+S moves the focus through the three buttons whose mnemonic is S, in the order they were
    // made, and wraps to the first after the third; while the letter is shared it only moves the
    // focus and logs nothing.
    for (IPushButton* next : {&selectSource, &selectMembers, &save, &selectSource}) {
        QTest::keyClick(page.widget(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(next->hasFocus()) << next->id();
    }
    EXPECT_TRUE(page.log.empty());
    // The fifth Alt+S lands on selectMembers, and Return then logs its command, 4109.
    QTest::keyClick(page.widget(), Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(page.log, std::vector<std::string>{"command:4109"});

    page.log.clear();
    // D belongs only to remove, so Alt+D presses it; the test waits for the log, so the command
    // may also arrive after the key event.
    QTest::keyClick(page.widget(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return !page.log.empty(); }));
    EXPECT_EQ(page.log, std::vector<std::string>{"command:4101"});
}

// One canvas with each control kind, saved as a picture for a look.
TEST(Screenshot, CanvasWithEachControlKind) {
    RecordingPage page;
    // The page and every control go through the same dialog-unit conversion, by at, so the layout
    // keeps the proportions of its 300 by 178 dialog rectangle.
    page.sizeTo(convertDialogRect(IRectangle(0, 0, 300, 178)).size());
    page.setColor(ICanvas::background, IColor(IColor::white));
    auto at = [](int x1, int y1, int x2, int y2) { return convertDialogRect(IRectangle(x1, y1, x2, y2)); };
    IStaticText heading(130, &page, &page, at(32, 167, 88, 175));
    IComboBox jobs(6101, &page, &page, at(32, 5, 241, 167), WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP);
    IStaticText nameLabel(107, &page, &page, at(33, 146, 71, 154));
    IEntryField name(6105, &page, &page, at(35, 136, 240, 144), WS_VISIBLE | WS_TABSTOP);
    IListBox list(4115, &page, &page, at(35, 60, 135, 130), WS_VISIBLE | LS_MULTIPLESEL | LS_EXTENDEDSEL);
    IMultiLineEdit text(1039, &page, &page, at(140, 60, 240, 130), WS_VISIBLE | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL);
    ICheckBox unreceived(6142, &page, &page, at(33, 44, 112, 54), WS_VISIBLE | WS_TABSTOP);
    IRadioButton onTop(1059, &page, &page, at(116, 44, 156, 54), WS_VISIBLE | WS_GROUP | WS_TABSTOP);
    IRadioButton atEnd(1069, &page, &page, at(160, 44, 251, 54));
    IStaticText priorityLabel(115, &page, &page, at(256, 71, 289, 79));
    ISpinButton priority(6103, &page, &page, at(256, 56, 289, 68), WS_VISIBLE | SPBS_NUMERICONLY | SPBS_JUSTLEFT);
    IPushButton save(6128, &page, &page, at(254, 106, 294, 120), WS_VISIBLE | BS_DEFAULT | WS_TABSTOP);
    IPushButton help(6139, &page, &page, at(254, 88, 294, 102), WS_VISIBLE | BS_HELP | WS_TABSTOP);

    heading.setText("Forward-List");
    jobs.addAsLast("Forward the sysop's mail");
    jobs.addAsLast("> NEW ENTRY <");
    jobs.select(0);
    nameLabel.setText("Name");
    name.setText("Sysop");
    for (const char* tag : {"NETMAIL", "BAD", "DUPES"}) list.addAsLast(tag);
    list.select(1);
    text.setText("Forwarded by TULMEX\rfrom the Forward job");
    unreceived.setText("unreceived only");
    unreceived.select();
    onTop.setText("on top");
    atEnd.setText("at end of message");
    atEnd.select();
    priorityLabel.setText("Priority");
    priority.setRange(IRange(1, 9));
    priority.spinTo(3);
    save.setText("~Save");
    help.setText("Help");
    page.widget()->show();
    // Pending events are processed after show, so the picture and the checks see the controls laid
    // out.
    QApplication::processEvents();
    expectFitAndSaveScreenshot(page.widget(), "ui_canvas_controls.png");

    // The picture shows which radio button is chosen: the marks of the chosen
    // and the other one differ, and change places with the choice.
    const int mark = QApplication::style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth);
    // Only the top-left square, as wide as the style's radio indicator, is grabbed, so the label
    // text plays no part in the comparison.
    const auto markOf = [mark](IWindow& button) { return button.widget()->grab(QRect(0, 0, mark, mark)).toImage(); };
    const QImage chosen = markOf(atEnd);
    const QImage other = markOf(onTop);
    EXPECT_NE(chosen, other);
    // Selecting onTop must swap the two pictures exactly, which shows that the mark follows the
    // choice.
    onTop.select();
    EXPECT_EQ(markOf(onTop), chosen);
    EXPECT_EQ(markOf(atEnd), other);
}

}  // namespace
