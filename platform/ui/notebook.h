// INotebook: pages behind tabs, drawn by the desktop's style. Major tabs run
// down the left side; the minor tabs of the current section (the pages that
// follow a major page) stand in a row above the page, and the row is gone for
// a section without minor tabs. The current major and minor tab are drawn
// selected. The status text is centred under the page between the two page
// buttons that step back and forth. Every page stands at the top left of the
// page area with its own size (its rect() is what it was sized to).
//
// Keyboard: the tabs are one stop in the Tab order; there the arrow keys step
// through the major tabs. Alt+PgDn / Alt+PgUp and Ctrl+PgDn / Ctrl+PgUp turn
// to the next / previous page from anywhere in the notebook.
//
// Every turn, by the user or by turnToPage, raises the page-selected event
// (IPageSelectEvent) with the new and the previous top page.
#pragma once

#include <vector>

#include <QPointer>

#include "event.h"
#include "window.h"

class QLabel;
class QTabBar;
class QToolButton;
class NotebookTabBar;
class PageArea;

class IPageHandle {
public:
    IPageHandle(unsigned long value = 0) : value_(value) {}
    bool isNull() const { return value_ == 0; }
    unsigned long asUnsigned() const { return value_; }
    friend bool operator==(const IPageHandle& a, const IPageHandle& b) { return a.value_ == b.value_; }
    friend bool operator!=(const IPageHandle& a, const IPageHandle& b) { return a.value_ != b.value_; }

private:
    unsigned long value_;
};

class IPageSelectEvent : public IControlEvent {
public:
    IPageSelectEvent(IWindow* notebook, const IPageHandle& page, const IPageHandle& previous)
        : IControlEvent(IEvent::pageSelect, notebook, notebook->id()), page_(page), previous_(previous) {}
    IPageHandle pageHandle() const { return page_; }
    IPageHandle previousTopPageHandle() const { return previous_; }

private:
    IPageHandle page_;
    IPageHandle previous_;
};

class INotebook : public IWindow {
public:
    class PageSettings {
    public:
        enum Attribute : unsigned { noAttribute = 0, autoPageSize = 1, statusTextOn = 2, majorTab = 4, minorTab = 8 };
        PageSettings(unsigned attributes = noAttribute) : attributes_(attributes) {}
        PageSettings& setStatusText(const IString& text) {
            statusText_ = text;
            return *this;
        }
        PageSettings& setTabText(const IString& text) {
            tabText_ = text;
            return *this;
        }
        IString statusText() const { return statusText_; }
        IString tabText() const { return tabText_; }
        bool isMajorTab() const { return attributes_ & majorTab; }
        bool isMinorTab() const { return attributes_ & minorTab; }
        bool isStatusTextOn() const { return attributes_ & statusTextOn; }
        bool isAutoPageSize() const { return attributes_ & autoPageSize; }

    private:
        unsigned attributes_;
        IString statusText_;
        IString tabText_;
    };

    static constexpr IStyle defaultStyle() { return WS_VISIBLE | BKS_BACKPAGESBR | BKS_MAJORTABLEFT; }

    INotebook(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
              IStyle style = defaultStyle());

    IPageHandle addLastPage(const PageSettings& settings, IWindow* window = nullptr);
    INotebook& setWindow(const IPageHandle& page, IWindow* window);
    // The page's window; null when it has none.
    IWindow* window(const IPageHandle& page) const;
    INotebook& turnToPage(const IPageHandle& page);
    IPageHandle topPage() const { return top_; }
    IPageHandle firstPage() const;
    IPageHandle lastPage() const;
    // The page after `page`; a null handle after the last.
    IPageHandle nextPage(const IPageHandle& page) const;
    IPageHandle previousPage(const IPageHandle& page) const;
    unsigned long totalPages() const { return static_cast<unsigned long>(pages_.size()); }
    PageSettings pageSettings(const IPageHandle& page) const;

    INotebook& setPageButtonSize(const ISize& size);
    ISize pageButtonSize() const { return pageButtonSize_; }
    // Tab sizes in pixels; IAccessError when a side is not positive.
    INotebook& setMajorTabSize(const ISize& size);
    INotebook& setMinorTabSize(const ISize& size);
    ISize majorTabSize() const { return majorTabSize_; }
    ISize minorTabSize() const { return minorTabSize_; }
    // The smallest size that shows the tabs of every section and the largest
    // page whole, from the pages' sizes as they are now.
    ISize calcMinimumSize() const;
    // The status text shown under the top page.
    IString statusText() const;

    // The tab bar that shows the page's tab (null when the tab is not shown)
    // and the tab's index there; whether the tab is drawn selected.
    QTabBar* tabBarOf(const IPageHandle& page) const;
    int tabIndexOf(const IPageHandle& page) const;
    bool isTabSelected(const IPageHandle& page) const;
    QToolButton* pageButton(bool forward) const { return forward ? nextButton_ : backButton_; }

private:
    struct Page {
        IPageHandle handle;
        PageSettings settings;
        IWindow* window;
        QPointer<QWidget> windowWidget;
    };
    const Page* find(const IPageHandle& page) const;
    long indexOf(const IPageHandle& page) const;
    // Index of the major page that starts the section of page `index`; -1 if none.
    long sectionOf(long index) const;
    void turnBy(int step);
    void turnToMajorTab(int step);
    void showTopPage();
    void layoutTabs();
    int widestMinorRow() const;

    std::vector<Page> pages_;
    unsigned long nextHandle_ = 1;
    IPageHandle top_;
    ISize pageButtonSize_;
    ISize majorTabSize_;
    ISize minorTabSize_;
    NotebookTabBar* majorTabs_;
    NotebookTabBar* minorTabs_;
    std::vector<IPageHandle> majorTabPages_;
    std::vector<IPageHandle> minorTabPages_;
    PageArea* pageArea_;
    QLabel* status_;
    QToolButton* backButton_;
    QToolButton* nextButton_;
};
