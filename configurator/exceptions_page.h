// The exceptions pages: the exceptions of a job, messages that the job leaves
// alone although they meet its criteria. One page per job type; the five
// behave alike (ExceptionsPage) and differ only in what ExceptionsPageMember
// holds: their job list and window id.
//
// A page keeps no job or exception of its own. The job selector's line n
// stands for the n-th job of the list, the exception list's line n for the
// n-th exception of that job and its last line, " > NEW ENTRY <", for the
// job's exception end entry. The page shows the list's current job, shared
// with the job and text pages of the type, and edits CurrentException, shared
// by all exceptions pages. Before it acts, the page finds the job and the
// exception again by the selected lines; when its lines no longer stand for
// the records they were built from (New, loading), it refreshes itself and
// does nothing else. Save stores only the fields that the sysop has edited;
// while the page is visible it follows what another window changes.
#pragma once

#include "button.h"
#include "canvas.h"
#include "combo_box.h"
#include "config_model.h"
#include "entry_field.h"
#include "field_edits.h"
#include "following_page.h"
#include "handler.h"
#include "job_selector.h"
#include "page_fill_flags.h"
#include "record_lines.h"
#include "static_text.h"

template <class Job>
struct ExceptionsPageMember {
    unsigned long windowId;
    RecordList<Job>* jobList;
    JobPageType type;  // which ExceptionsSelectorFilled
};

template <class Job>
class ExceptionsPage : public ICanvas,
                       public ICommandHandler,
                       public ISelectHandler,
                       public IEditHandler,
                       public FollowingPage {
public:
    ExceptionsPage(IWindow* parent, IWindow* owner, const ExceptionsPageMember<Job>& member);
    ~ExceptionsPage() override;

    // The page's refresh: shows the current job (the last job when the list's
    // end entry is current) with its exceptions, then takes the focus.
    IWindow& setFocus() override;
    virtual IRectangle dialogRect(const IRectangle& dialogUnits);
    // Keeps the shown job and exception and the sysop's edits; the rest
    // shows what they store, the exception list's lines included.
    void followConfiguration() override;

    // The exception list's line for `exception`: its set parts, empty when
    // every field holds its default.
    static IString lineFor(const JobException& exception);

protected:
    bool command(ICommandEvent& event) override;
    bool selected(IControlEvent& event) override;
    bool edit(IControlEvent& event) override;

private:
    void refresh();
    void fillExceptions(const Job& job);
    // Each exception's line shows what it stores.
    void showExceptionLines(const Job& job);
    // CurrentException into the controls; nothing is edited afterwards.
    void loadEntry();
    // What the sysop has not edited, from `exception`.
    void showFields(const JobException& exception);
    // What the sysop has edited, into CurrentException.
    void saveEntry();
    void setTexts();
    // The exception of `job` that the selected line stands for; null when the
    // lines no longer stand for the job's exceptions or show other values.
    JobException* selectedException(Job& job) const;
    // Makes the job and the exception of the selected lines current; false,
    // after a refresh, when the lines no longer stand for them.
    bool findSelection();
    // Refuses a Sysop box just checked while a field holds anything but "*";
    // true when the click stands.
    bool checkSysopBox(ICheckBox& box, const char* boxText);
    void insertException(JobException* exception);
    void deleteException();
    void saveException();

    const ExceptionsPageMember<Job> member;
    IStaticText exceptionListLabel;
    IStaticText jobSelectorLabel;
    JobSelector<Job> jobSelector;
    IComboBox exceptionList;
    IStaticText fromLabel;
    IStaticText nameLabel;
    IStaticText addressLabel;
    IStaticText toLabel;
    IStaticText subjectLabel;
    IEntryField fromNameEntry;
    IEntryField fromAddressEntry;
    IEntryField toNameEntry;
    IEntryField toAddressEntry;
    IEntryField subjectEntry;
    ICheckBox fromSysopBox;
    ICheckBox toSysopBox;
    IPushButton insertButton;
    IPushButton copyButton;
    IPushButton deleteButton;
    IPushButton saveButton;
    IPushButton helpButton;
    RecordLines exceptionLines;
    FieldEdits edits_;
    bool following_ = false;  // the exception list's line is selected again, not chosen
};

class MoveExceptionsPage : public ExceptionsPage<MoveJob> {
public:
    MoveExceptionsPage(IWindow* parent, IWindow* owner);
};

class ForwardExceptionsPage : public ExceptionsPage<ForwardJob> {
public:
    ForwardExceptionsPage(IWindow* parent, IWindow* owner);
};

class RejectExceptionsPage : public ExceptionsPage<RejectJob> {
public:
    RejectExceptionsPage(IWindow* parent, IWindow* owner);
};

class CopyExceptionsPage : public ExceptionsPage<CopyJob> {
public:
    CopyExceptionsPage(IWindow* parent, IWindow* owner);
};

class KillExceptionsPage : public ExceptionsPage<KillJob> {
public:
    KillExceptionsPage(IWindow* parent, IWindow* owner);
};
