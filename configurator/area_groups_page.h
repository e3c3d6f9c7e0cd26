// The Area Groups page: page 1 of the configuration notebook. The sysop moves
// area tags from the Available list (the tags of squish.cfg) into the Selected
// list, chooses a kind and saves them as a new group (a name typed into the
// group combo) or as the new members of the group on the combo's selected
// line; Delete removes that group.
//
// Save and Delete find their group by the combo's selected line at the moment
// of the command. New, Open and saving the file may have changed the groups
// or the current record since the page was last refreshed: when the combo no
// longer matches the groups, the page refreshes itself instead of acting.
// Every refresh brings the Available list up to the tags of AreaList,
// whichever window filled the shared flag.
//
// A group's fields are its members and its kind. Save of a group stores the
// ones that the sysop has changed since it was shown (ADD, DEL, a kind
// clicked); a new group, a name typed over the combo, takes both as shown.
// While the page is visible it follows what another window changes.
#pragma once

#include "button.h"
#include "canvas.h"
#include "combo_box.h"
#include "config_records.h"
#include "field_edits.h"
#include "following_page.h"
#include "handler.h"
#include "list_box.h"
#include "record_lines.h"
#include "static_text.h"

class AreaGroupsPage : public ICanvas,
                       public ICommandHandler,
                       public ISelectHandler,
                       public IEditHandler,
                       public FollowingPage {
public:
    AreaGroupsPage(IWindow* parent, IWindow* owner);
    ~AreaGroupsPage() override;

    // The page's refresh: the combo and the shown group follow the groups'
    // list and its current record, then the page takes the focus.
    IWindow& setFocus() override;
    virtual IRectangle dialogRect(const IRectangle& dialogUnits);
    // Keeps the shown group, or the typed name, and the sysop's edits; the
    // rest shows what the groups store.
    void followConfiguration() override;

protected:
    bool command(ICommandEvent& event) override;
    bool selected(IControlEvent& event) override;
    bool edit(IControlEvent& event) override;

private:
    void setTexts();
    void refresh();
    void fillLists();
    void fillGroupCombo();
    // The tags of AreaList, unless the list shows them already.
    void fillAvailableList();
    // The current record afresh: its members into the Selected list, its kind
    // into the radio buttons (none checked for a kind that has none).
    void showGroup();
    // The members and the kind of `group`, where the sysop has not edited them.
    void showFields(const AreaGroup& group);
    // Shows the end entry as current: no line selected, no name, no members.
    void showNoGroup();
    // Whether the combo's lines still stand for the groups of the list, one
    // line per group in its order, each with the group's name.
    bool comboMatchesGroups() const;
    IRadioButton& kindButton(AreaGroupKind kind);
    // The kind of the checked radio button; false when none is checked.
    bool checkedKind(AreaGroupKind& kind);

    void addTags();
    void removeTags();
    void saveGroup();
    void deleteGroup();

    IStaticText groupNameLabel;
    IComboBox groupCombo;
    RecordLines groupLines_;  // the groups the combo's lines were made from
    IStaticText availableLabel;
    IPushButton selectAllAvailableButton;
    IListBox availableList;
    IPushButton addButton;
    IPushButton removeButton;
    IStaticText selectedLabel;
    IPushButton selectAllSelectedButton;
    IListBox selectedList;
    IRadioButton allSelectedButton;
    IRadioButton echosWithoutButton;
    IRadioButton netmailWithoutButton;
    IRadioButton areasWithoutButton;
    IPushButton saveButton;
    IPushButton deleteButton;
    IPushButton helpButton;
    FieldEdits edits_;        // SELECTED_LIST for the members, ALL_SELECTED_RADIO for the kind
    bool following_ = false;  // the combo's line is selected again, not chosen
};
