/*
 * Checks the notebook control. The fixture builds frame 1018 with a RecordingNotebook as its
 * client and adds the six pages of testPages, each with a canvas of its own size. A major page
 * starts a section, and the minor pages after it belong to that section; only the current
 * section's minor tabs are shown, in a tab bar of their own. RecordingNotebook handles its own
 * page events and records every turn. The tests cover page order and settings, turn events, tab
 * bars and selection, tab, button and minimum sizes, page placement, and turning from the
 * keyboard.
 */
#include <utility>
#include <vector>

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "canvas.h"
#include "exception.h"
#include "frame_window.h"
#include "handler.h"
#include "notebook.h"
#include "entry_field.h"
#include "layout_fit.h"
#include "static_text.h"
#include "ui_test_support.h"

namespace {

using Turn = std::pair<unsigned long, unsigned long>;  // new page, previous page

// Acts as its own page handler, so each turn is recorded as a (new page, previous page) pair
// together with the window shown on the new page.
class RecordingNotebook : public INotebook, public IPageHandler {
public:
    explicit RecordingNotebook(IWindow* frame) : INotebook(1017, frame, frame) { IPageHandler::handleEventsFor(this); }
    std::vector<Turn> turns;
    std::vector<IWindow*> windowsSeen;

protected:
    // window() is read while the event is handled, so it is the window attached to the new page at
    // that moment.
    bool pageSelected(IPageSelectEvent& event) override {
        turns.emplace_back(event.pageHandle().asUnsigned(), event.previousTopPageHandle().asUnsigned());
        windowsSeen.push_back(window(event.pageHandle()));
        return true;
    }
};

// Describes one page: a major tab or a minor one, the tab and status texts, and the size of the
// page canvas.
struct TestPage {
    bool major;
    const char* tab;
    const char* status;
    int width, height;
};

// Sections: System alone; Move with its "except" minor; Forward with the "Text" and "except"
// minors.
const TestPage testPages[] = {
    {true, "System", "System Configuration", 200, 100},  {true, "Move", "Move Configuration", 300, 150},
    {false, "except", "Exceptions from Move", 250, 140}, {true, "Forward", "Forward Configuration", 280, 160},
    {false, "Text", "Text to append", 260, 120},         {false, "except", "Exceptions from Forward", 250, 140},
};

class NotebookTest : public testing::Test {
protected:
    // frame is declared before book, so it exists when the notebook is built with it as parent.
    NotebookTest() : frame(1018, nullptr, nullptr), book(&frame) {
        frame.setClient(&book);
        for (const TestPage& wanted : testPages) {
            // autoPageSize lets the notebook size pages itself, and statusTextOn shows each page's
            // status text.
            INotebook::PageSettings settings(
                INotebook::PageSettings::statusTextOn | INotebook::PageSettings::autoPageSize |
                (wanted.major ? INotebook::PageSettings::majorTab : INotebook::PageSettings::minorTab));
            settings.setStatusText(wanted.status).setTabText(wanted.tab);
            handles.push_back(book.addLastPage(settings));
            // The handle is pushed first, so the canvases get ids 1002 to 1007.
            auto* page =
                new ICanvas(1001 + handles.size(), &book, &book, IRectangle(0, 0, wanted.width, wanted.height));
            page->setAutoDeleteObject();
            book.setWindow(handles.back(), page);
            pages.push_back(page);
        }
    }

    // Clicks the centre of a page's tab in the tab bar that holds it; the assertion fails for a
    // page whose tab is not shown, since tabBarOf then returns null.
    void clickTab(int page) {
        QTabBar* bar = book.tabBarOf(handles[page]);
        ASSERT_NE(bar, nullptr) << page;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(book.tabIndexOf(handles[page])).center());
    }

    // The top of a page in the notebook's coordinates.
    int pageTop(int page) const { return pages[page]->widget()->mapTo(book.widget(), QPoint(0, 0)).y(); }

    void showFrame() {
        // Sizes the frame so that its client gets exactly the notebook's minimum size, then lets
        // the layout settle.
        frame.sizeTo(frame.frameRectFor(IRectangle(IPoint(), book.calcMinimumSize())).size());
        frame.show();
        QApplication::processEvents();
    }

    IFrameWindow frame;
    RecordingNotebook book;
    std::vector<IPageHandle> handles;
    std::vector<IWindow*> pages;
};

TEST_F(NotebookTest, PagesKeepTheirOrderSettingsAndWindows) {
    EXPECT_EQ(book.totalPages(), 6u);
    EXPECT_EQ(book.topPage(), handles[0]);
    std::vector<IPageHandle> walked;
    for (IPageHandle page = book.firstPage(); !page.isNull(); page = book.nextPage(page)) walked.push_back(page);
    EXPECT_EQ(walked, handles);
    EXPECT_EQ(book.pageSettings(handles[2]).tabText(), "except");
    EXPECT_TRUE(book.pageSettings(handles[2]).isMinorTab());
    EXPECT_TRUE(book.pageSettings(handles[3]).isMajorTab());
    EXPECT_EQ(book.window(handles[4]), pages[4]);
    EXPECT_EQ(book.statusText(), "System Configuration");

    // A page with no window attached reports a null window.
    const IPageHandle empty = book.addLastPage(INotebook::PageSettings(INotebook::PageSettings::majorTab));
    EXPECT_EQ(book.window(empty), nullptr);
    // An unknown handle throws IAccessError.
    EXPECT_THROW(book.turnToPage(IPageHandle(999)), IAccessError);
}

TEST_F(NotebookTest, EveryTurnRaisesPageSelectedWithTheNewAndThePreviousPage) {
    frame.moveSizeTo(IRectangle(0, 0, 600, 400));
    frame.show();
    book.turnToPage(handles[3]);
    // Turning to the page already on top still raises an event, with the same page as new and
    // previous (h3, h3).
    book.turnToPage(handles[3]);
    // Page 5 is a minor tab of Forward, the current section, so its tab can be clicked; the page
    // button that follows steps back to page 4.
    clickTab(5);
    QTest::mouseClick(book.pageButton(false), Qt::LeftButton);
    clickTab(0);

    const auto h = [&](int i) { return handles[i].asUnsigned(); };
    // The five turns in order; each one names the page that was on top before it.
    EXPECT_EQ(book.turns, (std::vector<Turn>{{h(3), h(0)}, {h(3), h(3)}, {h(5), h(3)}, {h(4), h(5)}, {h(0), h(4)}}));
    EXPECT_EQ(book.windowsSeen[2], pages[5]);
    EXPECT_EQ(book.statusText(), "System Configuration");
}

TEST_F(NotebookTest, MinorTabsOfTheCurrentSectionOnly) {
    frame.moveSizeTo(IRectangle(0, 0, 600, 400));
    frame.show();
    book.turnToPage(handles[1]);
    // With Move on top, its minor tab bar holding page 2 is shown, while Forward's minor page 4
    // has no tab bar.
    ASSERT_NE(book.tabBarOf(handles[2]), nullptr);
    EXPECT_TRUE(book.tabBarOf(handles[2])->isVisible());
    EXPECT_EQ(book.tabBarOf(handles[4]), nullptr);
    EXPECT_TRUE(book.isTabSelected(handles[1]));
    EXPECT_FALSE(book.isTabSelected(handles[2]));
    book.turnToPage(handles[4]);
    EXPECT_EQ(book.tabBarOf(handles[2]), nullptr);
    EXPECT_TRUE(book.isTabSelected(handles[4]));
    // The major tab of a minor page's section counts as selected too: page 4 selects Forward (3),
    // not Move (1).
    EXPECT_TRUE(book.isTabSelected(handles[3]));
    EXPECT_FALSE(book.isTabSelected(handles[5]));
    EXPECT_FALSE(book.isTabSelected(handles[1]));
    EXPECT_NE(book.tabBarOf(handles[3]), book.tabBarOf(handles[4]));
    // Minor tabs sit in a bar separate from the major tabs; Forward's bar holds pages 4 and 5.
    EXPECT_EQ(book.tabBarOf(handles[4])->count(), 2);
}

TEST_F(NotebookTest, NoMinorTabRowAboveASectionWithoutMinorTabs) {
    book.setMajorTabSize(ISize(88, 24));
    book.setMinorTabSize(ISize(66, 24));
    showFrame();
    const int withoutMinorTabs = pageTop(0);
    book.turnToPage(handles[1]);
    QApplication::processEvents();
    const int belowMinorTabs = pageTop(1);
    // System has no minors, so its page starts less than one 24-pixel tab row from the top; Move's
    // page starts at least a minor row lower, and that row ends above the page.
    EXPECT_LT(withoutMinorTabs, 24);
    EXPECT_GE(belowMinorTabs, 24 + withoutMinorTabs);
    EXPECT_LT(book.tabBarOf(handles[2])->geometry().bottom(), belowMinorTabs);
    book.turnToPage(handles[2]);
    QApplication::processEvents();
    expectFitAndSaveScreenshot(frame.widget(), "notebook_minor_tab.png");
}

TEST_F(NotebookTest, TabAndPageButtonSizesAndTheMinimumSize) {
    book.setPageButtonSize(ISize(16, 16));
    book.setMajorTabSize(ISize(88, 20));
    book.setMinorTabSize(ISize(66, 20));
    EXPECT_EQ(book.pageButtonSize(), ISize(16, 16));
    book.turnToPage(handles[1]);
    EXPECT_EQ(book.tabBarOf(handles[0])->tabRect(0).size(), QSize(88, 20));
    EXPECT_EQ(book.tabBarOf(handles[2])->tabRect(0).size(), QSize(66, 20));
    EXPECT_EQ(book.pageButton(true)->size(), QSize(16, 16));
    // A zero width throws IAccessError and leaves the minor tab size as it was.
    EXPECT_THROW(book.setMinorTabSize(ISize(0, 20)), IAccessError);
    EXPECT_EQ(book.minorTabSize(), ISize(66, 20));

    const ISize minimum = book.calcMinimumSize();
    // The minimum is at least the 88-pixel major tab plus the widest page (300) across, and the
    // tab height, the tallest page (160) and the 16-pixel page button down.
    EXPECT_GE(minimum.width(), 88 + 300);
    EXPECT_GE(minimum.height(), 20 + 160 + 16);
    book.sizeTo(minimum);
    frame.moveSizeTo(frame.frameRectFor(book.rect()));
    frame.show();
    QApplication::processEvents();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        book.turnToPage(handles[i]);
        QApplication::processEvents();
        // At the minimum size every page still fits its whole canvas.
        EXPECT_GE(pages[i]->widget()->width(), testPages[i].width) << i;
        EXPECT_GE(pages[i]->widget()->height(), testPages[i].height) << i;
    }
}

TEST_F(NotebookTest, EveryPageStandsAtTheTopLeftWithItsOwnSize) {
    IStaticText label(101, pages[0], pages[0], IRectangle(10, 5, 60, 15));
    frame.moveSizeTo(IRectangle(0, 0, 700, 500));
    frame.show();
    QApplication::processEvents();
    const QPoint topLeft = pages[0]->widget()->pos();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        book.turnToPage(handles[i]);
        QApplication::processEvents();
        // Every page stands at the same top-left point and keeps the size given to its canvas.
        EXPECT_EQ(pages[i]->widget()->pos(), topLeft) << i;
        EXPECT_EQ(pages[i]->size(), ISize(testPages[i].width, testPages[i].height)) << i;
        EXPECT_TRUE(pages[i]->isVisible()) << i;
    }
    EXPECT_LE(topLeft.x(), 4);
    EXPECT_LE(topLeft.y(), 4);
    // The label uses lower-left coordinates: in the 100-high page, IRectangle(10, 5, 60, 15) has
    // its Qt top at 100 - 15 = 85, a width of 50 and a height of 10.
    EXPECT_EQ(label.widget()->geometry(), QRect(10, testPages[0].height - 15, 50, 10));
}

TEST_F(NotebookTest, MinimumSizeSizeAndRectHoldWheneverTheyAreAsked) {
    showFrame();
    const ISize before = book.calcMinimumSize();
    const IPageHandle large = book.addLastPage(
        INotebook::PageSettings(INotebook::PageSettings::autoPageSize | INotebook::PageSettings::majorTab));
    auto* page = new ICanvas(1020, &book, &book, IRectangle(0, 0, 420, 330));
    page->setAutoDeleteObject();
    book.setWindow(large, page);
    const ISize grown = book.calcMinimumSize();
    // The new page is 420x330, larger than the widest (300) and tallest (160) pages, so the
    // minimum grows by 120 and 170 at once.
    EXPECT_EQ(grown.width() - before.width(), 420 - 300);
    EXPECT_EQ(grown.height() - before.height(), 330 - 160);
    QApplication::processEvents();
    // Processing events must not change the minimum.
    EXPECT_EQ(book.calcMinimumSize(), grown);

    // The notebook, placed by its frame, sized by the program: the frame follows.
    book.sizeTo(grown);
    EXPECT_EQ(book.size(), grown);
    QApplication::processEvents();
    EXPECT_EQ(book.size(), grown);
    // Sizing the notebook resizes the frame to match.
    EXPECT_EQ(frame.size(), frame.frameRectFor(IRectangle(IPoint(), grown)).size());

    pages[1]->sizeTo(ISize(500, 200));
    EXPECT_EQ(pages[1]->size(), ISize(500, 200));
    // Growing page 1 to 500 wide adds 80 to the minimum width; its height of 200 stays under the
    // tallest page (330), so only the width grows.
    EXPECT_EQ(book.calcMinimumSize().width() - grown.width(), 500 - 420);
    QApplication::processEvents();
    EXPECT_EQ(pages[1]->size(), ISize(500, 200));
    book.turnToPage(handles[1]);
    QApplication::processEvents();
    // Turning to the page later keeps the size set on it by the program.
    EXPECT_EQ(pages[1]->rect().size(), ISize(500, 200));
}

TEST_F(NotebookTest, PagesTurnFromTheKeyboardAndTheTabsAreOneStop) {
    IEntryField entry(3102, pages[0], pages[0], IRectangle(10, 10, 100, 20), IEntryField::defaultStyle() | WS_TABSTOP);
    showFrame();
    ASSERT_TRUE(showActive(frame.widget()));
    entry.setFocus();
    // Alt or Ctrl with PageDown turns to the next page, and with PageUp to the previous one,
    // whichever control holds the focus.
    QTest::keyClick(entry.widget(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(book.topPage(), handles[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(book.topPage(), handles[2]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(book.topPage(), handles[0]);

    // Tab from the entry reaches the tabs once, then the entry again.
    entry.setFocus();
    std::vector<QWidget*> stops;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops.push_back(QApplication::focusWidget());
    }
    // The tab bar is a single stop: four Tabs alternate between it and the entry.
    EXPECT_EQ(stops, (std::vector<QWidget*>{book.tabBarOf(handles[0]), entry.widget(), book.tabBarOf(handles[0]),
                                            entry.widget()}));

    // On the tabs the arrow keys step through the sections.
    book.tabBarOf(handles[0])->setFocus();
    // On the tab bar, Down steps to the next section's major page, passing over minor pages: 0 to
    // 1, then 1 to 3; Up goes back to 1.
    QTest::keyClick(book.tabBarOf(handles[0]), Qt::Key_Down);
    EXPECT_EQ(book.topPage(), handles[1]);
    QTest::keyClick(book.tabBarOf(handles[0]), Qt::Key_Down);
    EXPECT_EQ(book.topPage(), handles[3]);
    QTest::keyClick(book.tabBarOf(handles[0]), Qt::Key_Up);
    EXPECT_EQ(book.topPage(), handles[1]);
    // Seven turns: two from PageDown, two from PageUp and three from the arrow keys.
    EXPECT_EQ(book.turns.size(), 7u);
}

}  // namespace
