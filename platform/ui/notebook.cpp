/*
 * Builds a notebook from a grid: major tabs down the left, a row of minor tabs above a framed page
 * area, and a back button, status label and next button below. Pages sit in pages_ in the order
 * added, and a major page opens a section that runs to the next major page. Every change of top_
 * goes through layoutTabs, which rebuilds the minor row and picks the selected tabs, and then
 * showTopPage. The tab bars only draw the notebook's selection and report clicks and arrow steps
 * back to it.
 */
#include "notebook.h"

#include <algorithm>
#include <functional>

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

#include "exception.h"
#include "text_control.h"

namespace {
constexpr int MARGIN = 4;
constexpr int SPACING = 2;
}  // namespace

// A row or column of tabs drawn by the desktop's style, with the tab that the
// notebook names drawn selected (or none); labels always read across. Clicks
// and the arrow keys are passed to the notebook, which turns the page.
class NotebookTabBar : public QTabBar {
public:
    // No base line, and no expanding, scrolling or eliding, so every label shows whole; the
    // notebook gives focus to the major bar only.
    NotebookTabBar(QTabBar::Shape shape, QWidget* parent) : QTabBar(parent) {
        setShape(shape);
        setDrawBase(false);
        setExpanding(false);
        setUsesScrollButtons(false);
        setElideMode(Qt::ElideNone);
        setFocusPolicy(Qt::NoFocus);
    }

    // Called with -1 for Left or Up and 1 for Right or Down. It must be set before a key arrives,
    // because an empty std::function throws when called.
    std::function<void(int step)> stepped;

    // The default invalid size makes tabs follow their labels; updateGeometry passes the new hint
    // on to the grid.
    void setTabSize(const QSize& size) {
        tabSize_ = size;
        setElideMode(elideMode());  // lays the tabs out again
        updateGeometry();
    }

    // -1 selects no tab and leaves QTabBar's current index alone; otherwise the current index
    // follows, with signals blocked so nothing is emitted.
    void setSelected(int index) {
        selected_ = index;
        if (index >= 0) {
            const QSignalBlocker blocker(this);
            setCurrentIndex(index);
        }
        update();
    }
    int selected() const { return selected_; }

    // A fixed tab size wins; otherwise the width is the label's advance plus the style's
    // horizontal tab padding, so a 40-pixel label with a padding of 24 gives 64.
    int tabWidthFor(const QString& text) const {
        if (tabSize_.isValid()) return tabSize_.width();
        return fontMetrics().horizontalAdvance(text) + style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
    }
    int tabHeight() const {
        if (tabSize_.isValid()) return tabSize_.height();
        return fontMetrics().height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this);
    }

protected:
    QSize tabSizeHint(int index) const override { return QSize(tabWidthFor(tabText(index)), tabHeight()); }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    // Draws from selected_, not from QTabBar's current index; the selected tab is drawn last so it
    // lies over its neighbours.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i)
            if (i != selected_) paintTab(painter, i);
        if (selected_ >= 0 && selected_ < count()) paintTab(painter, selected_);
    }

    // Other keys skip QTabBar's handler, so only the notebook changes which tab is selected.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: stepped(-1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: stepped(1); break;
        default: QWidget::keyPressEvent(event);
        }
    }

    // The wheel turns no page.
    void wheelEvent(QWheelEvent* event) override { QWidget::wheelEvent(event); }

private:
    // Replaces the state QTabBar derived from its current index with selected_, and gives only a
    // focused bar's selected tab the focus look. The label is drawn as on a top bar, so text on
    // the west bar stays horizontal.
    void paintTab(QStylePainter& painter, int index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (index == selected_) {
            option.state |= QStyle::State_Selected;
            if (hasFocus()) option.state |= QStyle::State_HasFocus;
        }
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        option.shape = QTabBar::RoundedNorth;
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }

    QSize tabSize_;
    int selected_ = -1;
};

// The framed area in which the top page stands at the top left, with its own
// size. It is at least as large as the largest page and takes the top page's
// background.
class PageArea : public QFrame {
public:
    explicit PageArea(QWidget* parent) : QFrame(parent) {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Raised);
        setAutoFillBackground(true);
    }

    // Pages start hidden; the event filter tells the area of each page resize, so its size hint
    // follows the largest page.
    void addPage(QWidget* page) {
        page->hide();
        page->setParent(this);
        page->installEventFilter(this);
        updateGeometry();
    }

    // Moves the page inside the frame without resizing it. Colours come from the parent, taking
    // the Window colour of a page that fills its own background; a null page leaves the area
    // empty.
    void showPage(QWidget* page) {
        for (QWidget* other : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != page) other->hide();
        QPalette colours = parentWidget()->palette();
        if (page) {
            page->move(contentsRect().topLeft());
            page->show();
            if (page->autoFillBackground()) colours.setColor(QPalette::Window, page->palette().color(QPalette::Window));
        }
        setPalette(colours);
    }

    // Takes the largest width and the largest height separately: pages of 200 by 100 and 150 by
    // 180 give 200 by 180.
    QSize largestPage() const {
        QSize largest;
        for (const QWidget* page : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            largest = largest.expandedTo(page->size());
        return largest;
    }

    QSize minimumSizeHint() const override { return largestPage() + QSize(2 * frameWidth(), 2 * frameWidth()); }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) updateGeometry();
        return false;
    }
};

INotebook::INotebook(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, IStyle style)
    : IWindow(id, parent, owner, new QWidget(parentWidgetFor(parent)), style) {
    QWidget* book = widget();
    majorTabs_ = new NotebookTabBar(QTabBar::RoundedWest, book);
    // Only the major bar takes focus, which makes it the notebook's one Tab stop, where the arrow
    // keys step through the major tabs.
    majorTabs_->setFocusPolicy(Qt::StrongFocus);
    majorTabs_->stepped = [this](int step) { turnToMajorTab(step); };
    // tabBarClicked gives -1 for a click off every tab, hence the range check.
    QObject::connect(majorTabs_, &QTabBar::tabBarClicked, [this](int index) {
        if (index >= 0 && index < static_cast<int>(majorTabPages_.size()))
            turnToPage(majorTabPages_[static_cast<std::size_t>(index)]);
    });
    minorTabs_ = new NotebookTabBar(QTabBar::RoundedNorth, book);
    minorTabs_->stepped = [this](int step) { turnBy(step); };
    QObject::connect(minorTabs_, &QTabBar::tabBarClicked, [this](int index) {
        if (index >= 0 && index < static_cast<int>(minorTabPages_.size()))
            turnToPage(minorTabPages_[static_cast<std::size_t>(index)]);
    });

    pageArea_ = new PageArea(book);
    status_ = new QLabel(book);
    status_->setAlignment(Qt::AlignCenter);
    backButton_ = new QToolButton(book);
    backButton_->setArrowType(Qt::LeftArrow);
    nextButton_ = new QToolButton(book);
    nextButton_->setArrowType(Qt::RightArrow);
    for (QToolButton* button : {backButton_, nextButton_}) {
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QToolButton::clicked, [this, button] { turnBy(button == nextButton_ ? 1 : -1); });
    }
    const QKeySequence nextKeys[] = {QKeySequence(Qt::ALT | Qt::Key_PageDown),
                                     QKeySequence(Qt::CTRL | Qt::Key_PageDown)};
    const QKeySequence backKeys[] = {QKeySequence(Qt::ALT | Qt::Key_PageUp), QKeySequence(Qt::CTRL | Qt::Key_PageUp)};
    // Each step is paired with its two key sequences; WidgetWithChildrenShortcut makes them fire
    // only while the focus is inside the notebook.
    for (int step : {1, -1}) {
        for (const QKeySequence& keys : step == 1 ? nextKeys : backKeys) {
            auto* shortcut = new QShortcut(keys, book);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, [this, step] { turnBy(step); });
        }
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(backButton_);
    bottom->addWidget(status_, 1);
    bottom->addWidget(nextButton_);

    auto* grid = new QGridLayout(book);
    grid->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    grid->setSpacing(SPACING);
    // The major bar spans all three rows at the top of column 0; the page area's row and column
    // take all extra space.
    grid->addWidget(majorTabs_, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(minorTabs_, 0, 1, Qt::AlignLeft);
    grid->addWidget(pageArea_, 1, 1);
    grid->addLayout(bottom, 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    layoutTabs();
    moveSizeTo(rectangle);
}

// The pointer points into pages_ and holds only until the next addLastPage, whose push_back may
// move the vector.
const INotebook::Page* INotebook::find(const IPageHandle& page) const {
    long index = indexOf(page);
    return index < 0 ? nullptr : &pages_[static_cast<std::size_t>(index)];
}

// Linear search; handles start at 1, so the null handle matches no page.
long INotebook::indexOf(const IPageHandle& page) const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].handle == page) return static_cast<long>(i);
    return -1;
}

// Walks back to the nearest major page, the page itself included; pages before the first major
// page give -1.
long INotebook::sectionOf(long index) const {
    for (long i = index; i >= 0; --i)
        if (pages_[static_cast<std::size_t>(i)].settings.isMajorTab()) return i;
    return -1;
}

// Doubling '&' keeps QTabBar from reading it as a mnemonic. Only the first page added becomes top,
// and it raises no page-selected event; minor tabs are placed by layoutTabs.
IPageHandle INotebook::addLastPage(const PageSettings& settings, IWindow* window) {
    pages_.push_back(Page{IPageHandle(nextHandle_++), settings, nullptr, nullptr});
    const IPageHandle handle = pages_.back().handle;
    if (settings.isMajorTab()) {
        QString text = qtText(settings.tabText());
        majorTabs_->addTab(text.replace('&', "&&"));
        majorTabPages_.push_back(handle);
    }
    if (window) setWindow(handle, window);
    if (top_.isNull()) top_ = handle;
    layoutTabs();
    showTopPage();
    return handle;
}

// Throws IAccessError for an unknown handle. A null window leaves the page blank. windowWidget is
// a QPointer, so it turns null if the widget is destroyed.
INotebook& INotebook::setWindow(const IPageHandle& handle, IWindow* window) {
    long index = indexOf(handle);
    if (index < 0) throw IAccessError("The notebook has no such page.");
    Page& page = pages_[static_cast<std::size_t>(index)];
    page.window = window;
    page.windowWidget = window ? window->widget() : nullptr;
    if (window) {
        window->setPlacedByLayout();
        pageArea_->addPage(window->widget());
    }
    showTopPage();
    return *this;
}

// Null for an unknown page, for a page without a window, or for one whose widget has been
// destroyed.
IWindow* INotebook::window(const IPageHandle& handle) const {
    const Page* page = find(handle);
    return page && page->windowWidget ? page->window : nullptr;
}

// Turning to the page already on top still lays out, shows and raises the event, with the same
// handle as page and previous. The event comes last, so handlers see the new tabs and page.
INotebook& INotebook::turnToPage(const IPageHandle& handle) {
    if (!find(handle)) throw IAccessError("The notebook has no such page.");
    const IPageHandle previous = top_;
    top_ = handle;
    layoutTabs();
    showTopPage();
    IPageSelectEvent event(this, handle, previous);
    raiseEvent(event);
    return *this;
}

// Only the sign of step counts; at the first or last page the null neighbour makes this do
// nothing.
void INotebook::turnBy(int step) {
    const IPageHandle page = step > 0 ? nextPage(top_) : previousPage(top_);
    if (!page.isNull()) turnToPage(page);
}

// Steps from the selected major tab. With none selected (-1), step 1 gives index 0, the first
// major tab, and step -1 gives -2, which does nothing.
void INotebook::turnToMajorTab(int step) {
    const int index = majorTabs_->selected() + step;
    if (index >= 0 && index < static_cast<int>(majorTabPages_.size()))
        turnToPage(majorTabPages_[static_cast<std::size_t>(index)]);
}

IPageHandle INotebook::firstPage() const { return pages_.empty() ? IPageHandle() : pages_.front().handle; }

IPageHandle INotebook::lastPage() const { return pages_.empty() ? IPageHandle() : pages_.back().handle; }

IPageHandle INotebook::nextPage(const IPageHandle& page) const {
    long index = indexOf(page);
    if (index < 0 || index + 1 >= static_cast<long>(pages_.size())) return IPageHandle();
    return pages_[static_cast<std::size_t>(index + 1)].handle;
}

IPageHandle INotebook::previousPage(const IPageHandle& page) const {
    long index = indexOf(page);
    if (index <= 0) return IPageHandle();
    return pages_[static_cast<std::size_t>(index - 1)].handle;
}

INotebook::PageSettings INotebook::pageSettings(const IPageHandle& handle) const {
    const Page* page = find(handle);
    if (!page) throw IAccessError("The notebook has no such page.");
    return page->settings;
}

INotebook& INotebook::setPageButtonSize(const ISize& size) {
    pageButtonSize_ = size;
    backButton_->setFixedSize(size.width(), size.height());
    nextButton_->setFixedSize(size.width(), size.height());
    return *this;
}

INotebook& INotebook::setMajorTabSize(const ISize& size) {
    if (size.width() <= 0 || size.height() <= 0)
        throw IAccessError("The notebook cannot take a major tab size of " + IString::number(size.width()) + " by " +
                           IString::number(size.height()) + ".");
    majorTabSize_ = size;
    majorTabs_->setTabSize(QSize(size.width(), size.height()));
    return *this;
}

INotebook& INotebook::setMinorTabSize(const ISize& size) {
    if (size.width() <= 0 || size.height() <= 0)
        throw IAccessError("The notebook cannot take a minor tab size of " + IString::number(size.width()) + " by " +
                           IString::number(size.height()) + ".");
    minorTabSize_ = size;
    minorTabs_->setTabSize(QSize(size.width(), size.height()));
    return *this;
}

// Sums the minor tab widths of each section, restarting at each major page, and keeps the largest
// sum: sections of 60 plus 70 and of 90 give 130.
int INotebook::widestMinorRow() const {
    int widest = 0;
    int row = 0;
    for (const Page& page : pages_) {
        if (page.settings.isMajorTab()) row = 0;
        if (page.settings.isMinorTab()) {
            QString text = qtText(page.settings.tabText());
            row += minorTabs_->tabWidthFor(text.replace('&', "&&"));
        }
        widest = std::max(widest, row);
    }
    return widest;
}

// Polishing first applies the style and font, so the metrics below are the ones the notebook will
// be shown with.
ISize INotebook::calcMinimumSize() const {
    widget()->ensurePolished();
    const bool anyMinorTab =
        std::any_of(pages_.begin(), pages_.end(), [](const Page& page) { return page.settings.isMinorTab(); });
    const QSize area = pageArea_->minimumSizeHint();
    int statusWidth = 0;
    for (const Page& page : pages_)
        if (page.settings.isStatusTextOn())
            statusWidth =
                std::max(statusWidth, status_->fontMetrics().horizontalAdvance(qtText(page.settings.statusText())));
    const QSize back = backButton_->minimumSize().expandedTo(backButton_->sizeHint());
    const QSize next = nextButton_->minimumSize().expandedTo(nextButton_->sizeHint());
    // Two spacings separate the three bottom widgets; the widest status text of any page with
    // status on sets the label's width.
    const int bottomWidth = back.width() + next.width() + 2 * SPACING + statusWidth;
    const int bottomHeight = std::max({back.height(), next.height(), status_->sizeHint().height()});

    const QSize major = majorTabs_->count() > 0 ? majorTabs_->sizeHint() : QSize();
    const int minorHeight = anyMinorTab ? minorTabs_->tabHeight() + SPACING : 0;
    // With a major bar of 80 by 300, an area of 400 by 250 wider than any row, minor tabs 20 high
    // and a bottom row 24 high, width is 8+80+2+400 = 490 and height is 8+max(300, 22+250+2+24) =
    // 308.
    const int width = 2 * MARGIN + major.width() + SPACING + std::max({area.width(), widestMinorRow(), bottomWidth});
    const int height = 2 * MARGIN + std::max(major.height(), minorHeight + area.height() + SPACING + bottomHeight);
    return ISize(width, height);
}

IString INotebook::statusText() const { return textOf(status_->text()); }

// A minor page outside the top page's section has no shown tab and gives null.
QTabBar* INotebook::tabBarOf(const IPageHandle& page) const {
    if (std::find(majorTabPages_.begin(), majorTabPages_.end(), page) != majorTabPages_.end()) return majorTabs_;
    if (std::find(minorTabPages_.begin(), minorTabPages_.end(), page) != minorTabPages_.end()) return minorTabs_;
    return nullptr;
}

int INotebook::tabIndexOf(const IPageHandle& page) const {
    for (const auto* tabs : {&majorTabPages_, &minorTabPages_}) {
        const auto found = std::find(tabs->begin(), tabs->end(), page);
        if (found != tabs->end()) return static_cast<int>(found - tabs->begin());
    }
    return -1;
}

// Compares with the bar's selected_, not with QTabBar's current index; false when the tab is not
// shown.
bool INotebook::isTabSelected(const IPageHandle& page) const {
    const auto* bar = static_cast<const NotebookTabBar*>(tabBarOf(page));
    return bar && bar->selected() == tabIndexOf(page);
}

// Selects the major tab of the top page's section and shows the minor tabs of
// that section, the top page's selected; no minor row for a section without them.
void INotebook::layoutTabs() {
    // With no top page the section is -1 and the minor row stays empty.
    const long top = indexOf(top_);
    const long section = top < 0 ? -1 : sectionOf(top);
    std::vector<IPageHandle> minor;
    // Collects the minor pages from just after the section's major page up to the next major page;
    // with pages M1 a b M2 c and b on top, the row is a and b.
    for (long i = section + 1; section >= 0 && i < static_cast<long>(pages_.size()); ++i) {
        const Page& page = pages_[static_cast<std::size_t>(i)];
        if (page.settings.isMajorTab()) break;
        if (page.settings.isMinorTab()) minor.push_back(page.handle);
    }
    // The row is rebuilt only when its pages change, so turning within a section keeps the tabs.
    if (minor != minorTabPages_) {
        while (minorTabs_->count() > 0) minorTabs_->removeTab(0);
        for (const IPageHandle& handle : minor) {
            QString text = qtText(find(handle)->settings.tabText());
            minorTabs_->addTab(text.replace('&', "&&"));
        }
        minorTabPages_ = minor;
    }
    minorTabs_->setVisible(!minor.empty());
    const IPageHandle sectionPage = section >= 0 ? pages_[static_cast<std::size_t>(section)].handle : IPageHandle();
    const auto major = std::find(majorTabPages_.begin(), majorTabPages_.end(), sectionPage);
    majorTabs_->setSelected(major == majorTabPages_.end() ? -1 : static_cast<int>(major - majorTabPages_.begin()));
    const auto current = std::find(minor.begin(), minor.end(), top_);
    // -1 when the top page is the major page itself or has no minor tab.
    minorTabs_->setSelected(current == minor.end() ? -1 : static_cast<int>(current - minor.begin()));
}

void INotebook::showTopPage() {
    const Page* page = find(top_);
    if (!page) {
        status_->clear();
        pageArea_->showPage(nullptr);
        return;
    }
    // windowWidget may be null, which leaves the area blank while the status text still shows.
    pageArea_->showPage(page->windowWidget);
    status_->setText(page->settings.isStatusTextOn() ? qtText(page->settings.statusText()) : QString());
    // Back is disabled on the first page and next on the last.
    backButton_->setEnabled(!previousPage(top_).isNull());
    nextButton_->setEnabled(!nextPage(top_).isNull());
}
