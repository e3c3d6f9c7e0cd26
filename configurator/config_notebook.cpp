#include "config_notebook.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "canvas.h"
#include "config_model.h"
#include "exception.h"
#include "exceptions_page.h"
#include "file_path.h"
#include "job_pages.h"
#include "message_box.h"
#include "resource_text.h"
#include "system_page.h"
#include "text_page.h"

namespace {

constexpr unsigned long NOTEBOOK_ID = 1017;
constexpr unsigned long FIRST_STATUS_TEXT = 1019;
constexpr unsigned long FIRST_TAB_TEXT = 1020;
constexpr IStyle NOTEBOOK_STYLE = WS_VISIBLE | BKS_BACKPAGESBR | BKS_MAJORTABLEFT | BKS_POLYGONTABS |
                                  BKS_SPIRALBIND | BKS_STATUSTEXTCENTER | BKS_TABTEXTCENTER;
// A line of squish.cfg is read in pieces of at most this many characters.
constexpr std::size_t MAX_LINE_PIECE = 254;

template <class Page>
ICanvas* createPage(IWindow* notebook) { return new Page(notebook, notebook); }

struct PageKind {
    bool majorTab;
    ICanvas* (*create)(IWindow* notebook);  // null until the page class exists
};

// The pages in notebook order.
const PageKind PAGE_KINDS[ConfigNotebook::PAGE_COUNT] = {
    {true, createPage<SystemPage>},  // System
    {true, nullptr},                 // Area Groups
    {true, createPage<MoveJobPage>},              // Move
    {false, createPage<MoveExceptionsPage>},     // Move exceptions
    {true, createPage<ForwardJobPage>},           // Forward
    {false, createPage<ForwardTextPage>},        // Forward text
    {false, createPage<ForwardExceptionsPage>},  // Forward exceptions
    {true, createPage<RejectJobPage>},            // Reject
    {false, createPage<RejectTextPage>},         // Reject text
    {false, createPage<RejectExceptionsPage>},   // Reject exceptions
    {true, createPage<CopyJobPage>},              // Copy
    {false, createPage<CopyExceptionsPage>},     // Copy exceptions
    {true, createPage<KillJobPage>},              // Kill
    {false, createPage<KillExceptionsPage>},     // Kill exceptions
};

std::vector<ConfigNotebook*>& openNotebooks()
{
    static std::vector<ConfigNotebook*> notebooks;
    return notebooks;
}

// Reads the next piece of a line: up to MAX_LINE_PIECE characters, ending at a
// line feed, which is consumed and not kept. False at the end of the input.
bool readLinePiece(std::istream& in, std::string& piece)
{
    piece.clear();
    while (piece.size() < MAX_LINE_PIECE) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof())
            return !piece.empty();
        if (c == '\n')
            return true;
        piece += static_cast<char>(c);
    }
    return true;
}

bool isAreaKeyword(const IString& word)
{
    return word.equalsIgnoringCase("EchoArea") || word.equalsIgnoringCase("NetArea") ||
           word.equalsIgnoringCase("LocalArea") || word.equalsIgnoringCase("BadArea");
}

// Appends the tag of every area line of the file to AreaList; returns the
// number of area lines.
int appendAreaTags(const IString& fullPath)
{
    std::ifstream in(nativePath(fullPath));
    int areaLines = 0;
    std::string piece;
    char word[MAX_LINE_PIECE + 1];
    while (in && readLinePiece(in, piece)) {
        if (getWord(piece.c_str(), 1, word) != 0 || !isAreaKeyword(word))
            continue;
        // A keyword without a tag adds nothing.
        if (getWord(piece.c_str(), 2, word) != 0)
            continue;
        appendEndEntry(AreaList)->tag = word;
        ++areaLines;
    }
    return areaLines;
}

}  // namespace

ConfigNotebook::ConfigNotebook(IWindow* parent, IWindow* owner)
    : INotebook(NOTEBOOK_ID, parent, owner, IRectangle(), NOTEBOOK_STYLE)
{
    setFont(IFont("Helv", 10));
    const int height = font().maxCharHeight();
    setPageButtonSize(ISize(height, height));
    IPageHandler::handleEventsFor(this);
    createPages();
    sizeTabs();
    sizeTo(calcMinimumSize());
    openNotebooks().push_back(this);
}

ConfigNotebook::~ConfigNotebook()
{
    auto& notebooks = openNotebooks();
    notebooks.erase(std::remove(notebooks.begin(), notebooks.end(), this), notebooks.end());
}

void ConfigNotebook::createPages()
{
    for (int i = 0; i < PAGE_COUNT; ++i) {
        const PageKind& kind = PAGE_KINDS[i];
        PageSettings settings(PageSettings::statusTextOn | PageSettings::autoPageSize |
                              (kind.majorTab ? PageSettings::majorTab : PageSettings::minorTab));
        settings.setStatusText(resourceText(FIRST_STATUS_TEXT + 2 * i));
        settings.setTabText(resourceText(FIRST_TAB_TEXT + 2 * i));
        pageHandles[i] = addLastPage(settings);
        if (!kind.create)
            continue;
        ICanvas* page = kind.create(this);
        page->setAutoDeleteObject();
        page->setColor(ICanvas::background, IColor(IColor::white));
        setWindow(pageHandles[i], page);
    }
}

void ConfigNotebook::sizeTabs()
{
    const IFont tabFont = font();
    const int height = tabFont.maxCharHeight();
    setPageButtonSize(ISize(height, height));

    std::size_t longestMajor = 0;
    std::size_t longestMinor = 0;
    for (IPageHandle page = firstPage(); !page.isNull(); page = nextPage(page)) {
        const PageSettings settings = pageSettings(page);
        if (settings.isMajorTab())
            longestMajor = std::max(longestMajor, settings.tabText().length());
        if (settings.isMinorTab())
            longestMinor = std::max(longestMinor, settings.tabText().length());
    }

    const int tabHeight = 2 * tabFont.internalLeading() + tabFont.emHeight() + tabFont.lowerCaseAscent();
    const int charWidth = tabFont.avgCharWidth() + 4;
    try {
        setMinorTabSize(ISize(charWidth * static_cast<int>(longestMinor), tabHeight));
    } catch (const IAccessError&) {
    }
    try {
        setMajorTabSize(ISize(charWidth * static_cast<int>(longestMajor), tabHeight));
    } catch (const IAccessError&) {
    }
}

bool ConfigNotebook::pageSelected(IPageSelectEvent& event)
{
    IWindow* page = window(event.pageHandle());
    if (!page)
        return false;
    if (event.previousTopPageHandle() == pageHandles[0] && event.pageHandle() != pageHandles[0] &&
        !readSquishCfg())
        return true;
    page->setFocus();
    return true;
}

bool ConfigNotebook::readSquishCfg()
{
    if (SquishCfgPath.isEmpty() || SquishCfgPath.charAt(SquishCfgPath.length()) != '\\')
        SquishCfgPath += '\\';
    const IString fullPath = SquishCfgPath + "squish.cfg";

    if (fullPath != LoadedSquishCfg) {
        if (appendAreaTags(fullPath) == 0) {
            IMessageBox(this).show(SquishCfgPath + " seems not to be a valid path to your squish.cfg!",
                                   IMessageBox::okButton | IMessageBox::errorIcon |
                                       IMessageBox::applicationModal | IMessageBox::moveable);
            turnToPage(pageHandles[0]);
            return false;
        }
        LoadedSquishCfg = fullPath;
    }
    return true;
}

void ConfigNotebook::refreshTopPages()
{
    for (ConfigNotebook* notebook : openNotebooks()) {
        if (IWindow* page = notebook->window(notebook->topPage()))
            page->setFocus();
    }
}
