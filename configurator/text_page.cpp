/*
 * Implements the text page shared by the Forward and Reject jobs: the constructor lays out the
 * controls in dialog units and routes their events to selected, command and edit. Choosing a job
 * in the selector makes it the current job of the shared list and loads it with no field marked
 * edited. FieldEdits records which of the two fields, the text and the position, the sysop has
 * changed, so showFields leaves those controls alone and saveEntry writes only those. Save stores
 * into the selected job, reloads it and announces the change.
 */
#include "text_page.h"

#include "dialog_units.h"
#include "resource_text.h"

namespace {

// Each id is the window id of a control and the id that selected, command and edit dispatch on.
enum : unsigned long {
    HEADING = 101,
    JOB_SELECTOR = 1029,
    TEXT_LABEL = 104,
    ON_TOP_BUTTON = 1059,
    AT_END_BUTTON = 1069,
    TEXT_ENTRY = 1039,
    SAVE_BUTTON = 1079,
    HELP_BUTTON = 1099,
};

constexpr IStyle LABEL_STYLE = IStaticText::defaultStyle() | DT_LEFT | DT_TOP;
constexpr IStyle SELECTOR_STYLE = IComboBox::defaultStyle() | WS_GROUP | WS_TABSTOP;
constexpr IStyle RADIO_STYLE = IRadioButton::defaultStyle() | WS_TABSTOP;
constexpr IStyle TEXT_STYLE = WS_VISIBLE | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL | WS_TABSTOP;
constexpr IStyle SAVE_STYLE = IPushButton::defaultStyle() | BS_DEFAULT | WS_TABSTOP;
constexpr IStyle HELP_STYLE = IPushButton::defaultStyle() | BS_HELP | WS_TABSTOP;

}  // namespace

template <class Job>
TextPage<Job>::TextPage(IWindow* parent, IWindow* owner, const TextPageMember<Job>& member)
    : ICanvas(member.windowId, parent, owner),
      member(member),
      heading(HEADING, this, this, dialogRect(IRectangle(7, 134, 63, 142)), LABEL_STYLE),
      jobSelector(JOB_SELECTOR, this, this, dialogRect(member.jobSelectorRect), SELECTOR_STYLE, *member.jobList,
                  TextSelectorFilled[member.type]),
      textLabel(TEXT_LABEL, this, this, dialogRect(IRectangle(6, 107, 70, 115)), LABEL_STYLE),
      onTopButton(ON_TOP_BUTTON, this, this, dialogRect(IRectangle(157, 106, 197, 116)), RADIO_STYLE),
      atEndButton(AT_END_BUTTON, this, this, dialogRect(IRectangle(202, 106, 293, 116)), RADIO_STYLE),
      textEntry(TEXT_ENTRY, this, this, dialogRect(IRectangle(7, 24, 293, 104)), TEXT_STYLE),
      saveButton(SAVE_BUTTON, this, this, dialogRect(IRectangle(7, 4, 47, 18)), SAVE_STYLE),
      helpButton(HELP_BUTTON, this, this, dialogRect(IRectangle(255, 4, 295, 18)), HELP_STYLE) {
    // The page owns its controls, so registering these handlers on the page is what brings their
    // events to selected, command and edit.
    ICommandHandler::handleEventsFor(this);
    ISelectHandler::handleEventsFor(this);
    IEditHandler::handleEventsFor(this);
    sizeTo(dialogRect(IRectangle(0, 0, 300, 151)).size());
    setTexts();
}

template <class Job>
TextPage<Job>::~TextPage() = default;

template <class Job>
IRectangle TextPage<Job>::dialogRect(const IRectangle& dialogUnits) {
    return convertDialogRect(dialogUnits);
}

template <class Job>
void TextPage<Job>::setTexts() {
    heading.setText(resourceText(member.headingText));
    textLabel.setText(resourceText(10048));
    onTopButton.setText(resourceText(10049));
    atEndButton.setText(resourceText(10050));
    saveButton.setText(resourceText(10022));
    helpButton.setText(resourceText(10008));
    textEntry.setFont(IFont("Helv", 8));
}

template <class Job>
IWindow& TextPage<Job>::setFocus() {
    // Refreshing first disables the page when the selector's lines no longer match the job list,
    // before the sysop can type into it.
    refresh();
    return ICanvas::setFocus();
}

template <class Job>
void TextPage<Job>::refresh() {
    if (jobSelector.refresh())
        enable();
    else
        disable();
}

template <class Job>
void TextPage<Job>::followConfiguration() {
    // showFields rather than loadEntry, so the sysop's unsaved edits survive a change made
    // elsewhere.
    if (Job* job = jobSelector.keepShownJob())
        showFields(*job);
    else
        refresh();  // the job is gone, or the list had none
}

template <class Job>
void TextPage<Job>::loadEntry() {
    // Clearing the edits first makes showFields overwrite both fields from the job.
    edits_.clear();
    showFields(*member.jobList->current);
}

template <class Job>
void TextPage<Job>::showFields(const Job& job) {
    if (!edits_.isEdited(TEXT_ENTRY)) {
        textEntry.removeAll();
        textEntry.setText(job.appendText);
    }
    if (!edits_.isEdited(ON_TOP_BUTTON)) {
        // Any nonzero textOnTop counts as on top; only 0 means at the end.
        if (job.textOnTop != 0)
            onTopButton.select();
        else
            atEndButton.select();
    }
}

template <class Job>
void TextPage<Job>::saveEntry() {
    Job& job = *member.jobList->current;
    if (edits_.isEdited(TEXT_ENTRY)) job.appendText = textEntry.text();
    // Stored as exactly 1 or 0, whatever the job held before.
    if (edits_.isEdited(ON_TOP_BUTTON)) job.textOnTop = onTopButton.isSelected() ? 1 : 0;
}

template <class Job>
bool TextPage<Job>::selected(IControlEvent& event) {
    switch (event.controlId()) {
    case JOB_SELECTOR:
        // Selections made while the selector reselects a line itself are ignored, so they neither
        // change the current job nor reload the fields.
        if (jobSelector.isReselecting()) return true;
        if (Job* job = jobSelector.selectedJob()) {
            member.jobList->current = job;
            loadEntry();
        } else {
            refresh();
        }
        return true;
    case ON_TOP_BUTTON:
    // Both radio buttons mark the one ON_TOP_BUTTON field; saveEntry then reads only onTopButton
    // to know the position.
    case AT_END_BUTTON: edits_.changed(ON_TOP_BUTTON); return true;  // one field, the position
    default: return false;
    }
}

template <class Job>
bool TextPage<Job>::command(ICommandEvent& event) {
    switch (event.commandId()) {
    case SAVE_BUTTON: {
        Job* job = jobSelector.selectedJob();
        // The list's end entry is no job to save into, so only a refresh follows.
        if (!job || job == member.jobList->end) {
            refresh();
            return true;
        }
        member.jobList->current = job;
        // Order matters: the job becomes current, saveEntry writes the edited fields, loadEntry
        // clears the edits and shows what was stored, then other windows are told.
        ConfigModified = 1;
        saveEntry();
        loadEntry();
        jobSelector.setFocus();
        configurationChanged(this);
        return true;
    }
    case HELP_BUTTON: return true;
    default: return false;
    }
}

template <class Job>
bool TextPage<Job>::edit(IControlEvent& event) {
    // The text's changes pass on, as the page does not consume them.
    if (event.controlId() == TEXT_ENTRY) edits_.changed(TEXT_ENTRY);
    // Only the selector's edit events are consumed; the text entry's return false and so pass on.
    return event.controlId() == JOB_SELECTOR;
}

// Explicit instantiations, since the template's member definitions exist only in this file.
template class TextPage<ForwardJob>;
template class TextPage<RejectJob>;

// The braces fill TextPageMember in field order: window id, heading string id, job list, selector
// page type, selector rectangle.
ForwardTextPage::ForwardTextPage(IWindow* parent, IWindow* owner)
    : TextPage(parent, owner, {1006, 10039, &ForwardJobList, FORWARD_PAGES, IRectangle(7, 2, 293, 133)}) {}

RejectTextPage::RejectTextPage(IWindow* parent, IWindow* owner)
    : TextPage(parent, owner, {1009, 10051, &RejectJobList, REJECT_PAGES, IRectangle(7, 4, 293, 133)}) {}
