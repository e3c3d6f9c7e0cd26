// INotebook: pages behind tabs. Major tabs run down the left side, the minor
// tabs of the current section (the pages that follow a major page) stand in a
// row above the page, the status text is centred under the page between the two
// page buttons that step back and forth. Pages are windows in a stacked widget;
// a page with automatic page size takes the whole page area. Every turn, by the
// user or by turnToPage, raises the page-selected event (IPageSelectEvent)
// with the new and the previous top page.
#pragma once

#include <vector>

#include <QPointer>

#include "event.h"
#include "window.h"

class QLabel;
class QStackedWidget;
class QToolButton;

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
        PageSettings& setStatusText(const IString& text) { statusText_ = text; return *this; }
        PageSettings& setTabText(const IString& text) { tabText_ = text; return *this; }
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
    // The smallest size that shows the tabs and the largest page whole.
    ISize calcMinimumSize() const;
    // The status text shown under the top page.
    IString statusText() const;
    // The tab of a page (the major tab column or the minor tab row holds it).
    QToolButton* tabOf(const IPageHandle& page) const;
    QToolButton* pageButton(bool forward) const { return forward ? nextButton_ : backButton_; }

private:
    struct Page {
        IPageHandle handle;
        PageSettings settings;
        IWindow* window;
        QPointer<QWidget> windowWidget;
        QToolButton* tab;
    };
    const Page* find(const IPageHandle& page) const;
    long indexOf(const IPageHandle& page) const;
    void showTopPage();
    void layoutTabs();

    std::vector<Page> pages_;
    unsigned long nextHandle_ = 1;
    IPageHandle top_;
    ISize pageButtonSize_;
    ISize majorTabSize_;
    ISize minorTabSize_;
    QWidget* majorColumn_;
    QWidget* minorRow_;
    QStackedWidget* stack_;
    QWidget* emptyPage_;
    QLabel* status_;
    QToolButton* backButton_;
    QToolButton* nextButton_;
};
