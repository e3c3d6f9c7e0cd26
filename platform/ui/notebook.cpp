#include "notebook.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

#include "exception.h"
#include "text_control.h"

INotebook::INotebook(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IWindow(id, parent, owner, new QWidget(parentWidgetFor(parent)), style)
{
    QWidget* book = widget();
    majorColumn_ = new QWidget(book);
    auto* majorLayout = new QVBoxLayout(majorColumn_);
    majorLayout->setContentsMargins(0, 0, 0, 0);
    majorLayout->setSpacing(1);
    majorLayout->addStretch(1);

    minorRow_ = new QWidget(book);
    auto* minorLayout = new QHBoxLayout(minorRow_);
    minorLayout->setContentsMargins(0, 0, 0, 0);
    minorLayout->setSpacing(1);
    minorLayout->addStretch(1);

    stack_ = new QStackedWidget(book);
    stack_->setFrameShape(QFrame::Panel);
    stack_->setFrameShadow(QFrame::Raised);
    emptyPage_ = new QWidget(stack_);
    stack_->addWidget(emptyPage_);

    status_ = new QLabel(book);
    status_->setAlignment(Qt::AlignCenter);
    backButton_ = new QToolButton(book);
    backButton_->setArrowType(Qt::LeftArrow);
    nextButton_ = new QToolButton(book);
    nextButton_->setArrowType(Qt::RightArrow);
    QObject::connect(backButton_, &QToolButton::clicked, [this] {
        IPageHandle page = previousPage(top_);
        if (!page.isNull())
            turnToPage(page);
    });
    QObject::connect(nextButton_, &QToolButton::clicked, [this] {
        IPageHandle page = nextPage(top_);
        if (!page.isNull())
            turnToPage(page);
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(backButton_);
    bottom->addWidget(status_, 1);
    bottom->addWidget(nextButton_);

    auto* grid = new QGridLayout(book);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    grid->addWidget(majorColumn_, 1, 0, 2, 1);
    grid->addWidget(minorRow_, 0, 1);
    grid->addWidget(stack_, 1, 1);
    grid->addLayout(bottom, 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    moveSizeTo(rectangle);
}

const INotebook::Page* INotebook::find(const IPageHandle& page) const
{
    long index = indexOf(page);
    return index < 0 ? nullptr : &pages_[static_cast<std::size_t>(index)];
}

long INotebook::indexOf(const IPageHandle& page) const
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].handle == page)
            return static_cast<long>(i);
    return -1;
}

IPageHandle INotebook::addLastPage(const PageSettings& settings, IWindow* window)
{
    Page page{IPageHandle(nextHandle_++), settings, nullptr, nullptr, new QToolButton(widget())};
    page.tab->setText(qtText(settings.tabText()));
    page.tab->setCheckable(true);
    page.tab->setAutoRaise(false);
    const IPageHandle handle = page.handle;
    QObject::connect(page.tab, &QToolButton::clicked, [this, handle] { turnToPage(handle); });
    pages_.push_back(page);
    if (window)
        setWindow(handle, window);
    if (top_.isNull())
        top_ = handle;
    layoutTabs();
    showTopPage();
    return handle;
}

INotebook& INotebook::setWindow(const IPageHandle& handle, IWindow* window)
{
    long index = indexOf(handle);
    if (index < 0)
        throw IAccessError("The notebook has no such page.");
    Page& page = pages_[static_cast<std::size_t>(index)];
    page.window = window;
    page.windowWidget = window ? window->widget() : nullptr;
    if (window) {
        QWidget* pageWidget = window->widget();
        const ISize natural = window->size();
        if (page.settings.isAutoPageSize())
            pageWidget->setMinimumSize(natural.width(), natural.height());
        window->setPlacedByLayout();
        stack_->addWidget(pageWidget);
    }
    showTopPage();
    return *this;
}

IWindow* INotebook::window(const IPageHandle& handle) const
{
    const Page* page = find(handle);
    return page && page->windowWidget ? page->window : nullptr;
}

INotebook& INotebook::turnToPage(const IPageHandle& handle)
{
    if (!find(handle))
        throw IAccessError("The notebook has no such page.");
    const IPageHandle previous = top_;
    top_ = handle;
    layoutTabs();
    showTopPage();
    IPageSelectEvent event(this, handle, previous);
    raiseEvent(event);
    return *this;
}

IPageHandle INotebook::firstPage() const { return pages_.empty() ? IPageHandle() : pages_.front().handle; }

IPageHandle INotebook::lastPage() const { return pages_.empty() ? IPageHandle() : pages_.back().handle; }

IPageHandle INotebook::nextPage(const IPageHandle& page) const
{
    long index = indexOf(page);
    if (index < 0 || index + 1 >= static_cast<long>(pages_.size()))
        return IPageHandle();
    return pages_[static_cast<std::size_t>(index + 1)].handle;
}

IPageHandle INotebook::previousPage(const IPageHandle& page) const
{
    long index = indexOf(page);
    if (index <= 0)
        return IPageHandle();
    return pages_[static_cast<std::size_t>(index - 1)].handle;
}

INotebook::PageSettings INotebook::pageSettings(const IPageHandle& handle) const
{
    const Page* page = find(handle);
    if (!page)
        throw IAccessError("The notebook has no such page.");
    return page->settings;
}

INotebook& INotebook::setPageButtonSize(const ISize& size)
{
    pageButtonSize_ = size;
    backButton_->setFixedSize(size.width(), size.height());
    nextButton_->setFixedSize(size.width(), size.height());
    return *this;
}

INotebook& INotebook::setMajorTabSize(const ISize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw IAccessError("The notebook cannot take a major tab size of " + IString::number(size.width()) + " by " +
                           IString::number(size.height()) + ".");
    majorTabSize_ = size;
    layoutTabs();
    return *this;
}

INotebook& INotebook::setMinorTabSize(const ISize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw IAccessError("The notebook cannot take a minor tab size of " + IString::number(size.width()) + " by " +
                           IString::number(size.height()) + ".");
    minorTabSize_ = size;
    layoutTabs();
    return *this;
}

ISize INotebook::calcMinimumSize() const
{
    widget()->layout()->activate();
    const QSize minimum = widget()->layout()->totalMinimumSize();
    return ISize(minimum.width(), minimum.height());
}

IString INotebook::statusText() const { return textOf(status_->text()); }

QToolButton* INotebook::tabOf(const IPageHandle& handle) const
{
    const Page* page = find(handle);
    return page ? page->tab : nullptr;
}

// Puts each major tab in the left column and the minor tabs of the top page's
// section in the row above the page; the others are hidden.
void INotebook::layoutTabs()
{
    auto* majorLayout = static_cast<QBoxLayout*>(majorColumn_->layout());
    auto* minorLayout = static_cast<QBoxLayout*>(minorRow_->layout());
    long section = -1;
    long topSection = -1;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].settings.isMajorTab())
            section = static_cast<long>(i);
        if (pages_[i].handle == top_)
            topSection = section;
    }
    int majorCount = 0;
    int minorCount = 0;
    section = -1;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const Page& page = pages_[i];
        QToolButton* tab = page.tab;
        if (page.settings.isMajorTab()) {
            section = static_cast<long>(i);
            majorLayout->insertWidget(majorCount++, tab);
            if (majorTabSize_.width() != 0)
                tab->setFixedSize(majorTabSize_.width(), majorTabSize_.height());
            tab->setVisible(true);
            tab->setChecked(section == topSection);
        } else if (page.settings.isMinorTab()) {
            minorLayout->insertWidget(minorCount++, tab);
            if (minorTabSize_.width() != 0)
                tab->setFixedSize(minorTabSize_.width(), minorTabSize_.height());
            tab->setVisible(section == topSection);
            tab->setChecked(page.handle == top_);
        } else {
            tab->setVisible(false);
        }
    }
    if (majorTabSize_.width() != 0)
        majorColumn_->setFixedWidth(majorTabSize_.width());
    if (minorTabSize_.height() != 0)
        minorRow_->setFixedHeight(minorTabSize_.height());
}

void INotebook::showTopPage()
{
    const Page* page = find(top_);
    if (!page) {
        status_->clear();
        return;
    }
    stack_->setCurrentWidget(page->windowWidget ? page->windowWidget.data() : emptyPage_);
    status_->setText(page->settings.isStatusTextOn() ? qtText(page->settings.statusText()) : QString());
    backButton_->setEnabled(!previousPage(top_).isNull());
    nextButton_->setEnabled(!nextPage(top_).isNull());
}
