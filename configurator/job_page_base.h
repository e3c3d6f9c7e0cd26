// What the job pages of the configuration notebook share (the five pages
// themselves are in job_pages.h). Each page shows the jobs of its type's
// global list as the lines of the job combo (one line per job, then
// "> NEW ENTRY <"), the fields of the current job in its controls, and the
// commands Insert, Copy, Delete, Save and Help. A page holds
// no configuration data of its own: it refreshes from the list on every page
// turn and writes into the records only when a button is pressed.
//
// The shape and behaviour are written once: JobPage holds the controls (built
// from the page's control table), the refresh, the filling of the lists and
// the commands; JobPageOf<Job> adds the record side (the list, the field
// bindings, the list operations). A page class gives only its tables and its
// particulars.
//
// The commands act on the job of the combo's selected line, found again by
// its position in the list when the command comes: the list's current record
// may have been moved meanwhile (saving the file leaves it on the end entry).
// A line stands for the record it was built from, not for whatever record
// now holds its place: when the lines no longer stand for the list's records
// (New, loading), the page rebuilds and refreshes itself instead of acting.
// Every refresh also brings the Source and Destination combos up to the
// configuration's area tags and groups, whichever window filled the shared
// flags, and the job combo's lines up to the jobs' Comments.
//
// Save stores only the fields that the sysop has edited since the job was
// shown (FieldEdits); every other field keeps what is stored, also a value
// that its control cannot show. While the page is visible it follows what
// another window changes (FollowingPage).
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "area_combo.h"
#include "button.h"
#include "canvas.h"
#include "combo_box.h"
#include "config_model.h"
#include "entry_field.h"
#include "field_edits.h"
#include "following_page.h"
#include "handler.h"
#include "list_positions.h"
#include "page_fill_flags.h"
#include "record_lines.h"
#include "spin_button.h"
#include "static_text.h"

// areaCombo: a Source or Destination combo (AreaCombo).
enum class ControlKind { label, combo, areaCombo, entry, checkBox, spinButton, pushButton };

// One control of a page: id, kind, rectangle in dialog units, text (string
// id, 0 for none) and the styles beyond its kind's (BS_DEFAULT, BS_HELP, WS_GROUP).
struct ControlRow {
    unsigned long id;
    ControlKind kind;
    IRectangle dialogUnits;
    unsigned long textId = 0;
    IStyle extraStyle = 0;
};

// A page: its window, ids and flags, and its controls.
struct JobPageLayout {
    unsigned long windowId;
    ISize dialogSize;
    JobPageType type;
    std::int32_t sourceBit;      // its bit of SourceCombosFilled
    bool hasTextPage;            // Forward and Reject
    bool clearsEverySourceFlag;  // Copy: setTexts clears the whole SourceCombosFilled
    unsigned long jobCombo;
    unsigned long commentEntry;
    unsigned long sourceCombo;
    unsigned long destinationCombo;  // 0: the page has none
    unsigned long priority;
    unsigned long insertButton;
    unsigned long copyButton;
    unsigned long deleteButton;
    unsigned long saveButton;
    unsigned long helpButton;
    std::vector<ControlRow> controls;  // in order of creation
};

class JobPage : public ICanvas,
                public ICommandHandler,
                public ISelectHandler,
                public IEditHandler,
                public FollowingPage {
public:
    ~JobPage() override;

    // The page's refresh: brings its lists up to the configuration (those
    // whose flags are clear, and those that no longer show it) and selects
    // the line of the list's current job, which loads it.
    IWindow& setFocus() override;
    virtual IRectangle dialogRect(const IRectangle& dialogUnits);
    // Brings the lists up to the configuration and keeps the shown job and
    // the sysop's edits; the other fields show what the job stores.
    void followConfiguration() override;

protected:
    static constexpr const char* NEW_ENTRY_LINE = "> NEW ENTRY <";

    JobPage(IWindow* parent, IWindow* owner, const JobPageLayout& layout);

    bool command(ICommandEvent& event) override;
    bool selected(IControlEvent& event) override;
    bool edit(IControlEvent& event) override;

    void fillLists();
    // The current job into the controls; nothing is edited afterwards.
    virtual void loadEntry() = 0;
    // The fields that the sysop has edited into the current job.
    virtual void saveEntry() = 0;
    // The fields of the job on `line` that the sysop has not edited into the controls.
    virtual void followEntry(long line) = 0;
    // A check box whose click does more than change its own state.
    virtual bool particularSelected(unsigned long) { return false; }

    // The record side, given by JobPageOf.
    virtual long currentLine() const = 0;
    // Current = the job on `line`; a line past the jobs is the end entry.
    virtual void makeCurrent(long line) = 0;
    virtual bool currentIsEndEntry() const = 0;
    // One line per job, its Comment, then the end entry's line; the lines
    // stand for these records from now on (jobLines).
    virtual void fillJobLines(IComboBox& combo) = 0;
    // Each job's line shows its Comment.
    virtual void showComments(IComboBox& combo) = 0;
    virtual bool jobLinesStandForList() const = 0;
    virtual IString currentComment() const = 0;
    virtual void insertJob() = 0;
    virtual void copyCurrentJob() = 0;
    virtual void deleteCurrentJob() = 0;
    // Hangs a new end entry behind the current one, which has become a job,
    // and lets the new last line stand for it.
    virtual void appendEndEntry() = 0;

    template <class Control>
    Control& control(unsigned long id) const {
        return static_cast<Control&>(*find(id));
    }

    FieldEdits& edits() { return edits_; }
    // The records that the job combo's lines stand for.
    RecordLines& jobLines() { return jobLines_; }
    const RecordLines& jobLines() const { return jobLines_; }

private:
    void setTexts();
    IWindow* find(unsigned long id) const;
    void refresh();
    // Offers `texts` in the combo `id` unless it offers them already and `bit` of `filled` is set.
    void offerAreas(unsigned long id, std::int32_t& filled, std::int32_t bit, const std::vector<IString>& texts);
    // The selected line for a command (line 0 when none is selected).
    long selectedLine() const;
    void jobSelected();
    // Copy and Delete act on a job, not on the end entry.
    void enableJobCommands(bool onAJob);
    void clearSelectorFlags();
    void insertOrCopy(bool copy, long line);
    void deleteJob(long line);
    void saveJob();

    const JobPageLayout& layout_;
    std::vector<std::unique_ptr<IWindow>> controls_;  // in order of creation
    FieldEdits edits_;
    RecordLines jobLines_;
    bool following_ = false;  // the job combo's line is selected again, not chosen
};

// One record field shown by one control.
template <class Job>
struct JobField {
    enum Kind { text, address, flag, priority, area, particular };

    static JobField textOf(unsigned long id, IString Job::*field) { return {id, text, field, nullptr, nullptr}; }
    static JobField addressOf(unsigned long id, FidoAddress Job::*field) {
        return {id, address, nullptr, field, nullptr};
    }
    static JobField flagOf(unsigned long id, std::int32_t Job::*field) { return {id, flag, nullptr, nullptr, field}; }
    static JobField priorityOf(unsigned long id) { return {id, priority, nullptr, nullptr, &Job::priority}; }
    // An AreaCombo: shows the stored text on load, its shown text stored.
    static JobField areaOf(unsigned long id, IString Job::*field) { return {id, area, field, nullptr, nullptr}; }
    // The page's own showParticular and saveParticular take this place.
    static JobField particularAt() { return {0, particular, nullptr, nullptr, nullptr}; }

    unsigned long id;
    Kind kind;
    IString Job::*textField;
    FidoAddress Job::*addressField;
    std::int32_t Job::*numberField;
};

// The fields every job page shows first: comment, names, subject, addresses.
template <class Job>
std::vector<JobField<Job>> criteriaFields(unsigned long comment, unsigned long fromName, unsigned long toName,
                                          unsigned long subject, unsigned long fromAddress, unsigned long toAddress) {
    using Field = JobField<Job>;
    return {Field::textOf(comment, &Job::comment),
            Field::textOf(fromName, &Job::fromName),
            Field::textOf(toName, &Job::toName),
            Field::textOf(subject, &Job::subject),
            Field::addressOf(fromAddress, &Job::fromAddress),
            Field::addressOf(toAddress, &Job::toAddress)};
}

template <class Job>
class JobPageOf : public JobPage {
protected:
    // `fields` in the order in which loadEntry shows them.
    JobPageOf(IWindow* parent, IWindow* owner, const JobPageLayout& layout, RecordList<Job>& list,
              const std::vector<JobField<Job>>& fields)
        : JobPage(parent, owner, layout), list_(list), fields_(fields) {}

    void loadEntry() override;
    void saveEntry() override;
    void followEntry(long line) override;
    // The page's own fields that the sysop has not edited, from `job`.
    virtual void showParticular(const Job&) {}
    // The page's own fields that the sysop has edited, into `job`.
    virtual void saveParticular(Job&) {}

    long currentLine() const override { return positionOf(list_.first, list_.end, list_.current); }
    void makeCurrent(long line) override;
    bool currentIsEndEntry() const override { return list_.current == list_.end; }
    void fillJobLines(IComboBox& combo) override;
    void showComments(IComboBox& combo) override;
    bool jobLinesStandForList() const override { return jobLines().standFor(list_.first, list_.end, true); }
    IString currentComment() const override { return list_.current->comment; }
    void insertJob() override;
    void copyCurrentJob() override;
    void deleteCurrentJob() override { removeCurrent(list_); }
    void appendEndEntry() override;

private:
    // Every field that the sysop has not edited, from `job`.
    void showFields(const Job& job);
    void showField(const JobField<Job>& field, const Job& job);
    void storeField(const JobField<Job>& field, Job& job);

    RecordList<Job>& list_;
    const std::vector<JobField<Job>>& fields_;
};

template <class Job>
void JobPageOf<Job>::loadEntry() {
    edits().clear();
    showFields(*list_.current);
}

template <class Job>
void JobPageOf<Job>::followEntry(long line) {
    Job* job = recordAt(list_.first, list_.end, line);
    assert(job);  // the lines stand for the list
    showFields(*job);
}

template <class Job>
void JobPageOf<Job>::showFields(const Job& job) {
    FieldEdits::Showing showing(edits());
    for (const JobField<Job>& field : fields_) {
        if (field.kind == JobField<Job>::particular)
            showParticular(job);
        else if (!edits().isEdited(field.id))
            showField(field, job);
    }
}

template <class Job>
void JobPageOf<Job>::showField(const JobField<Job>& field, const Job& job) {
    switch (field.kind) {
    case JobField<Job>::text: control<IEntryField>(field.id).setText(job.*field.textField); break;
    case JobField<Job>::address: control<IEntryField>(field.id).setText(addressText(job.*field.addressField)); break;
    case JobField<Job>::flag: control<ICheckBox>(field.id).select(job.*field.numberField != 0); break;
    case JobField<Job>::priority: control<ISpinButton>(field.id).spinTo(job.*field.numberField); break;
    case JobField<Job>::area: control<AreaCombo>(field.id).show(job.*field.textField); break;
    case JobField<Job>::particular: break;
    }
}

template <class Job>
void JobPageOf<Job>::saveEntry() {
    Job& job = *list_.current;
    for (const JobField<Job>& field : fields_) {
        if (field.kind == JobField<Job>::particular)
            saveParticular(job);
        else if (edits().isEdited(field.id))
            storeField(field, job);
    }
}

template <class Job>
void JobPageOf<Job>::storeField(const JobField<Job>& field, Job& job) {
    switch (field.kind) {
    case JobField<Job>::text: job.*field.textField = control<IEntryField>(field.id).text(); break;
    case JobField<Job>::address:
        setAddress(job.*field.addressField, parseAddress(control<IEntryField>(field.id).text()));
        break;
    case JobField<Job>::flag: job.*field.numberField = control<ICheckBox>(field.id).isSelected() ? 1 : 0; break;
    case JobField<Job>::priority:
        job.*field.numberField = static_cast<std::int32_t>(control<ISpinButton>(field.id).value());
        break;
    case JobField<Job>::area: job.*field.textField = control<AreaCombo>(field.id).text(); break;
    case JobField<Job>::particular: break;
    }
}

template <class Job>
void JobPageOf<Job>::makeCurrent(long line) {
    Job* job = list_.first;
    for (; line > 0 && job != list_.end; --line) job = job->next;
    assert(line == 0);  // the lines stand for the list
    list_.current = job;
}

template <class Job>
void JobPageOf<Job>::fillJobLines(IComboBox& combo) {
    combo.removeAll();
    for (Job* job = list_.first; job != list_.end; job = job->next) combo.addAsLast(job->comment);
    combo.addAsLast(NEW_ENTRY_LINE);
    jobLines().keep(list_.first, list_.end, true);
}

template <class Job>
void JobPageOf<Job>::showComments(IComboBox& combo) {
    long line = 0;
    for (Job* job = list_.first; job != list_.end; job = job->next, ++line)
        if (combo.itemText(line) != job->comment) combo.setItemText(line, job->comment);
}

template <class Job>
void JobPageOf<Job>::appendEndEntry() {
    ::appendEndEntry(list_);
    jobLines().append(list_.end);
}

template <class Job>
void JobPageOf<Job>::insertJob() {
    Job* job = insertBeforeCurrent(list_);
    job->comment = "> INSERTED ENTRY <";
}

template <class Job>
void JobPageOf<Job>::copyCurrentJob() {
    Job* job = newRecord<Job>(false);
    try {
        const Job temporary(*list_.current);
        job->copyJob(temporary);
    } catch (...) {
        freeRecord(job);
        throw;
    }
    linkBefore(list_.first, list_.current, job);
}
