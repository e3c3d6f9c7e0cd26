/*
 * Builds a configuration notebook from PAGE_KINDS, one page per row, and keeps every live notebook
 * in a shared list that refreshTopPages and configurationChanged walk. A page's setFocus is its
 * refresh, and page turns and refreshTopPages both go through it. Leaving the System page reads
 * squish.cfg first. New tags reach the other notebooks through configurationChanged, which calls
 * followConfiguration on each top page that is a FollowingPage, apart from the page that made the
 * change.
 */
#include "config_notebook.h"

#include <algorithm>
#include <string>
#include <vector>

#include "area_groups_page.h"
#include "area_tags.h"
#include "canvas.h"
#include "config_model.h"
#include "exception.h"
#include "exceptions_page.h"
#include "following_page.h"
#include "job_pages.h"
#include "message_box.h"
#include "resource_text.h"
#include "squish_cfg_lines.h"
#include "system_page.h"
#include "text_page.h"

namespace {

constexpr unsigned long NOTEBOOK_ID = 1017;
constexpr unsigned long FIRST_STATUS_TEXT = 1019;
constexpr unsigned long FIRST_TAB_TEXT = 1020;
constexpr IStyle NOTEBOOK_STYLE = WS_VISIBLE | BKS_BACKPAGESBR | BKS_MAJORTABLEFT | BKS_POLYGONTABS | BKS_SPIRALBIND |
                                  BKS_STATUSTEXTCENTER | BKS_TABTEXTCENTER;

// Each page is built with the notebook as both parent and owner; PAGE_KINDS holds one such creator
// per page.
template <class Page>
ICanvas* createPage(IWindow* notebook) {
    return new Page(notebook, notebook);
}

struct PageKind {
    bool majorTab;
    ICanvas* (*create)(IWindow* notebook);
};

// The pages in notebook order.
const PageKind PAGE_KINDS[ConfigNotebook::PAGE_COUNT] = {
    {true, createPage<SystemPage>},              // System
    {true, createPage<AreaGroupsPage>},          // Area Groups
    {true, createPage<MoveJobPage>},             // Move
    {false, createPage<MoveExceptionsPage>},     // Move exceptions
    {true, createPage<ForwardJobPage>},          // Forward
    {false, createPage<ForwardTextPage>},        // Forward text
    {false, createPage<ForwardExceptionsPage>},  // Forward exceptions
    {true, createPage<RejectJobPage>},           // Reject
    {false, createPage<RejectTextPage>},         // Reject text
    {false, createPage<RejectExceptionsPage>},   // Reject exceptions
    {true, createPage<CopyJobPage>},             // Copy
    {false, createPage<CopyExceptionsPage>},     // Copy exceptions
    {true, createPage<KillJobPage>},             // Kill
    {false, createPage<KillExceptionsPage>},     // Kill exceptions
};

// A function-local static registry: the constructor adds each notebook and the destructor erases
// it, so the list holds only live notebooks.
std::vector<ConfigNotebook*>& openNotebooks() {
    static std::vector<ConfigNotebook*> notebooks;
    return notebooks;
}

}  // namespace

ConfigNotebook::ConfigNotebook(IWindow* parent, IWindow* owner)
    : INotebook(NOTEBOOK_ID, parent, owner, IRectangle(), NOTEBOOK_STYLE) {
    setFont(IFont("Helv", 10));
    const int height = font().maxCharHeight();
    setPageButtonSize(ISize(height, height));
    IPageHandler::handleEventsFor(this);
    createPages();
    sizeTabs();
    sizeTo(calcMinimumSize());
    openNotebooks().push_back(this);
}

ConfigNotebook::~ConfigNotebook() {
    auto& notebooks = openNotebooks();
    notebooks.erase(std::remove(notebooks.begin(), notebooks.end(), this), notebooks.end());
}

void ConfigNotebook::createPages() {
    for (int i = 0; i < PAGE_COUNT; ++i) {
        const PageKind& kind = PAGE_KINDS[i];
        PageSettings settings(PageSettings::statusTextOn | PageSettings::autoPageSize |
                              (kind.majorTab ? PageSettings::majorTab : PageSettings::minorTab));
        // Status and tab texts are interleaved in the resources; e.g. page 1 takes status text
        // 1021 and tab text 1022.
        settings.setStatusText(resourceText(FIRST_STATUS_TEXT + 2 * i));
        settings.setTabText(resourceText(FIRST_TAB_TEXT + 2 * i));
        pageHandles[i] = addLastPage(settings);
        ICanvas* page = kind.create(this);
        // Nothing else keeps the page created with new; setAutoDeleteObject hands its deletion to
        // its window.
        page->setAutoDeleteObject();
        page->setColor(ICanvas::background, IColor(IColor::white));
        setWindow(pageHandles[i], page);
    }
}

void ConfigNotebook::sizeTabs() {
    const IFont tabFont = font();
    const int height = tabFont.maxCharHeight();
    setPageButtonSize(ISize(height, height));

    std::size_t longestMajor = 0;
    std::size_t longestMinor = 0;
    for (IPageHandle page = firstPage(); !page.isNull(); page = nextPage(page)) {
        const PageSettings settings = pageSettings(page);
        if (settings.isMajorTab()) longestMajor = std::max(longestMajor, settings.tabText().length());
        if (settings.isMinorTab()) longestMinor = std::max(longestMinor, settings.tabText().length());
    }

    const int tabHeight = 2 * tabFont.internalLeading() + tabFont.emHeight() + tabFont.lowerCaseAscent();
    // Tabs are sized by the longest tab text in characters; e.g. an 11-character text with an
    // average character width of 6 gives 11 * 10 = 110.
    const int charWidth = tabFont.avgCharWidth() + 4;
    // When the notebook refuses a size, that tab size stays as it was.
    try {
        setMinorTabSize(ISize(charWidth * static_cast<int>(longestMinor), tabHeight));
    } catch (const IAccessError&) {
    }
    try {
        setMajorTabSize(ISize(charWidth * static_cast<int>(longestMajor), tabHeight));
    } catch (const IAccessError&) {
    }
}

bool ConfigNotebook::pageSelected(IPageSelectEvent& event) {
    IWindow* page = window(event.pageHandle());
    if (!page) return false;
    // Only a turn from the System page to another page reads squish.cfg. When the read fails,
    // readSquishCfg has already turned back to the System page, so the event is taken without
    // focusing the chosen page.
    if (event.previousTopPageHandle() == pageHandles[0] && event.pageHandle() != pageHandles[0] && !readSquishCfg(page))
        return true;
    page->setFocus();
    return true;
}

bool ConfigNotebook::readSquishCfg(const IWindow* page) {
    // Other pages are told only when the tags really changed; a file that was read before leaves
    // them equal.
    const std::vector<IString> tagsBefore = areaTags();
    if (readAreaTags(squishCfgFileNameIn(SquishCfgPath))) {
        if (areaTags() != tagsBefore) configurationChanged(page);
        return true;
    }
    IMessageBox(this).show(
        squishCfgDirectory(SquishCfgPath) + " seems not to be a valid path to your squish.cfg!",
        IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::applicationModal | IMessageBox::moveable);
    turnToPage(pageHandles[0]);
    return false;
}

void ConfigNotebook::refreshTopPages() {
    for (ConfigNotebook* notebook : openNotebooks()) {
        // setFocus makes each top page refresh itself from the configuration that is now loaded.
        if (IWindow* page = notebook->window(notebook->topPage())) page->setFocus();
    }
}

void configurationChanged(const IWindow* changer) {
    // The windows open now, whatever a page does to the list while it follows.
    const std::vector<ConfigNotebook*> notebooks = openNotebooks();
    for (ConfigNotebook* notebook : notebooks) {
        IWindow* page = notebook->window(notebook->topPage());
        // The page that made the change is skipped, and only pages that are FollowingPages follow.
        if (page && page != changer)
            if (auto* following = dynamic_cast<FollowingPage*>(page)) following->followConfiguration();
    }
}
