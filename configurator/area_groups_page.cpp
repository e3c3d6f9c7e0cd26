/*
 * Builds and runs the Area Groups page over the global AreaGroupList and AreaList. fillGroupCombo
 * makes the group combo's lines from the list, and groupLines_ remembers which records they came
 * from. comboMatchesGroups compares both with the list before any step that picks a group by its
 * line; on a mismatch the page goes through setFocus, which refreshes it. AreaGroupList.current is
 * the group being shown, or the end entry when there is none. edits_ records which of the two
 * fields the sysop changed, so that showFields and saveGroup leave or store only those. Save and
 * Delete end with configurationChanged, and followConfiguration is how the page learns of changes
 * made in other windows.
 */
#include "area_groups_page.h"

#include <set>

#include "area_tags.h"
#include "config_model.h"
#include "dialog_units.h"
#include "page_fill_flags.h"
#include "record_lines.h"
#include "resource_text.h"

namespace {

// Control identifiers of the page, as command, selected and edit receive them; ALL_SELECTED_RADIO
// also names the kind field in edits_.
enum : unsigned long {
    PAGE_ID = 1002,
    GROUP_NAME_LABEL = 102,
    GROUP_COMBO = 4114,
    AVAILABLE_LABEL = 104,
    SELECT_ALL_AVAILABLE = 4105,
    AVAILABLE_LIST = 4115,
    ADD_BUTTON = 4106,
    DEL_BUTTON = 4116,
    SELECTED_LABEL = 109,
    SELECT_ALL_SELECTED = 4110,
    SELECTED_LIST = 4108,
    ALL_SELECTED_RADIO = 4117,
    ECHOS_WITHOUT_RADIO = 4118,
    NETMAIL_WITHOUT_RADIO = 4119,
    AREAS_WITHOUT_RADIO = 4120,
    SAVE_BUTTON = 4111,
    DELETE_BUTTON = 4101,
    HELP_BUTTON = 4121,
};

constexpr IStyle LABEL_STYLE = IStaticText::defaultStyle() | DT_LEFT | DT_VCENTER;
constexpr IStyle COMBO_STYLE = WS_VISIBLE | CBS_DROPDOWN | WS_TABSTOP;
constexpr IStyle LIST_STYLE = WS_VISIBLE | LS_MULTIPLESEL | LS_EXTENDEDSEL | WS_TABSTOP;
constexpr IStyle SELECT_ALL_STYLE = IPushButton::defaultStyle();
constexpr IStyle ADD_STYLE = IPushButton::defaultStyle() | WS_GROUP | WS_TABSTOP;
constexpr IStyle BUTTON_STYLE = IPushButton::defaultStyle() | WS_TABSTOP;
constexpr IStyle FIRST_RADIO_STYLE = IRadioButton::defaultStyle() | WS_GROUP | WS_TABSTOP;
constexpr IStyle RADIO_STYLE = IRadioButton::defaultStyle() | WS_TABSTOP;
constexpr IStyle SAVE_STYLE = IPushButton::defaultStyle() | BS_DEFAULT | WS_GROUP | WS_TABSTOP;
constexpr IStyle HELP_STYLE = IPushButton::defaultStyle() | BS_HELP | WS_TABSTOP;

// Kinds run from 0 through GROUP_AREAS_WITHOUT; a stored kind at or above KIND_COUNT has no radio
// button.
constexpr AreaGroupKind KIND_COUNT = GROUP_AREAS_WITHOUT + 1;

// The group on combo line `line`, or null when the list has fewer groups.
AreaGroup* groupOnLine(long line) {
    AreaGroup* group = AreaGroupList.first;
    for (; line > 0 && group != AreaGroupList.end; --line) group = group->next;
    return group == AreaGroupList.end ? nullptr : group;
}

// The combo line of `group`; notFound for the end entry or a record not in the list.
long lineOfGroup(const AreaGroup* group) {
    long line = 0;
    for (const AreaGroup* g = AreaGroupList.first; g != AreaGroupList.end; g = g->next, ++line)
        if (g == group) return line;
    return IComboBox::notFound;
}

}  // namespace

AreaGroupsPage::AreaGroupsPage(IWindow* parent, IWindow* owner)
    : ICanvas(PAGE_ID, parent, owner),
      groupNameLabel(GROUP_NAME_LABEL, this, this, dialogRect(IRectangle(5, 180, 54, 188)), LABEL_STYLE),
      groupCombo(GROUP_COMBO, this, this, dialogRect(IRectangle(6, 22, 106, 179)), COMBO_STYLE),
      availableLabel(AVAILABLE_LABEL, this, this, dialogRect(IRectangle(5, 147, 48, 155)), LABEL_STYLE),
      selectAllAvailableButton(SELECT_ALL_AVAILABLE, this, this, dialogRect(IRectangle(55, 148, 105, 162)),
                               SELECT_ALL_STYLE),
      availableList(AVAILABLE_LIST, this, this, dialogRect(IRectangle(5, 25, 105, 145)), LIST_STYLE),
      addButton(ADD_BUTTON, this, this, dialogRect(IRectangle(113, 122, 157, 136)), ADD_STYLE),
      removeButton(DEL_BUTTON, this, this, dialogRect(IRectangle(114, 103, 157, 117)), BUTTON_STYLE),
      selectedLabel(SELECTED_LABEL, this, this, dialogRect(IRectangle(165, 147, 203, 155)), LABEL_STYLE),
      selectAllSelectedButton(SELECT_ALL_SELECTED, this, this, dialogRect(IRectangle(215, 148, 265, 162)),
                              SELECT_ALL_STYLE),
      selectedList(SELECTED_LIST, this, this, dialogRect(IRectangle(165, 25, 265, 145)), LIST_STYLE),
      allSelectedButton(ALL_SELECTED_RADIO, this, this, dialogRect(IRectangle(6, 11, 69, 21)), FIRST_RADIO_STYLE),
      echosWithoutButton(ECHOS_WITHOUT_RADIO, this, this, dialogRect(IRectangle(74, 11, 163, 21)), RADIO_STYLE),
      netmailWithoutButton(NETMAIL_WITHOUT_RADIO, this, this, dialogRect(IRectangle(164, 11, 260, 21)), RADIO_STYLE),
      areasWithoutButton(AREAS_WITHOUT_RADIO, this, this, dialogRect(IRectangle(6, 0, 94, 10)), RADIO_STYLE),
      saveButton(SAVE_BUTTON, this, this, dialogRect(IRectangle(116, 166, 156, 180)), SAVE_STYLE),
      deleteButton(DELETE_BUTTON, this, this, dialogRect(IRectangle(161, 166, 201, 180)), BUTTON_STYLE),
      helpButton(HELP_BUTTON, this, this, dialogRect(IRectangle(222, 166, 262, 180)), HELP_STYLE) {
    // Registers the page for its own command, selection and edit events, which arrive at command,
    // selected and edit below.
    ICommandHandler::handleEventsFor(this);
    ISelectHandler::handleEventsFor(this);
    IEditHandler::handleEventsFor(this);
    sizeTo(dialogRect(IRectangle(0, 0, 268, 188)).size());
    setTexts();
}

AreaGroupsPage::~AreaGroupsPage() = default;

IRectangle AreaGroupsPage::dialogRect(const IRectangle& dialogUnits) { return convertDialogRect(dialogUnits); }

void AreaGroupsPage::setTexts() {
    groupNameLabel.setText(resourceText(10012));
    availableLabel.setText(resourceText(10013));
    selectAllAvailableButton.setText(resourceText(10014));
    addButton.setText(resourceText(10015));
    removeButton.setText(resourceText(10016));
    selectedLabel.setText(resourceText(10017));
    selectAllSelectedButton.setText(resourceText(10014));
    allSelectedButton.setText(resourceText(10018));
    echosWithoutButton.setText(resourceText(10019));
    netmailWithoutButton.setText(resourceText(10020));
    areasWithoutButton.setText(resourceText(10021));
    saveButton.setText(resourceText(10022));
    deleteButton.setText(resourceText(10023));
    helpButton.setText(resourceText(10008));
    // Delete starts disabled because no group is selected yet; clearing AvailableListFilled makes
    // the first fillAvailableList rebuild the list.
    deleteButton.disable();
    AvailableListFilled = 0;
}

void AreaGroupsPage::fillLists() {
    fillGroupCombo();
    fillAvailableList();
}

void AreaGroupsPage::fillAvailableList() {
    const std::vector<IString> tags = areaTags();
    // The rebuild is skipped only when the flag is set and every line already holds the tag at its
    // index; e.g. three shown tags against four in AreaList fail on the count and are rebuilt,
    // which also drops the list's selection.
    if (AvailableListFilled && availableList.count() == static_cast<long>(tags.size())) {
        long line = 0;
        while (line < availableList.count() && availableList.itemText(line) == tags[line]) ++line;
        if (line == availableList.count()) return;
    }
    AvailableListFilled = 1;
    availableList.removeAll();
    for (const IString& tag : tags) availableList.addAsLast(tag);
}

void AreaGroupsPage::fillGroupCombo() {
    groupCombo.removeAll();
    // Records the groups that the lines are built from, so that comboMatchesGroups and
    // followConfiguration can later tell which records the lines stand for.
    groupLines_.keep(AreaGroupList.first, AreaGroupList.end, false);
    for (const AreaGroup* group = AreaGroupList.first; group != AreaGroupList.end; group = group->next)
        groupCombo.addAsLast(group->name);
}

void AreaGroupsPage::showGroup() {
    // Forgets the sysop's edits, so that showFields shows both fields from the record.
    edits_.clear();
    showFields(*AreaGroupList.current);
}

void AreaGroupsPage::showFields(const AreaGroup& group) {
    if (!edits_.isEdited(SELECTED_LIST)) {
        selectedList.removeAll();
        for (const AreaListNode* member = group.memberFirst; member != group.memberEnd; member = member->next)
            selectedList.addAsLast(member->tag);
    }
    // The end entry has no kind to show, and an edited kind keeps the radio button that the sysop
    // checked.
    if (edits_.isEdited(ALL_SELECTED_RADIO) || &group == AreaGroupList.end) return;
    if (group.kind < KIND_COUNT) {
        kindButton(group.kind).select();
    } else {
        for (AreaGroupKind kind = 0; kind < KIND_COUNT; ++kind) kindButton(kind).deselect();
    }
}

void AreaGroupsPage::showNoGroup() {
    AreaGroupList.current = AreaGroupList.end;
    // Refilling drops the selected line before the name is cleared, so no line stays selected.
    if (groupCombo.selection() != IComboBox::notFound) fillGroupCombo();
    groupCombo.setText("");
    showGroup();
    deleteButton.disable();
}

IWindow& AreaGroupsPage::setFocus() {
    refresh();
    return ICanvas::setFocus();
}

void AreaGroupsPage::refresh() {
    fillAvailableList();
    if (!GroupComboFilled) {
        GroupComboFilled = 1;
        fillGroupCombo();
        if (AreaGroupList.first != AreaGroupList.end) {
            AreaGroupList.current = AreaGroupList.first;
            groupCombo.select(0);
            return;
        }
    } else if (!comboMatchesGroups()) {
        fillGroupCombo();
    }
    // The end entry, or a record that is no longer listed, gives notFound, and the page then shows
    // no group.
    const long line = lineOfGroup(AreaGroupList.current);
    if (line == IComboBox::notFound)
        showNoGroup();
    else
        groupCombo.select(line);
}

void AreaGroupsPage::followConfiguration() {
    fillAvailableList();
    const long line = groupCombo.selection();
    if (line == IComboBox::notFound) {
        // A typed name, or no group: what the sysop sees stays.
        if (!comboMatchesGroups()) {
            const IString typed = groupCombo.text();
            fillGroupCombo();
            groupCombo.setText(typed);
        }
        return;
    }
    // Finds the record that the selected line was built from by the identity that groupLines_ kept
    // for it, not by position, so groups added or removed elsewhere do not change which group is
    // shown.
    AreaGroup* group = recordWithIdentity(AreaGroupList.first, AreaGroupList.end, groupLines_.identityOn(line));
    if (!group || group == AreaGroupList.end) {
        refresh();  // the group is gone
        return;
    }
    if (!comboMatchesGroups()) {
        fillGroupCombo();
        // following_ makes selected() ignore the selection event of this select, which would
        // otherwise run showGroup and clear the sysop's edits.
        following_ = true;
        groupCombo.select(lineOfGroup(group));
        following_ = false;
    }
    showFields(*group);
}

bool AreaGroupsPage::comboMatchesGroups() const {
    const bool none = AreaGroupList.first == AreaGroupList.end;
    // With no groups, the combo must have recorded no lines; otherwise groupLines_ must stand for
    // the list's records. Names are then compared line by line, and a renamed group, or one line
    // too many or too few, gives false.
    if (none ? groupLines_.count() != 0 : !groupLines_.standFor(AreaGroupList.first, AreaGroupList.end, false))
        return false;
    long line = 0;
    for (const AreaGroup* group = AreaGroupList.first; group != AreaGroupList.end; group = group->next, ++line)
        if (line >= groupCombo.count() || groupCombo.itemText(line) != group->name) return false;
    return line == groupCombo.count();
}

// Any kind that is not matched, GROUP_AREAS_WITHOUT included, maps to the last radio button.
IRadioButton& AreaGroupsPage::kindButton(AreaGroupKind kind) {
    switch (kind) {
    case GROUP_ALL_SELECTED: return allSelectedButton;
    case GROUP_ECHOS_WITHOUT: return echosWithoutButton;
    case GROUP_NETMAIL_WITHOUT: return netmailWithoutButton;
    default: return areasWithoutButton;
    }
}

bool AreaGroupsPage::checkedKind(AreaGroupKind& kind) {
    for (kind = 0; kind < KIND_COUNT; ++kind)
        if (kindButton(kind).isSelected()) return true;
    return false;
}

bool AreaGroupsPage::selected(IControlEvent& event) {
    switch (event.controlId()) {
    case GROUP_COMBO: {
        // This is the selection raised by followConfiguration's own reselect; the shown fields and
        // the edits stay.
        if (following_) return true;
        const long line = groupCombo.selection();
        if (line == IComboBox::notFound) {
            // No line selected means no current group: Delete is disabled, and the Selected list
            // is emptied along with the edits.
            AreaGroupList.current = AreaGroupList.end;
            deleteButton.disable();
            edits_.clear();
            selectedList.removeAll();
        } else if (!comboMatchesGroups()) {
            // A line of a stale combo would name the wrong group, so the page refreshes instead.
            setFocus();
        } else {
            AreaGroupList.current = groupOnLine(line);
            showGroup();
            deleteButton.enable();
        }
        return true;
    }
    case ALL_SELECTED_RADIO:
    case ECHOS_WITHOUT_RADIO:
    case NETMAIL_WITHOUT_RADIO:
    case AREAS_WITHOUT_RADIO: edits_.changed(ALL_SELECTED_RADIO); return true;  // one field, the kind
    case AVAILABLE_LIST:
    // Selecting lines in the two lists changes no field; only ADD and DEL do.
    case SELECTED_LIST: return true;
    default: return false;
    }
}

bool AreaGroupsPage::edit(IControlEvent& event) {
    if (event.controlId() != GROUP_COMBO) return false;
    // Typing a name that is not the selected line's leaves no line selected:
    // Save then makes a new group of what the page shows.
    if (groupCombo.selection() == IComboBox::notFound) {
        // Marking both fields as edited keeps followConfiguration's showFields from replacing what
        // the page shows while the name is typed.
        AreaGroupList.current = AreaGroupList.end;
        deleteButton.disable();
        edits_.changed(SELECTED_LIST);
        edits_.changed(ALL_SELECTED_RADIO);
    }
    return true;
}

bool AreaGroupsPage::command(ICommandEvent& event) {
    switch (event.commandId()) {
    case SELECT_ALL_AVAILABLE: availableList.selectAll(); break;
    case SELECT_ALL_SELECTED: selectedList.selectAll(); break;
    case ADD_BUTTON: addTags(); break;
    case DEL_BUTTON: removeTags(); break;
    case SAVE_BUTTON: saveGroup(); break;
    case DELETE_BUTTON: deleteGroup(); break;
    case HELP_BUTTON: break;
    default: return false;
    }
    return true;
}

void AreaGroupsPage::addTags() {
    std::set<IString> listed;
    // `listed` starts with the current members, so a tag that is already a member, or that is
    // picked twice, is added once; e.g. members A and B with B and C picked add only C.
    for (long line = 0; line < selectedList.count(); ++line) listed.insert(selectedList.itemText(line));
    for (long line : availableList.selectedIndices()) {
        const IString tag = availableList.itemText(line);
        if (listed.insert(tag).second) {
            selectedList.addAsLast(tag);
            edits_.changed(SELECTED_LIST);
        }
    }
    availableList.deselectAll();
    availableList.setFocus();
}

void AreaGroupsPage::removeTags() {
    const std::vector<long> lines = selectedList.selectedIndices();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) selectedList.remove(*line);
    if (!lines.empty()) edits_.changed(SELECTED_LIST);
    availableList.setFocus();
}

void AreaGroupsPage::saveGroup() {
    // Save picks its group by line, so a stale combo makes the page refresh instead of saving.
    if (!comboMatchesGroups()) {
        setFocus();
        return;
    }
    ConfigModified = 1;
    // Source combos offer the groups as well (sourceTexts), so their flag is cleared.
    SourceCombosFilled = 0;
    const IString name = groupCombo.text();
    if (name.isEmpty()) return;

    long line = groupCombo.selection();
    const bool newGroup = line == IComboBox::notFound;
    AreaGroup* group;
    if (newGroup) {
        // The new record is appended and gets both a combo line and a groupLines_ entry, so the
        // combo still matches the list afterwards.
        group = appendEndEntry(AreaGroupList);
        group->name = name;
        line = groupCombo.addAsLast(name);
        groupLines_.append(group);
    } else {
        group = groupOnLine(line);
    }
    AreaGroupList.current = group;
    // Members are replaced as a whole, from the Selected list, when the group is new or its
    // members were edited.
    if (newGroup || edits_.isEdited(SELECTED_LIST)) {
        clearMembers(*group);
        for (long index = 0; index < selectedList.count(); ++index)
            appendMember(*group)->tag = selectedList.itemText(index);
    }
    AreaGroupKind kind;
    // An edited kind is stored only if a radio button is checked; a new group with none checked
    // gets GROUP_ALL_SELECTED.
    if ((newGroup || edits_.isEdited(ALL_SELECTED_RADIO)) && checkedKind(kind))
        group->kind = kind;
    else if (newGroup)
        group->kind = GROUP_ALL_SELECTED;

    groupCombo.select(line);
    groupCombo.setFocus();
    // Lets the top pages of the other notebooks follow the change; this page is skipped.
    configurationChanged(this);
}

void AreaGroupsPage::deleteGroup() {
    if (!comboMatchesGroups()) {
        setFocus();
        return;
    }
    const long line = groupCombo.selection();
    if (line == IComboBox::notFound) {
        deleteButton.disable();
        return;
    }
    SourceCombosFilled = 0;
    const long lineAfter = line == groupCombo.count() - 1 ? line - 1 : line;
    AreaGroupList.current = groupOnLine(line);
    removeCurrent(AreaGroupList);
    // The refill removes the deleted group's combo line and its groupLines_ entry.
    fillLists();
    if (AreaGroupList.first != AreaGroupList.end) {
        groupCombo.select(lineAfter);
        groupCombo.setFocus();
    } else {
        groupCombo.setText("");
        edits_.clear();
        selectedList.removeAll();
        deleteButton.disable();
    }
    configurationChanged(this);
}
