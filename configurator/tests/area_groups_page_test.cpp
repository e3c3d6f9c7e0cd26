// The Area Groups page on real widgets: its controls, the Available and
// Selected lists, Save and Delete, and how the page finds its group again
// after File Save and after another configuration window changed the groups.
// Every test that changes groups saves the file and reads it back with the
// model, which is what tulmex reads.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "area_groups_page.h"
#include "config_notebook.h"
#include "dialog_units.h"
#include "message_box_notices.h"
#include "program_fixture.h"

namespace {

// One group as plain values: its name, its kind as an int and its member tags in list order, so
// whole group lists can be compared with ==.
struct GroupView {
    IString name;
    int kind;
    std::vector<IString> members;

    // Member order counts: {"A", "B"} and {"B", "A"} are different groups here.
    bool operator==(const GroupView& other) const {
        return name == other.name && kind == other.kind && members == other.members;
    }
};

// Googletest finds PrintTo by argument lookup and uses it to print GroupView values in failure
// messages, e.g. "{Chat, kind 0, FIDO.CHAT LOCAL}".
void PrintTo(const GroupView& group, std::ostream* out) {
    *out << "{" << group.name << ", kind " << group.kind << ",";
    for (const IString& member : group.members) *out << " " << member;
    *out << "}";
}

using Groups = std::vector<GroupView>;

// Walks AreaGroupList from first up to but not including the end entry, and each group's members
// from memberFirst up to memberEnd, so the end entry never shows up in the result.
Groups groupViews() {
    Groups groups;
    for (AreaGroup* group = AreaGroupList.first; group != AreaGroupList.end; group = group->next) {
        GroupView view{group->name, group->kind, {}};
        for (AreaListNode* member = group->memberFirst; member != group->memberEnd; member = member->next)
            view.members.push_back(member->tag);
        groups.push_back(view);
    }
    return groups;
}

// Appends a group through appendEndEntry and makes it current, so after several calls the group
// added last is current.
void addGroup(const GroupView& view) {
    AreaGroup* group = appendEndEntry(AreaGroupList);
    group->name = view.name;
    // Any int is cast, so a kind such as 7 that matches no radio button reaches the record
    // unchanged.
    group->kind = static_cast<AreaGroupKind>(view.kind);
    for (const IString& member : view.members) appendMember(*group)->tag = member;
    AreaGroupList.current = group;
}

// The position of the current group; -1 for the end entry.
long lineOfCurrent() {
    // Counts groups until the current one; with the third group current this returns 2.
    long line = 0;
    for (AreaGroup* group = AreaGroupList.first; group != AreaGroupList.end; group = group->next, ++line)
        if (group == AreaGroupList.current) return line;
    return -1;
}

// True when the end entry holds neither a name nor a member, i.e. no Save or load left data in it.
bool endEntryIsEmpty() {
    const AreaGroup* end = AreaGroupList.end;
    return end->memberFirst == end->memberEnd && end->name.isEmpty();
}

// Six area lines that the Available list shows in this order: 0 NETMAIL, 1 FIDO.SYSOP, 2
// Fido.Sysop, 3 FIDO.CHAT, 4 FIDO.CHAT, 5 LOCAL. Two tags differ only in case and one line
// repeats, which the ADD tests rely on.
const char* const SQUISH_CFG =
    "NetArea NETMAIL mail\\netmail\n"
    "EchoArea FIDO.SYSOP mail\\sysop -$\n"
    "EchoArea Fido.Sysop mail\\sysop2 -$\n"
    "EchoArea FIDO.CHAT mail\\chat -$\n"
    "EchoArea FIDO.CHAT mail\\chat -$\n"
    "LocalArea LOCAL mail\\local -$\n";

// Kinds 1, 0 and 3 each check a different radio button (4117 + kind); "Everything" has no members,
// so it serves as a group to fill.
const Groups THREE_GROUPS = {
    {"Echos", 1, {"FIDO.SYSOP"}},
    {"Chat", 0, {"FIDO.CHAT", "LOCAL"}},
    {"Everything", 3, {}},
};

class AreaGroupsPageTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Each test gets its own squish.cfg in the fixture's directory; SquishCfgPath names the
        // directory, not the file.
        writeFileBytes(dir.file("squish.cfg"), SQUISH_CFG);
        SquishCfgPath = dir.path().string().c_str();
    }

    // Opens a configuration window and turns to the Area Groups page.
    AreaGroupsPage* openPage() {
        // openConfigurationWindow may fail; callers then get nullptr and assert on it.
        IFrameWindow* frame = openConfigurationWindow();
        if (!frame) return nullptr;
        auto* notebook = dynamic_cast<ConfigNotebook*>(frame->client());
        // Page 1 of the notebook is the Area Groups page (page 0 is System); processEvents lets
        // the turn finish before the page window 1002 is looked up.
        notebook->turnToPage(notebook->pageHandle(1));
        processEvents();
        return findWindowAs<AreaGroupsPage>(frame, 1002);
    }

    // The groups are added before the window opens, so the page builds its combo lines from them.
    void openWith(const Groups& groups) {
        for (const GroupView& group : groups) addGroup(group);
        page = openPage();
        ASSERT_NE(page, nullptr);
    }

    template <class Window = IWindow>
    Window* control(unsigned long id, AreaGroupsPage* on = nullptr) {
        // Looks the control up on the given page, or on the fixture's page when none is given.
        return findWindowAs<Window>(on ? on : page, id);
    }
    IComboBox* combo(AreaGroupsPage* on = nullptr) { return control<IComboBox>(4114, on); }
    IListBox* available() { return control<IListBox>(4115); }
    IListBox* selectedTags(AreaGroupsPage* on = nullptr) { return control<IListBox>(4108, on); }
    // Radio ids 4117 to 4120 stand for kinds 0 to 3; kindButton(2) is 4119, "All Netmail without".
    IRadioButton* kindButton(int kind) { return control<IRadioButton>(4117 + kind); }
    void press(unsigned long id, AreaGroupsPage* on = nullptr) { control<IPushButton>(id, on)->click(); }
    // Control 4101 is the Delete button.
    bool deleteEnabled(AreaGroupsPage* on = nullptr) { return control(4101, on)->isEnabled(); }

    std::vector<IString> lines(IListBox* list) {
        std::vector<IString> texts;
        for (long i = 0; i < list->count(); ++i) texts.push_back(list->itemText(i));
        return texts;
    }
    std::vector<IString> comboLines(AreaGroupsPage* on = nullptr) {
        std::vector<IString> texts;
        for (long i = 0; i < combo(on)->count(); ++i) texts.push_back(combo(on)->itemText(i));
        return texts;
    }
    int checkedKind() {
        // Returns -1 when no kind button is checked, as for a group of kind 7.
        for (int kind = 0; kind < 4; ++kind)
            if (kindButton(kind)->isSelected()) return kind;
        return -1;
    }

    // Selects these lines of the Available list (and only these), then presses ADD.
    void add(const std::vector<long>& availableLines) {
        // Clears any earlier selection first, so ADD sees exactly the lines given; 4106 is the ADD
        // button.
        available()->deselectAll();
        for (long line : availableLines) available()->select(line);
        press(4106);
    }

    // Saves the configuration with File Save, loads the file with the model
    // and returns the groups read from it.
    Groups savedAndLoaded() {
        // Command 5003 is File Save to mainWindow->fileName; ConfigModified back at 0 shows it
        // wrote the file.
        mainWindow->fileName = dir.file("tulm2.cfg").c_str();
        EXPECT_TRUE(sendCommand(5003));
        EXPECT_EQ(ConfigModified, 0);
        MessageBoxNotices notices(mainWindow);
        // Loading replaces the groups in memory, so groupViews then reports what the file holds,
        // not what the page left behind.
        EXPECT_TRUE(loadConfiguration(mainWindow->fileName, notices));
        EXPECT_TRUE(endEntryIsEmpty());
        return groupViews();
    }

    // The page the helpers act on by default; tests with two windows point it back at the first
    // page before acting.
    AreaGroupsPage* page = nullptr;
};

}  // namespace

TEST_F(AreaGroupsPageTest, ShowsItsControlsAndTheAreaTagsOfSquishCfg) {
    // Each case gives a control id, its text and its rectangle in dialog units; the combo and both
    // lists have empty text.
    openWith({});
    struct Case {
        unsigned long id;
        IString text;
        IRectangle dialogUnits;
    } cases[] = {
        {102, "Groupname", IRectangle(5, 180, 54, 188)},
        {4114, "", IRectangle(6, 22, 106, 179)},
        {104, "Available", IRectangle(5, 147, 48, 155)},
        {4105, "~Select all", IRectangle(55, 148, 105, 162)},
        {4115, "", IRectangle(5, 25, 105, 145)},
        {4106, "~ADD ->", IRectangle(113, 122, 157, 136)},
        {4116, "<- ~DEL", IRectangle(114, 103, 157, 117)},
        {109, "Selected", IRectangle(165, 147, 203, 155)},
        {4110, "~Select all", IRectangle(215, 148, 265, 162)},
        {4108, "", IRectangle(165, 25, 265, 145)},
        {4117, "All selected", IRectangle(6, 11, 69, 21)},
        {4118, "All Echos without", IRectangle(74, 11, 163, 21)},
        {4119, "All Netmail without", IRectangle(164, 11, 260, 21)},
        {4120, "All Areas without", IRectangle(6, 0, 94, 10)},
        {4111, "~Save", IRectangle(116, 166, 156, 180)},
        {4101, "~Delete", IRectangle(161, 166, 201, 180)},
        {4121, "Help", IRectangle(222, 166, 262, 180)},
    };
    for (const Case& c : cases) {
        IWindow* window = control(c.id);
        ASSERT_NE(window, nullptr) << c.id;
        // Only controls with text are checked for it; every control is checked for its rectangle.
        if (auto* text = dynamic_cast<ITextControl*>(window)) {
            EXPECT_EQ(text->text(), c.text) << c.id;
        }
        EXPECT_TRUE(window->rect() == convertDialogRect(c.dialogUnits)) << c.id;
    }
    // The notebook gives every page the size of its largest page.
    const ISize own = convertDialogRect(IRectangle(0, 0, 268, 188)).size();
    EXPECT_GE(page->size().width(), own.width());
    EXPECT_GE(page->size().height(), own.height());
    EXPECT_TRUE(control<IPushButton>(4111)->isDefault());
    EXPECT_TRUE(control<IPushButton>(4121)->isHelpButton());
    EXPECT_FALSE(deleteEnabled());
    EXPECT_EQ(checkedKind(), -1);
    EXPECT_EQ(combo()->count(), 0);
    // AreaList order, duplicates included.
    EXPECT_EQ(lines(available()),
              (std::vector<IString>{"NETMAIL", "FIDO.SYSOP", "Fido.Sysop", "FIDO.CHAT", "FIDO.CHAT", "LOCAL"}));
}

TEST_F(AreaGroupsPageTest, SavingANewGroupWithAKindAndTwoTags) {
    openWith({});
    // Any nonzero SourceCombosFilled shows that Save cleared the flag; 0x1F sets several flags at
    // once.
    SourceCombosFilled = 0x1F;
    ConfigModified = 0;
    typeInto(combo(), "Two echos");
    add({3});
    add({1});
    kindButton(1)->click();
    press(4111);

    EXPECT_EQ(groupViews(), (Groups{{"Two echos", 1, {"FIDO.CHAT", "FIDO.SYSOP"}}}));
    EXPECT_EQ(comboLines(), std::vector<IString>{"Two echos"});
    EXPECT_EQ(combo()->selection(), 0);
    EXPECT_EQ(combo()->text(), "Two echos");
    EXPECT_TRUE(deleteEnabled());
    EXPECT_EQ(AreaGroupList.current, AreaGroupList.first);
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(SourceCombosFilled, 0);
    EXPECT_EQ(savedAndLoaded(), (Groups{{"Two echos", 1, {"FIDO.CHAT", "FIDO.SYSOP"}}}));
}

TEST_F(AreaGroupsPageTest, AddTakesEachTextOnceAndKeepsTagsThatDifferInCase) {
    openWith(THREE_GROUPS);
    // The group with no members makes each case's expected list start from empty.
    combo()->select(2);  // "Everything": no members
    struct Case {
        std::vector<long> availableLines;
        std::vector<IString> selected;
    } cases[] = {
        {{3}, {"FIDO.CHAT"}},
        {{3}, {"FIDO.CHAT"}},
        {{4}, {"FIDO.CHAT"}},  // the duplicate line of squish.cfg
        {{1, 2}, {"FIDO.CHAT", "FIDO.SYSOP", "Fido.Sysop"}},
        {{5, 0, 1}, {"FIDO.CHAT", "FIDO.SYSOP", "Fido.Sysop", "NETMAIL", "LOCAL"}},
    };
    // A tag already in the list is not added again, while case-different tags are both kept.
    // Worked case: lines {5, 0, 1} bring LOCAL, NETMAIL and FIDO.SYSOP; FIDO.SYSOP is present, and
    // NETMAIL lands before LOCAL, following the Available order.
    for (const Case& c : cases) {
        add(c.availableLines);
        EXPECT_EQ(lines(selectedTags()), c.selected);
        EXPECT_TRUE(available()->selectedIndices().empty());
        EXPECT_TRUE(available()->hasFocus());
    }
    // ADD only changes the Selected list; the records stay as they were until Save.
    EXPECT_EQ(groupViews(), THREE_GROUPS);
}

TEST_F(AreaGroupsPageTest, DelRemovesTheSelectedLinesOnly) {
    openWith({{"Many", 0, {"A", "B", "C", "D"}}});
    struct Case {
        std::vector<long> selectedLines;
        std::vector<IString> left;
    } cases[] = {
        {{}, {"A", "B", "C", "D"}},
        {{1, 3}, {"A", "C"}},
        {{}, {"A", "C"}},
        {{0, 1}, {}},
    };
    // An empty selection removes nothing; {1, 3} removes B and D and leaves A and C. As with ADD,
    // the record keeps all four members.
    for (const Case& c : cases) {
        selectedTags()->deselectAll();
        for (long line : c.selectedLines) selectedTags()->select(line);
        press(4116);
        EXPECT_EQ(lines(selectedTags()), c.left);
        EXPECT_TRUE(available()->hasFocus());
    }
    EXPECT_EQ(groupViews(), (Groups{{"Many", 0, {"A", "B", "C", "D"}}}));
}

TEST_F(AreaGroupsPageTest, SelectAllSelectsEveryLineAndChangesNoRecord) {
    openWith({{"Many", 2, {"A", "B", "C"}}});
    ConfigModified = 0;
    // 4105 and 4110 are the two Select all buttons; neither marks the configuration modified.
    press(4105);
    EXPECT_EQ(available()->selectedIndices(), (std::vector<long>{0, 1, 2, 3, 4, 5}));
    press(4110);
    EXPECT_EQ(selectedTags()->selectedIndices(), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(groupViews(), (Groups{{"Many", 2, {"A", "B", "C"}}}));
    EXPECT_EQ(ConfigModified, 0);
}

TEST_F(AreaGroupsPageTest, SaveOverASelectedGroupReplacesItsMembersAndKeepsItsName) {
    openWith(THREE_GROUPS);
    combo()->select(1);
    EXPECT_EQ(lines(selectedTags()), (std::vector<IString>{"FIDO.CHAT", "LOCAL"}));
    EXPECT_EQ(checkedKind(), 0);
    selectedTags()->select(0);
    press(4116);
    add({0});
    kindButton(2)->click();
    // The combo line is still selected, so Save replaces that group's members and kind and keeps
    // the name "Chat".
    combo()->setText("Renamed");  // a text over the selected line is not applied
    SourceCombosFilled = 0x1F;
    press(4111);

    const Groups expected = {THREE_GROUPS[0], {"Chat", 2, {"LOCAL", "NETMAIL"}}, THREE_GROUPS[2]};
    EXPECT_EQ(groupViews(), expected);
    EXPECT_EQ(comboLines(), (std::vector<IString>{"Echos", "Chat", "Everything"}));
    EXPECT_EQ(combo()->selection(), 1);
    EXPECT_EQ(combo()->text(), "Chat");
    EXPECT_EQ(SourceCombosFilled, 0);
    EXPECT_EQ(savedAndLoaded(), expected);
}

TEST_F(AreaGroupsPageTest, SaveWithoutANameChangesNoGroup) {
    openWith({});
    ConfigModified = 0;
    SourceCombosFilled = 0x1F;
    add({0});
    // With no name, Save makes no group, but it still sets ConfigModified and clears
    // SourceCombosFilled.
    press(4111);
    EXPECT_TRUE(groupViews().empty());
    EXPECT_EQ(combo()->count(), 0);
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(SourceCombosFilled, 0);
    EXPECT_TRUE(savedAndLoaded().empty());
}

TEST_F(AreaGroupsPageTest, DeleteSelectsTheGroupThatTakesThePlaceOfTheDeletedOne) {
    struct Case {
        const char* what;
        Groups before;
        long deletedLine;
        long lineAfter;  // -1: none
        IString comboText;
        std::vector<IString> selected;
    } cases[] = {
        {"last of several", THREE_GROUPS, 2, 1, "Chat", {"FIDO.CHAT", "LOCAL"}},
        {"middle", THREE_GROUPS, 1, 1, "Everything", {}},
        {"first", THREE_GROUPS, 0, 0, "Chat", {"FIDO.CHAT", "LOCAL"}},
        {"only", {THREE_GROUPS[0]}, 0, -1, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty configuration, so groups from the case before don't pile
        // up.
        clearConfiguration();
        openWith(c.before);
        combo()->select(c.deletedLine);
        ConfigModified = 0;
        SourceCombosFilled = 0x1F;
        press(4101);

        Groups expected = c.before;
        expected.erase(expected.begin() + c.deletedLine);
        EXPECT_EQ(groupViews(), expected);
        EXPECT_EQ(combo()->count(), static_cast<long>(expected.size()));
        EXPECT_EQ(combo()->selection(), c.lineAfter);
        EXPECT_EQ(combo()->text(), c.comboText);
        EXPECT_EQ(lines(selectedTags()), c.selected);
        EXPECT_EQ(deleteEnabled(), c.lineAfter >= 0);
        EXPECT_EQ(lineOfCurrent(), c.lineAfter);
        EXPECT_EQ(ConfigModified, 0);
        EXPECT_EQ(SourceCombosFilled, 0);
        EXPECT_EQ(savedAndLoaded(), expected);
    }
}

TEST_F(AreaGroupsPageTest, TypingANameMakesANewGroupOnSave) {
    struct Case {
        const char* typed;
        int clickedKind;  // -1: none; the shown group's kind stays checked
        GroupView saved;
    } cases[] = {
        {"Sysops", -1, {"Sysops", 1, {"FIDO.SYSOP", "Fido.Sysop"}}},
        {"Chat", 3, {"Chat", 3, {"FIDO.SYSOP", "Fido.Sysop"}}},  // no check for a name in use
        {"Ev", 0, {"Ev", 0, {"FIDO.SYSOP", "Fido.Sysop"}}},      // not completed to "Everything"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clearConfiguration();
        openWith(THREE_GROUPS);
        EXPECT_EQ(combo()->selection(), 0);
        EXPECT_TRUE(deleteEnabled());
        combo()->setFocus();
        clearByKeyboard(combo());
        typeInto(combo(), c.typed);
        EXPECT_EQ(combo()->text(), c.typed);
        EXPECT_EQ(combo()->selection(), IComboBox::notFound);
        EXPECT_EQ(lines(selectedTags()), std::vector<IString>{"FIDO.SYSOP"});
        EXPECT_EQ(checkedKind(), 1);
        EXPECT_FALSE(deleteEnabled());
        add({2});
        // A case with clickedKind -1 keeps kind 1 from the group shown before typing.
        if (c.clickedKind >= 0) kindButton(c.clickedKind)->click();
        press(4111);

        Groups expected = THREE_GROUPS;
        expected.push_back(c.saved);
        EXPECT_EQ(groupViews(), expected);
        EXPECT_EQ(comboLines().back(), c.typed);
        EXPECT_EQ(combo()->selection(), 3);
        EXPECT_TRUE(deleteEnabled());
        EXPECT_EQ(savedAndLoaded(), expected);
    }
}

TEST_F(AreaGroupsPageTest, ANewGroupSavedWithoutAKindIsAllSelected) {
    openWith({});
    EXPECT_EQ(checkedKind(), -1);
    typeInto(combo(), "Plain");
    add({0});
    // A new group saved while no kind button is checked gets kind 0, and that button becomes
    // checked.
    press(4111);
    EXPECT_EQ(groupViews(), (Groups{{"Plain", 0, {"NETMAIL"}}}));
    EXPECT_EQ(checkedKind(), 0);
    EXPECT_EQ(savedAndLoaded(), (Groups{{"Plain", 0, {"NETMAIL"}}}));
}

TEST_F(AreaGroupsPageTest, WhileNoGroupIsShownTheKindStaysAsItWas) {
    openWith({{"Netmail", 2, {}}});
    EXPECT_EQ(checkedKind(), 2);
    // Delete with the only group selected leaves the end entry current, and the kind buttons keep
    // what they showed.
    press(4101);
    EXPECT_EQ(AreaGroupList.current, AreaGroupList.end);
    EXPECT_EQ(checkedKind(), 2);
    typeInto(combo(), "Next");
    press(4111);
    EXPECT_EQ(groupViews(), (Groups{{"Next", 2, {}}}));
    EXPECT_EQ(savedAndLoaded(), (Groups{{"Next", 2, {}}}));
}

TEST_F(AreaGroupsPageTest, AGroupWithAnUnknownKindKeepsIt) {
    openWith({{"Odd", 7, {"NETMAIL"}}});
    EXPECT_EQ(checkedKind(), -1);
    // Kind 7 checks no button, and Save without a click keeps 7 rather than picking a shown kind.
    add({5});
    press(4111);
    EXPECT_EQ(groupViews(), (Groups{{"Odd", 7, {"NETMAIL", "LOCAL"}}}));
    EXPECT_EQ(savedAndLoaded(), (Groups{{"Odd", 7, {"NETMAIL", "LOCAL"}}}));
}

TEST_F(AreaGroupsPageTest, SaveAndDeleteActOnTheSelectedLineAfterFileSave) {
    openWith(THREE_GROUPS);
    combo()->select(1);
    mainWindow->fileName = dir.file("first.cfg").c_str();
    sendCommand(5003);
    ASSERT_EQ(AreaGroupList.current, AreaGroupList.end);

    press(4110);
    press(4116);
    add({0});
    // Save writes to the group at the selected line; endEntryIsEmpty shows nothing landed in the
    // end entry.
    press(4111);
    Groups expected = {THREE_GROUPS[0], {"Chat", 0, {"NETMAIL"}}, THREE_GROUPS[2]};
    EXPECT_EQ(groupViews(), expected);
    EXPECT_TRUE(endEntryIsEmpty());

    sendCommand(5003);
    ASSERT_EQ(AreaGroupList.current, AreaGroupList.end);
    press(4101);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(groupViews(), expected);
    EXPECT_EQ(combo()->selection(), 1);
    EXPECT_EQ(combo()->text(), "Everything");
    EXPECT_EQ(savedAndLoaded(), expected);
}

// Another window opens, or adds a group: this window's page keeps the group
// it shows with the members taken out of it, and its command acts on that group.
TEST_F(AreaGroupsPageTest, ACommandAfterAnotherWindowsChangeActsOnTheShownGroup) {
    struct Case {
        const char* what;
        bool addGroup;
    } changes[] = {{"another window opened", false}, {"a group added there", true}};
    struct Action {
        const char* what;
        std::function<void()> act;
        GroupView chat;  // the shown group afterwards, when it is still there
    } actions[] = {
        {"Save", [this] { press(4111); }, {"Chat", 0, {}}},
        {"Delete", [this] { press(4101); }, {}},
        {"the line chosen again", [this] { combo()->select(1); }, THREE_GROUPS[1]},
    };
    for (const Action& action : actions) {
        for (const Case& c : changes) {
            SCOPED_TRACE(std::string(c.what) + ", " + action.what);
            clearConfiguration();
            openWith(THREE_GROUPS);
            AreaGroupsPage* first = page;
            combo()->select(1);
            press(4110);
            // Select all and DEL empty Chat on the page only; the record still has its members
            // until a Save.
            press(4116);  // Chat without members, not saved yet

            Groups after = THREE_GROUPS;
            if (!c.addGroup) {
                openConfigurationWindow();
            } else {
                AreaGroupsPage* second = openPage();
                ASSERT_NE(second, nullptr);
                clearByKeyboard(combo(second));
                typeInto(combo(second), "New");
                press(4110, second);
                press(4116, second);
                // 4118 gives the new group kind 1.
                control<IRadioButton>(4118, second)->click();
                press(4111, second);
                after.push_back({"New", 1, {}});
            }
            ASSERT_EQ(groupViews(), after);

            // Points the helpers back at the first window's page, which must still show Chat with
            // its empty list.
            page = first;
            std::vector<IString> names;
            for (const GroupView& group : after) names.push_back(group.name);
            EXPECT_EQ(comboLines(), names);
            EXPECT_EQ(combo()->selection(), 1);
            EXPECT_TRUE(lines(selectedTags()).empty());
            action.act();
            if (action.chat.name.isEmpty())
                after.erase(after.begin() + 1);
            else
                after[1] = action.chat;
            EXPECT_EQ(groupViews(), after);
            EXPECT_EQ(savedAndLoaded(), after);
        }
    }
}

// The lines stand for the groups they were made from, not for their names:
// the group that this page shows, with members taken out of it, is deleted in
// another window and made again there under the same name at the same line.
// The edits went with the deleted group; this page's Save changes no group.
TEST_F(AreaGroupsPageTest, AGroupDeletedElsewhereTakesItsEditsAlong) {
    openWith(THREE_GROUPS);
    AreaGroupsPage* first = page;
    combo()->select(2);
    press(4110);
    press(4116);
    AreaGroupsPage* second = openPage();
    ASSERT_NE(second, nullptr);
    combo(second)->select(2);
    // The second window deletes Everything, and the first page moves to the group now current,
    // Chat.
    press(4101, second);
    EXPECT_EQ(combo(first)->text(), "Chat");  // the page shows the group now current
    EXPECT_EQ(lines(selectedTags(first)), THREE_GROUPS[1].members);
    clearByKeyboard(combo(second));
    typeInto(combo(second), "Everything");
    press(4111, second);
    const Groups after = groupViews();
    ASSERT_EQ(after.size(), 3u);
    ASSERT_EQ(after[2].name, THREE_GROUPS[2].name);
    // The new Everything has members, so an unchanged record proves the first page's emptied list
    // was not saved into it.
    ASSERT_FALSE(after[2].members.empty());

    page = first;
    EXPECT_EQ(comboLines(), (std::vector<IString>{"Echos", "Chat", "Everything"}));
    EXPECT_EQ(combo()->selection(), 1);
    // The first page shows Chat with its own members and kind, so its Save leaves every group as
    // it is.
    press(4111);
    EXPECT_EQ(groupViews(), after);
    EXPECT_EQ(savedAndLoaded(), after);
}

TEST_F(AreaGroupsPageTest, RefreshShowsTheCurrentGroup) {
    openWith(THREE_GROUPS);
    IFrameWindow* firstFrame = visibleFrames(CONFIGURATION_WINDOW).back();
    auto* notebook = dynamic_cast<ConfigNotebook*>(firstFrame->client());
    // Turning to page 0 and back to page 1 makes the page refresh from the current group.
    const auto turnAwayAndBack = [notebook] {
        notebook->turnToPage(notebook->pageHandle(0));
        notebook->turnToPage(notebook->pageHandle(1));
    };
    // The first refresh after the combo's flag was cleared shows the first group.
    EXPECT_EQ(combo()->selection(), 0);
    EXPECT_EQ(AreaGroupList.current, AreaGroupList.first);
    EXPECT_EQ(lines(selectedTags()), std::vector<IString>{"FIDO.SYSOP"});

    // Another window's page moves the current group.
    AreaGroupsPage* second = openPage();
    ASSERT_NE(second, nullptr);
    // Selecting a line on the second page moves AreaGroupList.current, which the first page shows
    // after its refresh.
    combo(second)->select(2);
    turnAwayAndBack();
    EXPECT_EQ(combo()->selection(), 2);
    EXPECT_EQ(combo()->text(), "Everything");
    EXPECT_EQ(checkedKind(), 3);
    EXPECT_TRUE(deleteEnabled());

    // File Save leaves the end entry current: no group is shown.
    mainWindow->fileName = dir.file("refresh.cfg").c_str();
    // After File Save the refresh finds the end entry current: the combo keeps its lines but
    // selects none and shows no text.
    sendCommand(5003);
    turnAwayAndBack();
    EXPECT_EQ(combo()->selection(), IComboBox::notFound);
    EXPECT_EQ(combo()->text(), "");
    EXPECT_EQ(comboLines(), (std::vector<IString>{"Echos", "Chat", "Everything"}));
    EXPECT_TRUE(lines(selectedTags()).empty());
    EXPECT_FALSE(deleteEnabled());

    // New empties the visible page at once.
    sendCommand(5001);
    EXPECT_EQ(combo()->count(), 0);
    EXPECT_EQ(combo()->text(), "");
    EXPECT_FALSE(deleteEnabled());
}
