/*
 * Checks the program's resource tables: strings, the main menu and its accelerator keys, icons,
 * the help tables and the help library file. A single resource library is built on first use and
 * shared by every test. The same resources are also loaded into the application's user resource
 * library, which windows built from an id read their texts, menus and icons from. Tests that build
 * windows call programResources() first, even when they ignore its result, so that library is
 * filled before any frame exists.
 */
#include <set>
#include <string>
#include <vector>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include "application.h"
#include "canvas.h"
#include "frame_window.h"
#include "handler.h"
#include "help_library.h"
#include "menu_bar.h"
#include "program_resources.h"
#include "ui_driver.h"

namespace {

// The function-local static runs its lambda only on the first call, so both libraries are filled
// once per process. The library is never deleted and lives until the process exits.
const IResourceLibrary& programResources() {
    static IResourceLibrary* library = [] {
        auto* loaded = new IResourceLibrary;
        loadProgramResources(*loaded);
        // This second load fills the library that frames read by id; AFrameShowsTheTitleOfItsOwnId
        // compares each frame title against this library.
        loadProgramResources(IApplication::current().userResourceLibrary());
        return loaded;
    }();
    return *library;
}

TEST(Resources, FrameTitlesAndNotebookTexts) {
    const IResourceLibrary& r = programResources();
    EXPECT_EQ(r.loadString(1000), "Execute");
    EXPECT_EQ(r.loadString(1015), "About Corvander/2");
    EXPECT_EQ(r.loadString(1016), "Corvander/2");
    EXPECT_EQ(r.loadString(1018), "Corvander/2 - Configuration");
    EXPECT_EQ(r.loadString(6000), "Corvander/2 - Help Window");
    // The fourteen notebook pages each take two consecutive ids, the status line first and the tab
    // text second. For example, i = 3 gives status 1025 "Exceptions from Move" and tab 1026
    // "except"; the last, i = 13, gives 1045 and 1046. The loop bound of 14 must match the length
    // of both arrays.
    const char* const tabs[] = {"System", "A-Groups", "Move",   "except", "Forward", "Text", "except",
                                "Reject", "Text",     "except", "Copy",   "except",  "Kill", "except"};
    const char* const statuses[] = {
        "System Configuration",    "Group Configuration",   "Move Configuration",
        "Exceptions from Move",    "Forward Configuration", "Text to append to forward-messages",
        "Exceptions from Forward", "Reject Configuration",  "Text to append to rejected messages",
        "Exceptions from Reject",  "Copy Configuration",    "Exceptions from Copy",
        "Kill configuration",      "Exceptions from Kill"};
    for (unsigned long i = 0; i < 14; ++i) {
        EXPECT_EQ(r.loadString(1019 + 2 * i), statuses[i]) << i;
        EXPECT_EQ(r.loadString(1020 + 2 * i), tabs[i]) << i;
    }
    EXPECT_EQ(r.loadString(10053), "unreceivd only");
    EXPECT_EQ(r.loadString(10062), "OK");
    // A missing id is not an error: hasString reports false and loadString yields an empty string.
    EXPECT_FALSE(r.hasString(10059));
    EXPECT_EQ(r.loadString(10059), "");
}

TEST(Resources, AFrameShowsTheTitleOfItsOwnId) {
    programResources();
    for (unsigned long id : {1000ul, 1015ul, 1016ul, 1018ul}) {
        // The frame gets only its id, with null parent and owner, so its title can come only from
        // the string that shares that id.
        IFrameWindow frame(id, nullptr, nullptr);
        EXPECT_EQ(frame.titleText(), IApplication::current().userResourceLibrary().loadString(id)) << id;
    }
}

// Records every command id it receives, in arrival order, and reports each one as handled.
class CommandLog : public ICommandHandler {
public:
    std::vector<unsigned long> ids;

protected:
    bool command(ICommandEvent& event) override {
        ids.push_back(event.commandId());
        return true;
    }
};

TEST(Resources, MenuWithSeparatorsAndMnemonicsAndTheFourAcceleratorKeys) {
    programResources();
    // The style flags ask the frame for an icon and an accelerator table under the same id as its
    // menu and title.
    IFrameWindow frame(MAIN_WINDOW_ID, nullptr, nullptr, IRectangle(0, 0, 300, 100),
                       IFrameWindow::defaultStyle() | FS_ICON | FS_ACCELTABLE);
    IMenuBar menu(MAIN_WINDOW_ID, &frame);
    ICanvas client(MAIN_WINDOW_ID, &frame, &frame);
    // The canvas becomes the frame's client, so key clicks sent to it go through the frame's
    // accelerator table.
    frame.setClient(&client);
    CommandLog log;
    log.handleEventsFor(&frame);

    std::vector<std::string> shown;
    // Flattens the menu bar into lines: top-level titles as they are, items indented by two
    // spaces, separators as "-", and accelerator key names after a tab.
    for (QAction* submenu : frame.mainWindow()->menuBar()->actions()) {
        shown.push_back(submenu->text().toStdString());
        for (QAction* item : submenu->menu()->actions())
            shown.push_back(item->isSeparator() ? "-" : "  " + item->text().toStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"&File", "  &New", "-", "  &Open...\tF3", "-", "  &Save\tF2",
                                               "  Save &as...", "-", "  &Do it...\tF5", "&Configuration",
                                               "  &Open...\tF4", "&Help", "  &Help", "-", "  &About..."}));
    // The item with id 65535 must be present and greyed out.
    EXPECT_FALSE(menu.action(65535)->isEnabled());

    frame.show();
    frame.setFocus();
    // Accelerator keys act only on the active window, so the test stops here if the window never
    // becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.widget()));
    // Four of these keys map to commands: F3 to 5002, F2 to 5003, F5 to 5005 and F4 to 5007. F6
    // has no accelerator and must add nothing. The fifth expected id, 5010, comes from the menu
    // trigger below.
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F2, Qt::Key_F5, Qt::Key_F4, Qt::Key_F6})
        QTest::keyClick(client.widget(), key);
    menu.action(5010)->trigger();
    EXPECT_EQ(log.ids, (std::vector<unsigned long>{5002, 5003, 5005, 5007, 5010}));
}

TEST(Resources, IconsHoldOnePictureInTwoSizes) {
    const IResourceLibrary& r = programResources();
    ASSERT_NE(r.icon(999), nullptr);
    ASSERT_NE(r.icon(1016), nullptr);
    EXPECT_EQ(*r.icon(999), *r.icon(1016));
    IFrameWindow frame(MAIN_WINDOW_ID, nullptr, nullptr, IRectangle(), IFrameWindow::defaultStyle() | FS_ICON);
    const QList<QSize> sizes = frame.mainWindow()->windowIcon().availableSizes();
    // The icon must offer exactly two sizes, 32 and 40 pixels, in that order.
    EXPECT_EQ(sizes, (QList<QSize>{QSize(32, 32), QSize(40, 40)}));
    // The 40-pixel picture is drawn whole, in colours, not scaled from the 32-pixel one.
    const QImage large = frame.mainWindow()->windowIcon().pixmap(QSize(40, 40)).toImage();
    const QImage small = frame.mainWindow()->windowIcon().pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(large.size(), QSize(40, 40));
    EXPECT_EQ(small.size(), QSize(32, 32));
    std::set<QRgb> colours;
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x) colours.insert(large.pixel(x, y));
    // Requiring at least three distinct pixel values rules out a two-colour picture.
    EXPECT_GE(colours.size(), 3u);
    // A 40-pixel image that differs from the 32-pixel one scaled up shows the large size has a
    // picture of its own.
    EXPECT_NE(large, small.scaled(40, 40));
    EXPECT_TRUE(large.save(QString::fromStdString(screenshotPath("tulm2_icon_40.png")), "PNG"));
}

// Searches the subtable linearly and returns the panel of the first matching id. It returns 0 when
// the id is absent, so an expected 0 passes both for a stored 0 and for a missing id. The subtable
// must exist, because its pointer is dereferenced without a check.
unsigned long panelOf(unsigned long subtable, unsigned long id) {
    for (const IHelpSubtableEntry& pair : *programResources().helpSubtable(subtable))
        if (pair.id == id) return pair.panel;
    return 0;
}

TEST(Resources, HelpTablesPairWindowsAndControlsWithPanels) {
    const IResourceLibrary& r = programResources();
    const auto* table = r.helpTable(HELP_TABLE_ID);
    ASSERT_NE(table, nullptr);
    std::vector<std::vector<unsigned long>> entries;
    // Each entry is flattened to window, subtable and extended help panel so the whole table
    // compares in one expression.
    for (const IHelpTableEntry& entry : *table)
        entries.push_back({entry.window, entry.subtable, entry.extendedHelpPanel});
    EXPECT_EQ(entries,
              (std::vector<std::vector<unsigned long>>{{1016, 7777, 100}, {1000, 7778, 200}, {1018, 7779, 300}}));

    struct Pair {
        unsigned long subtable, id, panel;
    } pairs[] = {
        {7777, 5000, 110}, {7777, 5007, 120},  {7777, 5008, 100}, {7777, 5010, 140}, {7778, 101, 210},
        {7778, 108, 200},  {7779, 1029, 4305}, {7779, 115, 422},  {7779, 9101, 411}, {7779, 6145, 3521},
        {7779, 1001, 310}, {7779, 3105, 310},  {7779, 7115, 340}, {7779, 8118, 392}, {7779, 1079, 343},
        {7779, 6144, 0},   {7779, 122, 0},
    };
    for (const Pair& p : pairs) EXPECT_EQ(panelOf(p.subtable, p.id), p.panel) << p.subtable << "/" << p.id;

    // set::insert returns false in .second for an id already seen, which flags any id that appears
    // twice in a subtable.
    for (unsigned long subtable : {7777ul, 7778ul, 7779ul}) {
        std::set<unsigned long> ids;
        for (const IHelpSubtableEntry& pair : *r.helpSubtable(subtable))
            EXPECT_TRUE(ids.insert(pair.id).second) << "id " << pair.id << " twice in " << subtable;
    }
    EXPECT_EQ(r.helpSubtable(7779)->size(),
              126u);  // every control of the pages, Kill's Insert, Delete and Save included
}

TEST(Resources, TheHelpLibraryHasATextForEveryPanelTheTablesName) {
    const IResourceLibrary& r = programResources();
    HelpLibrary library;
    ASSERT_TRUE(library.read(HELP_LIBRARY_PATH));
    std::set<unsigned long> named = {100};
    for (const IHelpTableEntry& entry : *r.helpTable(HELP_TABLE_ID)) {
        named.insert(entry.extendedHelpPanel);
        for (const IHelpSubtableEntry& pair : *r.helpSubtable(entry.subtable)) named.insert(pair.panel);
    }
    for (unsigned long panel : named) {
        const HelpPanel* found = library.panel(panel);
        ASSERT_NE(found, nullptr) << "panel " << panel;
        EXPECT_FALSE(found->title.empty()) << panel;
        EXPECT_GT(found->text.size(), 40u) << panel;
    }
    // Checks the reverse direction: a panel in the library that no table names fails here.
    for (const auto& [number, panel] : library.panels())
        EXPECT_EQ(named.count(number), 1u) << "panel " << number << " is named by no table";
}

}  // namespace
