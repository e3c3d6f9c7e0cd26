#include <utility>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "canvas.h"
#include "exception.h"
#include "frame_window.h"
#include "handler.h"
#include "notebook.h"
#include "static_text.h"

namespace {

using Turn = std::pair<unsigned long, unsigned long>;  // new page, previous page

class RecordingNotebook : public INotebook, public IPageHandler {
public:
    explicit RecordingNotebook(IWindow* frame) : INotebook(1017, frame, frame)
    {
        IPageHandler::handleEventsFor(this);
    }
    std::vector<Turn> turns;
    std::vector<IWindow*> windowsSeen;

protected:
    bool pageSelected(IPageSelectEvent& event) override
    {
        turns.emplace_back(event.pageHandle().asUnsigned(), event.previousTopPageHandle().asUnsigned());
        windowsSeen.push_back(window(event.pageHandle()));
        return true;
    }
};

struct TestPage {
    bool major;
    const char* tab;
    const char* status;
    int width, height;
};

const TestPage testPages[] = {
    {true, "System", "System Configuration", 200, 100},
    {true, "Move", "Move Configuration", 300, 150},
    {false, "except", "Exceptions from Move", 250, 140},
    {true, "Forward", "Forward Configuration", 280, 160},
    {false, "Text", "Text to append", 260, 120},
    {false, "except", "Exceptions from Forward", 250, 140},
};

class NotebookTest : public testing::Test {
protected:
    NotebookTest() : frame(1018, nullptr, nullptr), book(&frame)
    {
        frame.setClient(&book);
        for (const TestPage& wanted : testPages) {
            INotebook::PageSettings settings(INotebook::PageSettings::statusTextOn | INotebook::PageSettings::autoPageSize |
                                             (wanted.major ? INotebook::PageSettings::majorTab
                                                         : INotebook::PageSettings::minorTab));
            settings.setStatusText(wanted.status).setTabText(wanted.tab);
            handles.push_back(book.addLastPage(settings));
            auto* page = new ICanvas(1001 + handles.size(), &book, &book, IRectangle(0, 0, wanted.width, wanted.height));
            page->setAutoDeleteObject();
            book.setWindow(handles.back(), page);
            pages.push_back(page);
        }
    }

    IFrameWindow frame;
    RecordingNotebook book;
    std::vector<IPageHandle> handles;
    std::vector<IWindow*> pages;
};

TEST_F(NotebookTest, PagesKeepTheirOrderSettingsAndWindows)
{
    EXPECT_EQ(book.totalPages(), 6u);
    EXPECT_EQ(book.topPage(), handles[0]);
    std::vector<IPageHandle> walked;
    for (IPageHandle page = book.firstPage(); !page.isNull(); page = book.nextPage(page))
        walked.push_back(page);
    EXPECT_EQ(walked, handles);
    EXPECT_EQ(book.pageSettings(handles[2]).tabText(), "except");
    EXPECT_TRUE(book.pageSettings(handles[2]).isMinorTab());
    EXPECT_TRUE(book.pageSettings(handles[3]).isMajorTab());
    EXPECT_EQ(book.window(handles[4]), pages[4]);
    EXPECT_EQ(book.statusText(), "System Configuration");

    const IPageHandle empty = book.addLastPage(INotebook::PageSettings(INotebook::PageSettings::majorTab));
    EXPECT_EQ(book.window(empty), nullptr);
    EXPECT_THROW(book.turnToPage(IPageHandle(999)), IAccessError);
}

TEST_F(NotebookTest, EveryTurnRaisesPageSelectedWithTheNewAndThePreviousPage)
{
    frame.moveSizeTo(IRectangle(0, 0, 600, 400));
    frame.show();
    book.turnToPage(handles[3]);
    book.turnToPage(handles[3]);
    QTest::mouseClick(book.tabOf(handles[5]), Qt::LeftButton);
    QTest::mouseClick(book.pageButton(false), Qt::LeftButton);
    QTest::mouseClick(book.tabOf(handles[0]), Qt::LeftButton);

    const auto h = [&](int i) { return handles[i].asUnsigned(); };
    EXPECT_EQ(book.turns, (std::vector<Turn>{{h(3), h(0)}, {h(3), h(3)}, {h(5), h(3)}, {h(4), h(5)}, {h(0), h(4)}}));
    EXPECT_EQ(book.windowsSeen[2], pages[5]);
    EXPECT_EQ(book.statusText(), "System Configuration");
}

TEST_F(NotebookTest, MinorTabsOfTheCurrentSectionOnly)
{
    frame.moveSizeTo(IRectangle(0, 0, 600, 400));
    frame.show();
    book.turnToPage(handles[1]);
    EXPECT_TRUE(book.tabOf(handles[2])->isVisible());
    EXPECT_FALSE(book.tabOf(handles[4])->isVisible());
    book.turnToPage(handles[4]);
    EXPECT_FALSE(book.tabOf(handles[2])->isVisible());
    EXPECT_TRUE(book.tabOf(handles[4])->isChecked());
    EXPECT_TRUE(book.tabOf(handles[3])->isChecked());
    EXPECT_FALSE(book.tabOf(handles[1])->isChecked());
}

TEST_F(NotebookTest, TabAndPageButtonSizesAndTheMinimumSize)
{
    book.setPageButtonSize(ISize(16, 16));
    book.setMajorTabSize(ISize(88, 20));
    book.setMinorTabSize(ISize(66, 20));
    EXPECT_EQ(book.pageButtonSize(), ISize(16, 16));
    EXPECT_EQ(book.tabOf(handles[0])->size(), QSize(88, 20));
    EXPECT_EQ(book.tabOf(handles[2])->size(), QSize(66, 20));
    EXPECT_EQ(book.pageButton(true)->size(), QSize(16, 16));
    EXPECT_THROW(book.setMinorTabSize(ISize(0, 20)), IAccessError);
    EXPECT_EQ(book.minorTabSize(), ISize(66, 20));

    const ISize minimum = book.calcMinimumSize();
    EXPECT_GE(minimum.width(), 88 + 300);
    EXPECT_GE(minimum.height(), 20 + 160 + 16);
    book.sizeTo(minimum);
    frame.moveSizeTo(frame.frameRectFor(book.rect()));
    frame.show();
    QApplication::processEvents();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        book.turnToPage(handles[i]);
        QApplication::processEvents();
        EXPECT_GE(pages[i]->widget()->width(), testPages[i].width) << i;
        EXPECT_GE(pages[i]->widget()->height(), testPages[i].height) << i;
    }
}

TEST_F(NotebookTest, AutomaticPageSizeKeepsControlsAtTheirPlaceFromTheLowerLeft)
{
    IStaticText label(101, pages[0], pages[0], IRectangle(10, 5, 60, 15));
    frame.moveSizeTo(IRectangle(0, 0, 700, 500));
    frame.show();
    QApplication::processEvents();
    const int pageHeight = pages[0]->widget()->height();
    EXPECT_GT(pageHeight, 100);
    EXPECT_EQ(label.widget()->geometry(), QRect(10, pageHeight - 15, 50, 10));
}

}  // namespace
