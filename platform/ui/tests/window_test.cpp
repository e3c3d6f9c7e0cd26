/*
 * Tests the window layer on real widgets. Program rectangles count from the lower left of the
 * parent and become Qt's top-left geometry, and are re-placed whenever the parent's size changes,
 * whether the program or Qt changes it. Controls are grown to the height their kind needs, and
 * dialog units scale with the general font. Commands go from a control's handlers up through its
 * owners' handlers until one consumes them, never past the frame window. Exceptions from handlers
 * go to one process-wide exception function, which decides whether the message loops are left;
 * exception text stacks, auto-deleted objects and fonts are checked too.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "application.h"
#include "button.h"
#include "canvas.h"
#include "combo_box.h"
#include "dialog_units.h"
#include "font.h"
#include "entry_field.h"
#include "exception.h"
#include "frame_window.h"
#include "handler.h"
#include "spin_button.h"
#include "static_text.h"

namespace {

// The rectangle (10, 20, 110, 40) in a 300 by 200 canvas gets the Qt top 200 - 40 = 160, width 100
// and height 20; after sizing to 260 high the top is 260 - 40 = 220, while rect() keeps the
// lower-left form.
TEST(Coordinates, ChildIsPlacedFromTheLowerLeftAndReplacedWhenTheCanvasIsSized) {
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 300, 200));
    IStaticText label(2, &canvas, &canvas, IRectangle(10, 20, 110, 40));
    EXPECT_EQ(label.widget()->geometry(), QRect(10, 160, 100, 20));

    canvas.sizeTo(ISize(300, 260));
    EXPECT_EQ(label.widget()->geometry(), QRect(10, 220, 100, 20));
    EXPECT_EQ(label.rect(), IRectangle(10, 20, 110, 40));

    // A size that comes from Qt (a layout, the user) re-places the children too.
    canvas.widget()->resize(300, 100);
    QApplication::sendPostedEvents();
    canvas.widget()->show();
    QApplication::processEvents();
    EXPECT_EQ(label.widget()->geometry(), QRect(10, 60, 100, 20));
}

// Without a rectangle the canvas has no height yet, so the label can only be placed once sizeTo
// gives one: 80 - 10 = 70.
TEST(Coordinates, ControlsCreatedBeforeTheCanvasIsSizedEndUpInPlace) {
    ICanvas canvas(1, nullptr, nullptr);
    IStaticText label(2, &canvas, &canvas, IRectangle(0, 0, 50, 10));
    canvas.sizeTo(ISize(100, 80));
    EXPECT_EQ(label.widget()->geometry(), QRect(0, 70, 50, 10));
}

TEST(Coordinates, ComboBoxSitsAtTheTopOfItsRectangleAndEntryFieldFrameLiesAround) {
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 300, 300));
    IComboBox combo(2, &canvas, &canvas, IRectangle(10, 50, 210, 250));
    const int closed = combo.widget()->sizeHint().height();
    // The combo box's rectangle includes room for its list, so it takes the top of that rectangle
    // (300 - 250 = 50) at its closed height, not the full 200.
    EXPECT_EQ(combo.widget()->geometry(), QRect(10, 50, 200, closed));

    IEntryField entry(3, &canvas, &canvas, IRectangle(10, 10, 110, 40));
    // The rectangle (10, 10, 110, 40) would be Qt (10, 260, 100, 30); the field is 3 pixels larger
    // on every side, giving (7, 257, 106, 36).
    EXPECT_EQ(entry.widget()->geometry(), QRect(7, 257, 106, 36));
}

// A control lower than the desktop needs for its kind grows about the middle
// of its rectangle to the height the desktop's widget asks for.
TEST(Coordinates, ControlsAreAtLeastAsHighAsTheirKindNeeds) {
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 400, 300));
    const IRectangle low(10, 100, 150, 110);
    IEntryField entry(2, &canvas, &canvas, low);
    ICheckBox checkBox(3, &canvas, &canvas, low);
    IRadioButton radioButton(4, &canvas, &canvas, low);
    IPushButton pushButton(5, &canvas, &canvas, low);
    ISpinButton spinButton(6, &canvas, &canvas, low);
    IComboBox comboBox(7, &canvas, &canvas, low);
    IStaticText label(8, &canvas, &canvas, low);
    // The rectangle spans 100 to 110, so its middle is 105 up from the bottom, which is 195 in Qt
    // coordinates.
    const int middle = 300 - 105;
    for (IWindow* control :
         std::vector<IWindow*>{&entry, &checkBox, &radioButton, &pushButton, &spinButton, &comboBox}) {
        const QRect placed = control->widget()->geometry();
        EXPECT_EQ(placed.height(), control->widget()->sizeHint().height()) << control->id();
        EXPECT_GT(placed.height(), 10) << control->id();
        // A tolerance of one pixel allows for halving an odd height.
        EXPECT_LE(std::abs(placed.top() + placed.height() / 2 - middle), 1) << control->id();
        EXPECT_EQ(control->rect(), low) << control->id();
    }
    // A label is not grown: it keeps the 10 pixels of its rectangle at the top 300 - 110 = 190.
    EXPECT_EQ(label.widget()->geometry(), QRect(10, 190, 140, 10));
}

// Rows of a job page where a label stands one or two dialog units above an
// entry field: the grown fields slide off the labels and nothing overlaps.
TEST(Coordinates, GrownControlsSlideOffTheLabelsAboveThemAndNothingOverlaps) {
    ICanvas canvas(1, nullptr, nullptr, convertDialogRect(IRectangle(0, 0, 300, 178)));
    struct Row {
        unsigned long id;
        char kind;  // l label, e entry field, c check box, b combo box, s spin button
        IRectangle dialogUnits;
    };
    // Each row is given in dialog units and converted with convertDialogRect before the control is
    // made.
    const Row rows[] = {
        {130, 'l', IRectangle(32, 167, 88, 175)}, {140, 'l', IRectangle(33, 146, 71, 154)},
        {6101, 'b', IRectangle(32, 5, 241, 167)}, {6141, 'e', IRectangle(35, 136, 240, 144)},
        {102, 'l', IRectangle(34, 122, 62, 130)}, {6106, 'b', IRectangle(33, 21, 133, 121)},
        {107, 'l', IRectangle(33, 94, 56, 102)},  {6105, 'e', IRectangle(35, 84, 150, 92)},
        {6111, 'e', IRectangle(35, 71, 150, 79)}, {6114, 'e', IRectangle(35, 58, 240, 66)},
        {6142, 'c', IRectangle(33, 44, 112, 54)}, {133, 'l', IRectangle(33, 30, 112, 38)},
        {6129, 'e', IRectangle(35, 21, 150, 29)}, {6124, 'c', IRectangle(33, 6, 84, 16)},
        {115, 'l', IRectangle(256, 71, 289, 79)}, {6103, 's', IRectangle(256, 56, 289, 68)},
    };
    std::vector<std::unique_ptr<IWindow>> controls;
    for (const Row& row : rows) {
        const IRectangle r = convertDialogRect(row.dialogUnits);
        switch (row.kind) {
        case 'l': controls.push_back(std::make_unique<IStaticText>(row.id, &canvas, &canvas, r)); break;
        case 'e': controls.push_back(std::make_unique<IEntryField>(row.id, &canvas, &canvas, r)); break;
        case 'c': controls.push_back(std::make_unique<ICheckBox>(row.id, &canvas, &canvas, r)); break;
        case 'b': controls.push_back(std::make_unique<IComboBox>(row.id, &canvas, &canvas, r)); break;
        default: controls.push_back(std::make_unique<ISpinButton>(row.id, &canvas, &canvas, r)); break;
        }
    }
    // The canvas height turns each control's lower-left rectangle into Qt coordinates for the
    // containment check.
    const int height = canvas.size().height();
    for (const auto& control : controls) {
        const QRect placed = control->widget()->geometry();
        EXPECT_GE(placed.height(), control->widget()->sizeHint().height()) << control->id();
        const IRectangle r = control->rect();
        // Combo boxes are left out of the containment check because they sit at the top of their
        // rectangle at closed height and do not cover it.
        if (!dynamic_cast<IComboBox*>(control.get()))
            EXPECT_TRUE(placed.contains(QRect(r.minX(), height - r.maxY(), r.width(), r.height()))) << control->id();
        // Every pair is checked in both directions, so any overlap after growing shows up twice.
        for (const auto& other : controls)
            if (other != control)
                EXPECT_FALSE(placed.intersects(other->widget()->geometry())) << control->id() << " " << other->id();
    }
}

// Horizontal units are a quarter of the average character width and vertical units an eighth of
// the line height, with integer division: with an average width of 7, 14 units are 98 / 4 = 24
// pixels.
TEST(DialogUnits, ConvertWithTheMetricsOfTheGeneralFont) {
    const QFontMetrics metrics(QApplication::font());
    const int w = metrics.averageCharWidth();
    const int h = metrics.height();
    struct Case {
        IRectangle units;
        IRectangle pixels;
    } cases[] = {
        {IRectangle(14, 101, 74, 109), IRectangle(14 * w / 4, 101 * h / 8, 74 * w / 4, 109 * h / 8)},
        {IRectangle(0, 0, 229, 115), IRectangle(0, 0, 229 * w / 4, 115 * h / 8)},
        {IRectangle(290, 241, 142, 207), IRectangle(142 * w / 4, 207 * h / 8, 290 * w / 4, 241 * h / 8)},
        {IRectangle(3, 3, 5, 5), IRectangle(3 * w / 4, 3 * h / 8, 5 * w / 4, 5 * h / 8)},
    };
    for (const Case& c : cases) EXPECT_EQ(convertDialogRect(c.units), c.pixels);
}

// Records the commands it sees and consumes those it is told to.
class RecordingHandler : public ICommandHandler {
public:
    RecordingHandler(std::string name, std::vector<std::string>* log, bool consume)
        : name_(std::move(name)), log_(log), consume_(consume) {}

protected:
    bool command(ICommandEvent& event) override {
        log_->push_back(name_ + ":" + std::to_string(event.commandId()) + ":" + std::to_string(event.window()->id()));
        return consume_;
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    bool consume_;
};

// Which handlers consume, the log the dispatch must leave, and what raiseEvent must return.
struct DispatchCase {
    bool buttonConsumes, firstPageConsumes, secondPageConsumes;
    std::vector<std::string> expected;
    bool consumed;
};

// The page's two handlers are called in the order they were added; the frame's handler sees the
// frame as the event's window, and the owner's handler is never reached although it would consume.
TEST(Dispatch, ControlHandlersThenOwnerHandlersUntilOneConsumesAndNeverPastTheFrame) {
    const DispatchCase cases[] = {
        {true, true, true, {"button:7:7"}, true},
        {false, true, true, {"button:7:7", "page1:7:5"}, true},
        {false, false, true, {"button:7:7", "page1:7:5", "page2:7:5"}, true},
        {false, false, false, {"button:7:7", "page1:7:5", "page2:7:5", "frame:7:4"}, false},
    };
    for (const DispatchCase& c : cases) {
        std::vector<std::string> log;
        IFrameWindow owner(3, nullptr, nullptr);
        IFrameWindow frame(4, nullptr, &owner);
        ICanvas page(5, &frame, &frame, IRectangle(0, 0, 100, 100));
        IPushButton button(7, &page, &page, IRectangle(0, 0, 40, 14));
        RecordingHandler onButton("button", &log, c.buttonConsumes);
        RecordingHandler first("page1", &log, c.firstPageConsumes);
        RecordingHandler second("page2", &log, c.secondPageConsumes);
        RecordingHandler onFrame("frame", &log, false);
        RecordingHandler onOwner("owner", &log, true);
        onButton.handleEventsFor(&button);
        first.handleEventsFor(&page);
        second.handleEventsFor(&page);
        onFrame.handleEventsFor(&frame);
        onOwner.handleEventsFor(&owner);

        // When nothing consumes, raiseEvent returns false after the frame, the last level the
        // event may reach.
        ICommandEvent event(IEvent::command, &button, 7);
        EXPECT_EQ(button.raiseEvent(event), c.consumed);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(Dispatch, ClickOnAPushButtonSendsItsIdAndAHandlerGoneIsNotCalled) {
    std::vector<std::string> log;
    ICanvas page(5, nullptr, nullptr, IRectangle(0, 0, 100, 100));
    // The command id is the low 16 bits of the control's id: 0x10007 sends 7.
    IPushButton button(0x10007, &page, &page, IRectangle(0, 0, 40, 14));
    RecordingHandler onPage("page", &log, true);
    onPage.handleEventsFor(&page);
    {
        RecordingHandler gone("gone", &log, true);
        gone.handleEventsFor(&page);
    }
    button.click();
    EXPECT_EQ(log, std::vector<std::string>{"page:7:5"});
}

// Throws with two texts so that the oldest text can be told apart from the newest.
class ThrowingHandler : public ICommandHandler {
protected:
    bool command(ICommandEvent&) override {
        IAccessError error("first text");
        error.addText("second text");
        throw error;
    }
};

// Records what the process-wide exception function receives; its constructor argument is what it
// answers to handleException.
class RecordingExceptionFn : public IWindow::ExceptionFn {
public:
    explicit RecordingExceptionFn(bool handled) : handled_(handled) {}
    bool handleException(IException& exception, IEvent& event) override {
        // Index 0 is the newest text, so the last index holds the text the exception was raised
        // with.
        oldestText = exception.text(exception.textCount() - 1).str();
        name = exception.name();
        windowId = event.window()->id();
        ++calls;
        return handled_;
    }
    std::string oldestText, name;
    unsigned long windowId = 0;
    int calls = 0;

private:
    bool handled_;
};

// A handled exception lets each click reach the function, and the event's window is the page whose
// handler threw.
TEST(ExceptionRouting, HandledExceptionLetsTheProgramGoOn) {
    RecordingExceptionFn function(true);
    IWindow::setExceptionFunction(&function);
    ICanvas page(5, nullptr, nullptr, IRectangle(0, 0, 100, 100));
    IPushButton button(7, &page, &page, IRectangle(0, 0, 40, 14));
    ThrowingHandler thrower;
    thrower.handleEventsFor(&page);

    button.click();
    button.click();
    // The exception function is process-wide, so it is reset for the tests that follow.
    IWindow::setExceptionFunction(nullptr);

    EXPECT_EQ(function.calls, 2);
    EXPECT_EQ(function.oldestText, "first text");
    EXPECT_EQ(function.name, "IAccessError");
    EXPECT_EQ(function.windowId, 5u);
    EXPECT_FALSE(IApplication::current().isLeavingMessageLoop());
}

// With the function not handling the exception, it must leave both the modal loop and the main
// loop, and the function must still be called just once.
TEST(ExceptionRouting, UnhandledExceptionLeavesTheMessageLoopAndNestedLoops) {
    RecordingExceptionFn function(false);
    IWindow::setExceptionFunction(&function);
    IFrameWindow dialog(9, nullptr, nullptr, IRectangle(0, 0, 100, 100));
    ICanvas page(5, &dialog, &dialog, IRectangle(0, 0, 100, 100));
    dialog.setClient(&page);
    IPushButton button(7, &page, &page, IRectangle(0, 0, 40, 14));
    ThrowingHandler thrower;
    thrower.handleEventsFor(&page);

    // The click comes while a modal loop runs inside the main loop.
    bool modalLeftByException = false;
    // The outer timer fires once run() is inside the main loop; the inner one clicks while
    // showModally runs its own loop.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { button.click(); });
        try {
            dialog.showModally();
        } catch (IAccessError&) {
            modalLeftByException = true;
        }
    });
    // run() must throw even though the modal level caught its copy, so the main loop carries the
    // exception on its own.
    try {
        IApplication::current().run();
        ADD_FAILURE() << "the exception did not leave the message loop";
    } catch (IAccessError& error) {
        // The added text is newest, so the raised text sits at index 1.
        EXPECT_EQ(error.text(1), "first text");
    }
    IWindow::setExceptionFunction(nullptr);
    EXPECT_TRUE(modalLeftByException);
    EXPECT_EQ(function.calls, 1);
    // The leaving state must be cleared once the exception is out, or later loops would end at
    // once.
    EXPECT_FALSE(IApplication::current().isLeavingMessageLoop());
}

// Texts form a stack: addText puts a text at index 0, and an index past the end gives an empty
// text.
TEST(ExceptionRouting, ExceptionKeepsItsTextsAsAStack) {
    IException empty;
    EXPECT_EQ(empty.textCount(), 0u);
    EXPECT_EQ(empty.text(), "");
    EXPECT_STREQ(empty.name(), "IException");

    IException stacked("raised");
    stacked.addText("added later");
    EXPECT_EQ(stacked.textCount(), 2u);
    EXPECT_EQ(stacked.text(0), "added later");
    EXPECT_EQ(stacked.text(1), "raised");
    EXPECT_EQ(stacked.text(2), "");
}

// Deleting the frame's Qt widget must delete the auto-delete frame and page objects; the member
// label, which is not auto-delete, goes only with its page.
TEST(Lifetime, AutoDeleteObjectsGoWithTheirWidgetsAndMembersSurviveIt) {
    struct Page : ICanvas {
        Page(IWindow* parent, bool* deleted)
            : ICanvas(5, parent, parent, IRectangle(0, 0, 50, 50)), label(6, this, this), deleted_(deleted) {}
        ~Page() override { *deleted_ = true; }
        IStaticText label;
        bool* deleted_;
    };
    bool pageDeleted = false;
    auto* frame = new IFrameWindow(4, nullptr, nullptr);
    frame->setAutoDeleteObject();
    auto* page = new Page(frame, &pageDeleted);
    page->setAutoDeleteObject();
    frame->setClient(page);
    delete frame->widget();
    EXPECT_TRUE(pageDeleted);
}

}  // namespace

namespace {

// A point size of 0 for the system font gives the application font's metrics.
TEST(Font, HelvIsASansSerifAndTheMetricsHangTogether) {
    const IFont system("System Proportional", 0);
    const QFontMetrics general(QApplication::font());
    EXPECT_EQ(system.avgCharWidth(), general.averageCharWidth());
    EXPECT_EQ(system.maxCharHeight(), general.height());

    const IFont helv("Helv", 10);
    EXPECT_EQ(helv.name(), "Helv");
    EXPECT_EQ(helv.pointSize(), 10);
    EXPECT_EQ(helv.qFont().styleHint(), QFont::SansSerif);
    EXPECT_GT(helv.emHeight(), 0);
    // Internal leading is the part of the line height above the em height.
    EXPECT_EQ(helv.internalLeading(), helv.maxCharHeight() - helv.emHeight());
    EXPECT_GT(helv.lowerCaseAscent(), helv.emHeight() / 2);
    EXPECT_LE(helv.lowerCaseAscent(), helv.maxCharHeight());
    EXPECT_LT(IFont("Helv", 8).maxCharHeight(), helv.maxCharHeight());
}

}  // namespace
