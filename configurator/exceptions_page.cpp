/*
 * Builds one page per job type that lists a job's exceptions in a combo box and edits the selected
 * one through five entry fields and two Sysop check boxes. Before acting, the selection and
 * command handlers find the job and the exception again through findSelection, which checks that
 * the lines, tracked by exceptionLines, still stand for the job's records and still show their
 * values; otherwise the page refreshes and acts on nothing. Edits are kept per control in edits_:
 * loadEntry clears them, showFields leaves edited controls alone and saveEntry stores only edited
 * fields into CurrentException. After Insert, Copy, Delete or Save, configurationChanged lets
 * other windows follow through followConfiguration.
 */
#include "exceptions_page.h"

#include <cassert>

#include "dialog_units.h"
#include "list_positions.h"
#include "message_box.h"
#include "resource_text.h"

namespace {

// Control ids of the page's children; the handlers dispatch on them, so each must be unique within
// the page.
enum : unsigned long {
    EXCEPTION_LIST_LABEL = 116,
    JOB_SELECTOR_LABEL = 102,
    JOB_SELECTOR = 101,
    EXCEPTION_LIST = 115,
    FROM_LABEL = 104,
    NAME_LABEL = 107,
    ADDRESS_LABEL = 109,
    TO_LABEL = 110,
    SUBJECT_LABEL = 113,
    FROM_NAME_ENTRY = 105,
    FROM_ADDRESS_ENTRY = 108,
    TO_NAME_ENTRY = 111,
    TO_ADDRESS_ENTRY = 112,
    SUBJECT_ENTRY = 114,
    FROM_SYSOP_BOX = 103,
    TO_SYSOP_BOX = 106,
    INSERT_BUTTON = 118,
    COPY_BUTTON = 122,
    DELETE_BUTTON = 119,
    SAVE_BUTTON = 120,
    HELP_BUTTON = 121,
};

constexpr IStyle LABEL_STYLE = IStaticText::defaultStyle();
constexpr IStyle LIST_STYLE = IComboBox::defaultStyle() | WS_TABSTOP;
constexpr IStyle ENTRY_STYLE = IEntryField::defaultStyle() | WS_TABSTOP;
// WS_GROUP starts a control group at the From Sysop box, and the To Sysop box, which lacks it,
// joins that group.
constexpr IStyle FIRST_BOX_STYLE = ICheckBox::defaultStyle() | WS_GROUP | WS_TABSTOP;
constexpr IStyle BOX_STYLE = ICheckBox::defaultStyle() | WS_TABSTOP;
constexpr IStyle BUTTON_STYLE = IPushButton::defaultStyle() | WS_TABSTOP;
// BS_DEFAULT makes Save the default push button, so Enter in a field triggers it.
constexpr IStyle SAVE_STYLE = BUTTON_STYLE | BS_DEFAULT;
constexpr IStyle HELP_STYLE = BUTTON_STYLE | BS_HELP;

// Text of the list's last line, which stands for the job's exception end entry rather than a
// stored exception.
const char* const NEW_ENTRY = " > NEW ENTRY <";
// Default of the name and subject fields; lineFor leaves out parts still equal to it, and
// checkSysopBox demands it in every field.
const char* const ANY = "*";

}  // namespace

// Each control is placed in dialog units converted to pixels; the job selector is filled from the
// member's job list and the flag indexed by this page's type.
template <class Job>
ExceptionsPage<Job>::ExceptionsPage(IWindow* parent, IWindow* owner, const ExceptionsPageMember<Job>& member)
    : ICanvas(member.windowId, parent, owner),
      member(member),
      exceptionListLabel(EXCEPTION_LIST_LABEL, this, this, dialogRect(IRectangle(32, 113, 95, 121)), LABEL_STYLE),
      jobSelectorLabel(JOB_SELECTOR_LABEL, this, this, dialogRect(IRectangle(32, 139, 144, 147)), LABEL_STYLE),
      jobSelector(JOB_SELECTOR, this, this, dialogRect(IRectangle(32, 1, 241, 136)), LIST_STYLE, *member.jobList,
                  ExceptionsSelectorFilled[member.type]),
      exceptionList(EXCEPTION_LIST, this, this, dialogRect(IRectangle(32, 4, 241, 111)), LIST_STYLE),
      fromLabel(FROM_LABEL, this, this, dialogRect(IRectangle(8, 77, 30, 85)), LABEL_STYLE),
      nameLabel(NAME_LABEL, this, this, dialogRect(IRectangle(32, 88, 55, 96)), LABEL_STYLE),
      addressLabel(ADDRESS_LABEL, this, this, dialogRect(IRectangle(154, 87, 188, 95)), LABEL_STYLE),
      toLabel(TO_LABEL, this, this, dialogRect(IRectangle(18, 64, 30, 72)), LABEL_STYLE),
      subjectLabel(SUBJECT_LABEL, this, this, dialogRect(IRectangle(12, 51, 30, 59)), LABEL_STYLE),
      fromNameEntry(FROM_NAME_ENTRY, this, this, dialogRect(IRectangle(34, 77, 149, 85)), ENTRY_STYLE),
      fromAddressEntry(FROM_ADDRESS_ENTRY, this, this, dialogRect(IRectangle(156, 77, 239, 85)), ENTRY_STYLE),
      toNameEntry(TO_NAME_ENTRY, this, this, dialogRect(IRectangle(34, 64, 149, 72)), ENTRY_STYLE),
      toAddressEntry(TO_ADDRESS_ENTRY, this, this, dialogRect(IRectangle(156, 64, 239, 72)), ENTRY_STYLE),
      subjectEntry(SUBJECT_ENTRY, this, this, dialogRect(IRectangle(34, 51, 239, 59)), ENTRY_STYLE),
      fromSysopBox(FROM_SYSOP_BOX, this, this, dialogRect(IRectangle(75, 32, 138, 42)), FIRST_BOX_STYLE),
      toSysopBox(TO_SYSOP_BOX, this, this, dialogRect(IRectangle(143, 32, 196, 42)), BOX_STYLE),
      insertButton(INSERT_BUTTON, this, this, dialogRect(IRectangle(6, 4, 46, 18)), BUTTON_STYLE),
      copyButton(COPY_BUTTON, this, this, dialogRect(IRectangle(49, 4, 89, 18)), BUTTON_STYLE),
      deleteButton(DELETE_BUTTON, this, this, dialogRect(IRectangle(92, 4, 132, 18)), BUTTON_STYLE),
      saveButton(SAVE_BUTTON, this, this, dialogRect(IRectangle(135, 4, 175, 18)), SAVE_STYLE),
      helpButton(HELP_BUTTON, this, this, dialogRect(IRectangle(178, 4, 218, 18)), HELP_STYLE) {
    // The page handles the commands, selections and edits that its own child controls raise.
    ICommandHandler::handleEventsFor(this);
    ISelectHandler::handleEventsFor(this);
    IEditHandler::handleEventsFor(this);
    sizeTo(dialogRect(IRectangle(0, 0, 256, 147)).size());
    setTexts();
}

template <class Job>
ExceptionsPage<Job>::~ExceptionsPage() = default;

template <class Job>
IRectangle ExceptionsPage<Job>::dialogRect(const IRectangle& dialogUnits) {
    return convertDialogRect(dialogUnits);
}

template <class Job>
void ExceptionsPage<Job>::setTexts() {
    exceptionListLabel.setText(resourceText(10035));
    jobSelectorLabel.setText(resourceText(10036));
    fromLabel.setText(resourceText(10027));
    nameLabel.setText(resourceText(10028));
    addressLabel.setText(resourceText(10029));
    toLabel.setText(resourceText(10030));
    subjectLabel.setText(resourceText(10031));
    fromSysopBox.setText(resourceText(10037));
    toSysopBox.setText(resourceText(10038));
    insertButton.setText(resourceText(10034));
    copyButton.setText(resourceText(10004));
    deleteButton.setText(resourceText(10023));
    saveButton.setText(resourceText(10022));
    helpButton.setText(resourceText(10008));
}

// Builds the line from the parts that differ from their defaults; for an exception with subject
// "Hi", fromSysop 1 and all else default, the line is "FROM >SYSOP< | SUBJ.: Hi".
template <class Job>
IString ExceptionsPage<Job>::lineFor(const JobException& exception) {
    IString line;
    // Either a non-default name or a zone other than -1 brings in the whole From part, so the
    // default half is written as well.
    if (exception.fromName != ANY || exception.fromAddress.zone != -1)
        line += "FROM: " + exception.fromName + ", " + addressText(exception.fromAddress) + " | ";
    if (exception.fromSysop != 0) line += "FROM >SYSOP< | ";
    if (exception.toName != ANY || exception.toAddress.zone != -1)
        line += "TO: " + exception.toName + ", " + addressText(exception.toAddress) + " | ";
    if (exception.toSysop != 0) line += "TO >SYSOP< | ";
    // The subject comes last without a separator, so a line without a subject part ends in " | ".
    if (exception.subject != ANY) line += "SUBJ.: " + exception.subject;
    return line;
}

template <class Job>
IWindow& ExceptionsPage<Job>::setFocus() {
    // Refreshing before taking the focus makes a page turn show the configuration as it is now.
    refresh();
    return ICanvas::setFocus();
}

template <class Job>
void ExceptionsPage<Job>::refresh() {
    // When the job selector's refresh returns false, the whole page is disabled so no button can
    // act on a job that is not there.
    if (jobSelector.refresh())
        enable();
    else
        disable();
}

template <class Job>
void ExceptionsPage<Job>::followConfiguration() {
    // The identity of the selected exception is read before the list is rebuilt, since rebuilding
    // changes the lines; 0 means none, and then no exception is looked up.
    const std::uint64_t shown = exceptionLines.identityOn(exceptionList.selection());
    Job* job = jobSelector.keepShownJob();
    if (!job) {
        refresh();  // the job is gone, or the list had none
        return;
    }
    // Found by identity, not position, so the exception is found again even when records were
    // inserted or deleted before it.
    JobException* exception = shown == 0 ? nullptr : recordWithIdentity(job->exceptionFirst, job->exceptionEnd, shown);
    // Stale lines are rebuilt from scratch; otherwise only texts that changed are replaced,
    // keeping the list's items.
    if (!exceptionLines.standFor(job->exceptionFirst, job->exceptionEnd, true))
        fillExceptions(*job);
    else
        showExceptionLines(*job);
    if (!exception) {
        exceptionList.select(0);  // the exception is gone: the first is shown afresh
        return;
    }
    // following_ makes selected() ignore the event this select raises, so selecting the line again
    // neither reloads the fields nor clears the sysop's edits.
    following_ = true;
    exceptionList.select(positionOf(job->exceptionFirst, job->exceptionEnd, exception));
    following_ = false;
    // showFields skips edited controls, so the sysop's unsaved input survives another window's
    // Save.
    showFields(*exception);
    // The end entry, the NEW ENTRY line, can be neither copied nor deleted.
    const bool isEndEntry = exception == job->exceptionEnd;
    copyButton.enable(!isEndEntry);
    deleteButton.enable(!isEndEntry);
}

template <class Job>
void ExceptionsPage<Job>::fillExceptions(const Job& job) {
    // Line n becomes the n-th exception from exceptionFirst up to but not including exceptionEnd,
    // followed by the NEW ENTRY line for exceptionEnd itself; keep records what the lines stand
    // for, which standFor checks later.
    exceptionList.removeAll();
    for (JobException* exception = job.exceptionFirst; exception != job.exceptionEnd; exception = exception->next)
        exceptionList.addAsLast(lineFor(*exception));
    exceptionList.addAsLast(NEW_ENTRY);
    exceptionLines.keep(job.exceptionFirst, job.exceptionEnd, true);
}

template <class Job>
void ExceptionsPage<Job>::showExceptionLines(const Job& job) {
    // Only lines whose text differs are rewritten; the count of lines and the NEW ENTRY line stay,
    // so callers first make sure with standFor that the lines match the records.
    long line = 0;
    for (const JobException* exception = job.exceptionFirst; exception != job.exceptionEnd;
         exception = exception->next, ++line) {
        const IString text = lineFor(*exception);
        if (exceptionList.itemText(line) != text) exceptionList.setItemText(line, text);
    }
}

template <class Job>
JobException* ExceptionsPage<Job>::selectedException(Job& job) const {
    // Stale lines give null, which makes callers refresh instead of acting.
    if (!exceptionLines.standFor(job.exceptionFirst, job.exceptionEnd, true)) return nullptr;
    assert(exceptionList.count() == exceptionLines.count());
    // Another window's Save changes what a line shows.
    long line = 0;
    // A line that no longer matches what its exception would show means another window changed it,
    // and the sysop would act on values other than those shown.
    for (JobException* exception = job.exceptionFirst; exception != job.exceptionEnd; exception = exception->next)
        if (exceptionList.itemText(line++) != lineFor(*exception)) return nullptr;
    const long selection = exceptionList.selection();
    return recordAt(job.exceptionFirst, job.exceptionEnd, selection < 0 ? 0 : selection);
}

template <class Job>
bool ExceptionsPage<Job>::findSelection() {
    // Both the job and the exception are resolved before any shared state changes; on failure the
    // current job and CurrentException are left as they were.
    Job* job = jobSelector.selectedJob();
    JobException* exception = job ? selectedException(*job) : nullptr;
    if (!exception) {
        refresh();
        return false;
    }
    // The current job is shared with the job's other pages, and CurrentException with every
    // exceptions page.
    member.jobList->current = job;
    CurrentException = exception;
    return true;
}

template <class Job>
void ExceptionsPage<Job>::loadEntry() {
    // Clearing first makes showFields overwrite every control.
    edits_.clear();
    showFields(*CurrentException);
}

template <class Job>
void ExceptionsPage<Job>::showFields(const JobException& exception) {
    const auto show = [this](IEntryField& entry, const IString& text) {
        if (!edits_.isEdited(entry.id())) entry.setText(text);
    };
    show(fromNameEntry, exception.fromName);
    show(toNameEntry, exception.toName);
    show(fromAddressEntry, addressText(exception.fromAddress));
    show(toAddressEntry, addressText(exception.toAddress));
    show(subjectEntry, exception.subject);
    if (!edits_.isEdited(FROM_SYSOP_BOX)) fromSysopBox.select(exception.fromSysop != 0);
    if (!edits_.isEdited(TO_SYSOP_BOX)) toSysopBox.select(exception.toSysop != 0);
}

// Only edited controls are written, so fields that another window stored since loading survive
// this Save; the Sysop boxes are stored as 1 or 0.
template <class Job>
void ExceptionsPage<Job>::saveEntry() {
    JobException& exception = *CurrentException;
    const auto edited = [this](const IWindow& control) { return edits_.isEdited(control.id()); };
    if (edited(fromNameEntry)) exception.fromName = fromNameEntry.text();
    if (edited(toNameEntry)) exception.toName = toNameEntry.text();
    if (edited(fromAddressEntry)) setAddress(exception.fromAddress, parseAddress(fromAddressEntry.text()));
    if (edited(toAddressEntry)) setAddress(exception.toAddress, parseAddress(toAddressEntry.text()));
    if (edited(subjectEntry)) exception.subject = subjectEntry.text();
    if (edited(fromSysopBox)) exception.fromSysop = fromSysopBox.isSelected() ? 1 : 0;
    if (edited(toSysopBox)) exception.toSysop = toSysopBox.isSelected() ? 1 : 0;
}

template <class Job>
bool ExceptionsPage<Job>::selected(IControlEvent& event) {
    switch (event.controlId()) {
    case JOB_SELECTOR:
        // While isReselecting is true, the event is swallowed and the list is not rebuilt.
        if (jobSelector.isReselecting()) return true;
        if (Job* job = jobSelector.selectedJob()) {
            member.jobList->current = job;
            fillExceptions(*job);
            exceptionList.select(0);
        } else {
            refresh();
        }
        return true;
    case EXCEPTION_LIST:
        // Set by followConfiguration while it selects the shown line again.
        if (following_) return true;
        if (findSelection()) {
            loadEntry();
            const bool isEndEntry = CurrentException == member.jobList->current->exceptionEnd;
            copyButton.enable(!isEndEntry);
            deleteButton.enable(!isEndEntry);
        }
        return true;
    case FROM_SYSOP_BOX:
        // A Sysop click counts as an edit only when checkSysopBox lets it stand; it undoes a
        // refused check itself.
        if (checkSysopBox(fromSysopBox, "From Sysop")) edits_.changed(FROM_SYSOP_BOX);
        return true;
    case TO_SYSOP_BOX:
        if (checkSysopBox(toSysopBox, "To Sysop")) edits_.changed(TO_SYSOP_BOX);
        return true;
    default: return false;
    }
}

template <class Job>
bool ExceptionsPage<Job>::checkSysopBox(ICheckBox& box, const char* boxText) {
    // Unchecking is always allowed; checking is refused while any of the five fields holds
    // anything but "*".
    if (!box.isSelected()) return true;
    for (const IEntryField* field : {&fromNameEntry, &toNameEntry, &fromAddressEntry, &toAddressEntry, &subjectEntry}) {
        if (field->text() != ANY) {
            IMessageBox(this).show(IString("No entries in the From-, To- or Subjectfield are allowed,") +
                                       " when you are selecting '" + boxText + "'!",
                                   IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::applicationModal |
                                       IMessageBox::moveable | IMessageBox::noHelp);
            box.deselect();
            return false;
        }
    }
    return true;
}

template <class Job>
bool ExceptionsPage<Job>::command(ICommandEvent& event) {
    const unsigned long id = event.commandId();
    // Only the four editing buttons go on; Help is reported handled and any other id is passed on.
    if (id != INSERT_BUTTON && id != COPY_BUTTON && id != DELETE_BUTTON && id != SAVE_BUTTON) return id == HELP_BUTTON;
    // A page without jobs edits nothing, not even the end entry's exceptions.
    if (!findSelection() || !jobSelector.showsJobs()) return true;
    // findSelection has just set the current job and CurrentException used below.
    const bool onEndEntry = CurrentException == member.jobList->current->exceptionEnd;
    switch (id) {
    // The new record is linked before CurrentException, so on the NEW ENTRY line it lands after
    // the last exception.
    case INSERT_BUTTON: insertException(newRecord<JobException>(true)); break;
    case COPY_BUTTON:
        if (!onEndEntry) {
            JobException* exception = newRecord<JobException>(false);
            // The copy takes the current record's fields and is inserted before the original.
            exception->assign(*CurrentException);
            insertException(exception);
        }
        break;
    case DELETE_BUTTON:
        if (!onEndEntry) deleteException();
        break;
    default: saveException(); break;
    }
    // Each handled button, even Copy or Delete ignored on the end entry, lets the other windows
    // follow.
    configurationChanged(this);
    return true;
}

template <class Job>
void ExceptionsPage<Job>::insertException(JobException* exception) {
    const long line = exceptionList.selection() < 0 ? 0 : exceptionList.selection();
    linkBefore(member.jobList->current->exceptionFirst, CurrentException, exception);
    fillExceptions(*member.jobList->current);
    exceptionList.select(line);
    fromNameEntry.setFocus();
}

template <class Job>
void ExceptionsPage<Job>::deleteException() {
    const long line = exceptionList.selection() < 0 ? 0 : exceptionList.selection();
    JobException* removed = CurrentException;
    unlinkRecord(member.jobList->current->exceptionFirst, removed);
    // CurrentException moves to the successor before the record is freed, so it never points at
    // freed memory.
    CurrentException = removed->next;
    freeRecord(removed);
    fillExceptions(*member.jobList->current);
    exceptionList.select(line);
    exceptionList.setFocus();
}

template <class Job>
void ExceptionsPage<Job>::saveException() {
    Job& job = *member.jobList->current;
    ConfigModified = 1;
    saveEntry();
    exceptionList.setText(lineFor(*CurrentException));
    // Saving the NEW ENTRY line makes the end entry a stored exception: the job gets a new end
    // entry, a new NEW ENTRY line is added and exceptionLines learns of it, so the lines still
    // stand for the records without a rebuild.
    if (CurrentException == job.exceptionEnd) {
        appendException(job, true);
        exceptionList.addAsLast(NEW_ENTRY);
        exceptionLines.append(job.exceptionEnd);
        copyButton.enable();
        deleteButton.enable();
    }
    // The fields now match what is stored, so no field remains edited.
    loadEntry();
    exceptionList.setFocus();
}

template <class Job>
bool ExceptionsPage<Job>::edit(IControlEvent& event) {
    switch (event.controlId()) {
    case FROM_NAME_ENTRY:
    case FROM_ADDRESS_ENTRY:
    case TO_NAME_ENTRY:
    case TO_ADDRESS_ENTRY:
    // Typing into an entry field marks it edited; edits in the two combo boxes are reported
    // handled but not recorded.
    case SUBJECT_ENTRY: edits_.changed(event.controlId()); return true;
    case JOB_SELECTOR:
    case EXCEPTION_LIST: return true;
    default: return false;
    }
}

// Explicit instantiations for the five job types, because the member definitions live in this file
// rather than the header.
template class ExceptionsPage<MoveJob>;
template class ExceptionsPage<ForwardJob>;
template class ExceptionsPage<RejectJob>;
template class ExceptionsPage<CopyJob>;
template class ExceptionsPage<KillJob>;

// Each page gets its window id, its job list and its page type, which picks the job selector's
// flag.
MoveExceptionsPage::MoveExceptionsPage(IWindow* parent, IWindow* owner)
    : ExceptionsPage(parent, owner, {1004, &MoveJobList, MOVE_PAGES}) {}

ForwardExceptionsPage::ForwardExceptionsPage(IWindow* parent, IWindow* owner)
    : ExceptionsPage(parent, owner, {1007, &ForwardJobList, FORWARD_PAGES}) {}

RejectExceptionsPage::RejectExceptionsPage(IWindow* parent, IWindow* owner)
    : ExceptionsPage(parent, owner, {1010, &RejectJobList, REJECT_PAGES}) {}

CopyExceptionsPage::CopyExceptionsPage(IWindow* parent, IWindow* owner)
    : ExceptionsPage(parent, owner, {1012, &CopyJobList, COPY_PAGES}) {}

KillExceptionsPage::KillExceptionsPage(IWindow* parent, IWindow* owner)
    : ExceptionsPage(parent, owner, {1014, &KillJobList, KILL_PAGES}) {}
