// The five exceptions pages on real widgets, each test run on every page: the
// job selector and the exception list, the fields, the Sysop refusal, Insert,
// Copy, Delete and Save, and pages whose lines no longer stand for the lists.
#include "dialog_units.h"
#include "layout_fit.h"
#include "page_fixture.h"

namespace {

// Control ids of the exceptions page. The typed tests use the same ids on the page of every job
// type.
enum : unsigned long {
    EXCEPTION_LIST_LABEL = 116,
    JOB_SELECTOR_LABEL = 102,
    JOB_SELECTOR = 101,
    EXCEPTION_LIST = 115,
    FROM_NAME = 105,
    FROM_ADDRESS = 108,
    TO_NAME = 111,
    TO_ADDRESS = 112,
    SUBJECT = 114,
    FROM_SYSOP = 103,
    TO_SYSOP = 106,
    INSERT = 118,
    COPY = 122,
    DELETE = 119,
    SAVE = 120,
    HELP = 121,
};

// The last line of every exception list. It stands for the job's end record: Save on it turns that
// record into an exception, and Insert on it adds an empty exception before it.
const char* const NEW_ENTRY = " > NEW ENTRY <";
// The first part of the refusal text; the case's own ending, naming the checked box, is appended
// to it.
const char* const REFUSAL = "No entries in the From-, To- or Subjectfield are allowed,";

using Lines = std::vector<IString>;

// The fixture is instantiated once for each type in JobTypes. JobType<Job> supplies the page
// index, the page window's id and the page class.
template <class Job>
class ExceptionsPageTest : public PageTest {
protected:
    using Type = JobType<Job>;

    // Opens a configuration window on the exceptions page.
    void open() {
        // The frame is opened directly on the type's exceptions page, and the page window is then
        // looked up inside it.
        frame = openOnPage(Type::exceptionsPage);
        ASSERT_NE(frame, nullptr);
        page = pageOf(frame);
        ASSERT_NE(page, nullptr);
    }

    // Static, taking the frame as an argument, so that tests can find the page in a second frame
    // they open themselves.
    static ICanvas* pageOf(IFrameWindow* window) {
        return findWindowAs<typename Type::ExceptionsPageClass>(window, Type::exceptionsWindow);
    }

    // Turns away from the page and back.
    void revisit() {
        // Turning to page 0 and back makes the page fill itself again. Added jobs and reset fill
        // flags take effect only through such a turn.
        turnTo(frame, 0);
        turnTo(frame, Type::exceptionsPage);
    }

    // The accessors dereference the lookup unchecked, so they may only be used after open() has
    // found the page.
    IComboBox& jobSelector() { return *findWindowAs<IComboBox>(page, JOB_SELECTOR); }
    IComboBox& exceptionList() { return *findWindowAs<IComboBox>(page, EXCEPTION_LIST); }
    IEntryField& entry(unsigned long id) { return *findWindowAs<IEntryField>(page, id); }
    ICheckBox& box(unsigned long id) { return *findWindowAs<ICheckBox>(page, id); }
    bool enabled(unsigned long id) { return findWindow(page, id)->isEnabled(); }

    // The texts of the five fields: From name, From address, To name, To address, Subject.
    Lines fields() {
        // The order matches the five-element Lines the tests compare against: From name, From
        // address, To name, To address, Subject.
        return {entry(FROM_NAME).text(), entry(FROM_ADDRESS).text(), entry(TO_NAME).text(), entry(TO_ADDRESS).text(),
                entry(SUBJECT).text()};
    }

    // The job `position` of the type, with the exceptions named `fromNames`.
    Job& jobWithExceptions(const IString& comment, const Lines& fromNames) {
        // Exceptions are added in the order given, so exceptionsOf(job)[i] holds fromNames[i].
        Job& job = addJob<Job>(comment);
        for (const IString& name : fromNames) addException(job, name);
        return job;
    }

    // The From names of the exceptions of the type's only job, after the
    // configuration has been saved and loaded again.
    Lines savedFromNames() {
        // The configuration is saved and loaded first, so the names show what was stored rather
        // than the records in memory.
        saveAndLoad();
        Lines names;
        std::vector<Job*> jobs = jobsOf<Job>();
        // With anything but one job, a single line naming the count is returned, so the comparison
        // fails and shows it. Two jobs, for example, give {"jobs: 2"}.
        if (jobs.size() != 1) return {"jobs: " + IString::number(static_cast<long long>(jobs.size()))};
        for (JobException* exception : exceptionsOf(*jobs[0])) names.push_back(exception->fromName);
        return names;
    }

    // Both are set by open() and stay null until it is called.
    IFrameWindow* frame = nullptr;
    ICanvas* page = nullptr;
};

using JobTypes = testing::Types<MoveJob, ForwardJob, RejectJob, CopyJob, KillJob>;
// JobTypeName gives each instantiation of the suite its name.
TYPED_TEST_SUITE(ExceptionsPageTest, JobTypes, JobTypeName);

// The static lineFor of the MoveJob page serves as the line format for every exception here, with
// no job type involved.
IString line(const JobException& exception) { return ExceptionsPage<MoveJob>::lineFor(exception); }

}  // namespace

TEST(ExceptionLine, ShowsTheSetPartsInOrder) {
    // Each case starts from setDefaults, where every part is unset, and changes only what its
    // lambda sets.
    auto exceptionWith = [](auto change) {
        JobException exception;
        exception.setDefaults();
        change(exception);
        return exception;
    };
    // In the expected lines each part ends with " | " except the subject, which closes the line.
    // Names are paired with addresses and Sysop flags get their own part. The empty string counts
    // as a set name, and so does "**". An address is printed with a point, so "2:240/5" becomes
    // "2:240/5.0", while "2:*" stays as written.
    struct Case {
        const char* what;
        JobException exception;
        IString line;
    } cases[] = {
        {"defaults", exceptionWith([](JobException&) {}), ""},
        {"From name", exceptionWith([](JobException& e) { e.fromName = "Joe Sysop"; }), "FROM: Joe Sysop, * | "},
        {"From address", exceptionWith([](JobException& e) { e.fromAddress = parseAddress("2:240/5"); }),
         "FROM: *, 2:240/5.0 | "},
        {"only the zone decides", exceptionWith([](JobException& e) {
             // Net and node are set but the zone is -1, and the line stays empty: only the zone
             // decides whether an address counts as set.
             e.fromAddress = {-1, 240, 5, 0};
         }),
         ""},
        {"From Sysop", exceptionWith([](JobException& e) { e.fromSysop = 1; }), "FROM >SYSOP< | "},
        {"To name", exceptionWith([](JobException& e) { e.toName = "All"; }), "TO: All, * | "},
        {"To Sysop", exceptionWith([](JobException& e) { e.toSysop = 1; }), "TO >SYSOP< | "},
        {"Subject", exceptionWith([](JobException& e) { e.subject = "Re: test"; }), "SUBJ.: Re: test"},
        {"an empty name is set", exceptionWith([](JobException& e) { e.toName = ""; }), "TO: , * | "},
        {"two asterisks are a name", exceptionWith([](JobException& e) { e.subject = "**"; }), "SUBJ.: **"},
        {"every part", exceptionWith([](JobException& e) {
             // Setting every part shows their fixed order in the line: From, From Sysop, To, To
             // Sysop, Subject.
             e.fromName = "A";
             e.fromAddress = parseAddress("1:2/3.4");
             e.toName = "B";
             e.toAddress = parseAddress("2:*");
             e.subject = "S";
             e.fromSysop = e.toSysop = 1;
         }),
         "FROM: A, 1:2/3.4 | FROM >SYSOP< | TO: B, 2:* | TO >SYSOP< | SUBJ.: S"},
    };
    // c.what names the case that failed.
    for (const Case& c : cases) EXPECT_EQ(line(c.exception), c.line) << c.what;
}

TYPED_TEST(ExceptionsPageTest, ShowsItsControlsAtTheirPlaces) {
    TypeParam& job = this->jobWithExceptions("Netmail from the uplink to the sysop", {"Uplink Robot", "*"});
    JobException& second = *exceptionsOf(job)[1];
    second.toAddress = parseAddress("2:240/5.1");
    second.subject = "Re: test";
    second.toSysop = 1;
    this->open();
    this->exceptionList().select(1);
    // The screenshot file is named after the job type, so each instantiation writes its own.
    expectFitAndSaveScreenshot(this->frame->widget(), std::string(JobType<TypeParam>::name) + "_exceptions_page.png");
    struct Case {
        unsigned long id;
        IString text;
        IRectangle dialogUnits;
    } cases[] = {
        {EXCEPTION_LIST_LABEL, "Exception-List", IRectangle(32, 113, 95, 121)},
        {JOB_SELECTOR_LABEL, "Exception from (Comment)", IRectangle(32, 139, 144, 147)},
        {104, "From", IRectangle(8, 77, 30, 85)},
        {107, "Name", IRectangle(32, 88, 55, 96)},
        {109, "Address", IRectangle(154, 87, 188, 95)},
        {110, "To", IRectangle(18, 64, 30, 72)},
        {113, "Subj", IRectangle(12, 51, 30, 59)},
        {FROM_SYSOP, "From Sysop", IRectangle(75, 32, 138, 42)},
        {TO_SYSOP, "To Sysop", IRectangle(143, 32, 196, 42)},
        {INSERT, "~Insert", IRectangle(6, 4, 46, 18)},
        {COPY, "~Copy", IRectangle(49, 4, 89, 18)},
        {DELETE, "~Delete", IRectangle(92, 4, 132, 18)},
        {SAVE, "~Save", IRectangle(135, 4, 175, 18)},
        {HELP, "Help", IRectangle(178, 4, 218, 18)},
    };
    for (const Case& c : cases) {
        auto* control = findWindowAs<ITextControl>(this->page, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->text(), c.text) << c.id;
        EXPECT_TRUE(control->rect() == convertDialogRect(c.dialogUnits)) << c.id;
    }
    // The entry fields and combo boxes are only checked to exist, since their texts depend on the
    // selected exception.
    for (unsigned long id : {FROM_NAME, FROM_ADDRESS, TO_NAME, TO_ADDRESS, SUBJECT, JOB_SELECTOR, EXCEPTION_LIST})
        ASSERT_NE(findWindow(this->page, id), nullptr) << id;
    // Save is the default button, so Enter in a field presses it; Help is marked as the help
    // button.
    EXPECT_TRUE(findWindowAs<IPushButton>(this->page, SAVE)->isDefault());
    EXPECT_TRUE(findWindowAs<IPushButton>(this->page, HELP)->isHelpButton());
}

TYPED_TEST(ExceptionsPageTest, ATypeWithoutJobsShowsNoEntryOnADisabledPage) {
    this->open();
    // On each of three visits the page shows the "! NO ENTRY !" line and only the new entry, and
    // stays disabled.
    for (int visit = 0; visit < 3; ++visit) {
        EXPECT_EQ(linesOf(this->jobSelector()), Lines{"! NO ENTRY !"});
        EXPECT_EQ(linesOf(this->exceptionList()), Lines{NEW_ENTRY});
        EXPECT_FALSE(this->page->isEnabled());
        this->revisit();
    }
    // Three visits with no job leave the selector fill flag of this page type at 0.
    EXPECT_EQ(ExceptionsSelectorFilled[JobType<TypeParam>::pageType], 0);

    // The first job enables the page at the next visit.
    addJob<TypeParam>("First job");
    // Adding the job alone does not change the shown page; only the next visit fills the selector
    // and enables the page.
    this->revisit();
    EXPECT_EQ(linesOf(this->jobSelector()), Lines{"First job"});
    EXPECT_TRUE(this->page->isEnabled());
}

TYPED_TEST(ExceptionsPageTest, AJobWithoutExceptionsShowsTheNewEntryWithItsDefaults) {
    addJob<TypeParam>("Plain");
    this->open();
    EXPECT_EQ(linesOf(this->jobSelector()), Lines{"Plain"});
    EXPECT_EQ(linesOf(this->exceptionList()), Lines{NEW_ENTRY});
    EXPECT_EQ(this->exceptionList().selection(), 0);
    EXPECT_EQ(this->fields(), (Lines{"*", "*", "*", "*", "*"}));
    EXPECT_FALSE(this->box(FROM_SYSOP).isSelected());
    EXPECT_FALSE(this->box(TO_SYSOP).isSelected());
    // Copy and Delete are disabled on the new entry, while Insert stays available.
    EXPECT_FALSE(this->enabled(COPY));
    EXPECT_FALSE(this->enabled(DELETE));
    EXPECT_TRUE(this->enabled(INSERT));
    // CurrentException points at the job's end record, the one behind the new entry's line.
    EXPECT_TRUE(CurrentException == jobsOf<TypeParam>()[0]->exceptionEnd);
}

TYPED_TEST(ExceptionsPageTest, ChoosingJobsAndExceptionsShowsTheirValues) {
    this->jobWithExceptions("No exceptions", {});
    TypeParam& job = this->jobWithExceptions("Two exceptions", {"Joe", "*"});
    JobException& second = *exceptionsOf(job)[1];
    second.toAddress = parseAddress("2:240/5.1");
    second.subject = "ping";
    second.toSysop = 1;
    // The list's current job is moved to the first job, so the page opens on the job without
    // exceptions.
    JobType<TypeParam>::list().current = JobType<TypeParam>::list().first;
    this->open();
    EXPECT_EQ(linesOf(this->exceptionList()), Lines{NEW_ENTRY});

    // Choosing a job in the selector also makes it the list's current job.
    this->jobSelector().select(1);
    EXPECT_TRUE(JobType<TypeParam>::list().current == &job);
    // The second exception's line has no From part because its From name and address are defaults.
    EXPECT_EQ(linesOf(this->exceptionList()),
              (Lines{"FROM: Joe, * | ", "TO: *, 2:240/5.1 | TO >SYSOP< | SUBJ.: ping", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 0);
    EXPECT_EQ(this->fields(), (Lines{"Joe", "*", "*", "*", "*"}));
    EXPECT_TRUE(this->enabled(COPY));
    EXPECT_TRUE(this->enabled(DELETE));

    this->exceptionList().select(1);
    // Selecting a line makes its record the CurrentException and loads its fields and Sysop boxes.
    EXPECT_TRUE(CurrentException == &second);
    EXPECT_EQ(this->fields(), (Lines{"*", "*", "*", "2:240/5.1", "ping"}));
    EXPECT_TRUE(this->box(TO_SYSOP).isSelected());
    EXPECT_FALSE(this->box(FROM_SYSOP).isSelected());

    // Typed values are dropped when another line is chosen.
    typeInto(&this->entry(SUBJECT), " typed");
    // Choosing another line and coming back reloads the fields from the record. The text typed
    // into the subject never reaches second.subject, and ConfigModified stays 0.
    this->exceptionList().select(0);
    this->exceptionList().select(1);
    EXPECT_EQ(this->entry(SUBJECT).text(), "ping");
    EXPECT_EQ(second.subject, "ping");
    EXPECT_EQ(ConfigModified, 0);
}

TYPED_TEST(ExceptionsPageTest, CheckingASysopBoxBesideOtherEntriesIsRefused) {
    struct Case {
        unsigned long box;
        // Field 0 means the field is left alone.
        unsigned long field;  // 0: every field holds "*"
        // Clearing a field by keyboard leaves it empty. An empty field is an entry, just like "x",
        // which typeInto appends to the "*" to give "*x".
        bool clear;           // empty the field instead of typing into it
        const char* refusal;  // null: accepted
    } cases[] = {
        {FROM_SYSOP, FROM_NAME, true, " when you are selecting 'From Sysop'!"},
        {FROM_SYSOP, SUBJECT, false, " when you are selecting 'From Sysop'!"},
        {TO_SYSOP, TO_ADDRESS, false, " when you are selecting 'To Sysop'!"},
        {TO_SYSOP, FROM_ADDRESS, true, " when you are selecting 'To Sysop'!"},
        {FROM_SYSOP, 0, false, nullptr},
        {TO_SYSOP, 0, false, nullptr},
    };
    // Every case works on the new entry of one job.
    addJob<TypeParam>("Job");
    this->open();
    for (const Case& c : cases) {
        this->exceptionList().select(0);
        if (c.field != 0) {
            if (c.clear)
                clearByKeyboard(&this->entry(c.field));
            else
                typeInto(&this->entry(c.field), "x");
        }
        // The fields are captured before the click to show that a refusal leaves them untouched.
        const Lines before = this->fields();
        ModalScript script;
        // When a refusal is expected, the script answers its message box with OK. finished() then
        // shows that the box was shown.
        if (c.refusal) script.answer(IMessageBox::ok);
        this->box(c.box).click();
        ASSERT_TRUE(script.finished()) << c.box << " " << c.field;
        if (!c.refusal) {
            EXPECT_TRUE(this->box(c.box).isSelected()) << c.box;
            continue;
        }
        ASSERT_EQ(script.seen().size(), 1u);
        const ModalScript::Seen& seen = script.seen()[0];
        EXPECT_EQ(seen.kind, ModalScript::Seen::messageBox);
        EXPECT_EQ(seen.text, IString(REFUSAL) + c.refusal);
        EXPECT_EQ(seen.icon, unsigned(IMessageBox::errorIcon));
        EXPECT_EQ(seen.buttons, unsigned(IMessageBox::okButton));
        EXPECT_EQ(seen.title, "Corvander/2 - Configuration");
        // A refused click is taken back: the box ends unchecked.
        EXPECT_FALSE(this->box(c.box).isSelected()) << c.box << " " << c.field;
        EXPECT_EQ(this->fields(), before);
    }

    // Unchecking is never refused, and Save checks nothing.
    this->exceptionList().select(0);
    // From Sysop is checked while every field still holds "*". Typing a To name and unchecking
    // afterwards are both accepted.
    this->box(FROM_SYSOP).click();
    typeInto(&this->entry(TO_NAME), "Other");
    this->box(FROM_SYSOP).click();
    EXPECT_FALSE(this->box(FROM_SYSOP).isSelected());
    {
        ModalScript script;
        script.answer(IMessageBox::ok);
        // Checking again is refused, because the To name now holds "*Other".
        this->box(FROM_SYSOP).click();  // refused now: To name holds a text
        EXPECT_TRUE(script.finished());
    }
    EXPECT_FALSE(this->box(FROM_SYSOP).isSelected());
    // Clearing the field and typing "*" restores the default, so both boxes can be checked. Save
    // then stores both flags without checking anything.
    clearByKeyboard(&this->entry(TO_NAME));
    typeInto(&this->entry(TO_NAME), "*");
    this->box(FROM_SYSOP).click();
    this->box(TO_SYSOP).click();
    this->press(this->page, SAVE);
    // The line shows both Sysop parts and ends in " | " because no subject is set.
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM >SYSOP< | TO >SYSOP< | ", NEW_ENTRY}));

    this->saveAndLoad();
    const std::vector<JobException*> saved = exceptionsOf(*jobsOf<TypeParam>()[0]);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->fromSysop, 1);
    EXPECT_EQ(saved[0]->toSysop, 1);
    EXPECT_EQ(saved[0]->toName, "*");
}

TYPED_TEST(ExceptionsPageTest, AnExceptionLoadedWithASysopFlagBesideOtherEntriesIsShownUnchanged) {
    TypeParam& job = addJob<TypeParam>("Job");
    // Name and flag are set on the record directly, so no refusal is involved. The page shows both
    // as loaded.
    addException(job, "Joe").fromSysop = 1;
    this->open();
    EXPECT_TRUE(this->box(FROM_SYSOP).isSelected());
    EXPECT_EQ(this->entry(FROM_NAME).text(), "Joe");
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: Joe, * | FROM >SYSOP< | ", NEW_ENTRY}));
}

TYPED_TEST(ExceptionsPageTest, SaveOnTheNewEntryAddsAnException) {
    addJob<TypeParam>("Job");
    this->open();
    // The field is cleared first, because typeInto appends and would otherwise give "*Joe".
    clearByKeyboard(&this->entry(FROM_NAME));
    typeInto(&this->entry(FROM_NAME), "Joe");
    this->press(this->page, SAVE);
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: Joe, * | ", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 0);
    EXPECT_EQ(this->exceptionList().text(), "FROM: Joe, * | ");
    EXPECT_TRUE(this->enabled(COPY));
    EXPECT_TRUE(this->enabled(DELETE));
    // Save on the new entry sets ConfigModified to 1. Insert, Copy and Delete leave it at 0.
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_TRUE(this->exceptionList().hasFocus());
    TypeParam& job = *jobsOf<TypeParam>()[0];
    // The record shown as the new entry became the job's first exception.
    EXPECT_TRUE(CurrentException == job.exceptionFirst);
    EXPECT_EQ(job.exceptionEnd->fromName, "*");  // the new end entry has its defaults

    // Save without a change on the new end entry stores an exception with the defaults.
    this->exceptionList().select(1);
    this->press(this->page, SAVE);
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: Joe, * | ", "", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 1);

    this->saveAndLoad();
    const std::vector<JobException*> saved = exceptionsOf(*jobsOf<TypeParam>()[0]);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]->fromName, "Joe");
    // A default address is stored with zone -1.
    EXPECT_EQ(saved[0]->fromAddress.zone, -1);
    EXPECT_EQ(line(*saved[1]), "");
    EXPECT_EQ(saved[1]->subject, "*");
}

TYPED_TEST(ExceptionsPageTest, SaveShowsAnAddressWithoutPointWithPointZero) {
    TypeParam& job = addJob<TypeParam>("Job");
    addException(job, "Joe");
    this->open();
    clearByKeyboard(&this->entry(FROM_ADDRESS));
    typeInto(&this->entry(FROM_ADDRESS), "2:240/5");
    clearByKeyboard(&this->entry(TO_ADDRESS));
    typeInto(&this->entry(TO_ADDRESS), "1:2");
    this->press(this->page, SAVE);
    // Save fills in the missing parts of each address: "2:240/5" gains ".0", and "1:2" gains
    // "/0.0". Both the fields and the line show the completed text.
    EXPECT_EQ(this->entry(FROM_ADDRESS).text(), "2:240/5.0");
    EXPECT_EQ(this->entry(TO_ADDRESS).text(), "1:2/0.0");
    EXPECT_EQ(this->exceptionList().itemText(0), "FROM: Joe, 2:240/5.0 | TO: *, 1:2/0.0 | ");
    // Save on a selected exception changes that record only; no line is added.
    EXPECT_EQ(linesOf(this->exceptionList()).size(), 2u);

    this->saveAndLoad();
    const JobException& saved = *exceptionsOf(*jobsOf<TypeParam>()[0])[0];
    EXPECT_EQ(addressText(saved.fromAddress), "2:240/5.0");
    EXPECT_EQ(addressText(saved.toAddress), "1:2/0.0");
}

TYPED_TEST(ExceptionsPageTest, InsertOnTheNewEntryAppendsAnEmptyException) {
    this->jobWithExceptions("Job", {"Joe"});
    this->open();
    this->exceptionList().select(1);
    // Insert on the new entry adds an empty exception before it and selects it. The fields show
    // the defaults and the focus moves to the From name.
    this->press(this->page, INSERT);
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: Joe, * | ", "", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 1);
    EXPECT_EQ(this->fields(), (Lines{"*", "*", "*", "*", "*"}));
    EXPECT_TRUE(this->entry(FROM_NAME).hasFocus());
    EXPECT_TRUE(this->enabled(COPY));
    EXPECT_TRUE(this->enabled(DELETE));
    // The list changed, yet ConfigModified stays 0. savedFromNames saves anyway, so the inserted
    // record is still stored.
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(this->savedFromNames(), (Lines{"Joe", "*"}));
}

TYPED_TEST(ExceptionsPageTest, InsertOnTheFirstExceptionMakesANewFirst) {
    this->jobWithExceptions("Job", {"A", "B"});
    this->open();
    this->press(this->page, INSERT);
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"", "FROM: A, * | ", "FROM: B, * | ", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 0);
    EXPECT_TRUE(CurrentException == jobsOf<TypeParam>()[0]->exceptionFirst);
    EXPECT_EQ(this->savedFromNames(), (Lines{"*", "A", "B"}));
}

TYPED_TEST(ExceptionsPageTest, CopyPutsTheCopyOnTheLineOfItsOriginal) {
    TypeParam& job = this->jobWithExceptions("Job", {"A", "B", "C"});
    exceptionsOf(job)[1]->toSysop = 1;
    this->open();
    this->exceptionList().select(1);
    typeInto(&this->entry(SUBJECT), "typed, not saved");
    this->press(this->page, COPY);
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: A, * | ", "FROM: B, * | TO >SYSOP< | ",
                                                     "FROM: B, * | TO >SYSOP< | ", "FROM: C, * | ", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 1);
    EXPECT_TRUE(CurrentException == exceptionsOf(job)[1]);
    EXPECT_TRUE(CurrentException != exceptionsOf(job)[2]);
    // The fields are reloaded after Copy, so the typed subject is gone.
    EXPECT_EQ(this->entry(SUBJECT).text(), "*");
    EXPECT_TRUE(this->entry(FROM_NAME).hasFocus());
    EXPECT_EQ(ConfigModified, 0);

    this->saveAndLoad();
    const std::vector<JobException*> saved = exceptionsOf(*jobsOf<TypeParam>()[0]);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[1]->fromName, "B");
    EXPECT_EQ(saved[1]->toSysop, 1);
    EXPECT_EQ(saved[2]->toSysop, 1);
}

TYPED_TEST(ExceptionsPageTest, DeleteOfTheOnlyExceptionLeavesTheNewEntry) {
    this->jobWithExceptions("Job", {"Only"});
    this->open();
    // Deleting the only exception leaves just the new entry, selected, with Copy and Delete
    // disabled and the focus on the list.
    this->press(this->page, DELETE);
    EXPECT_EQ(linesOf(this->exceptionList()), Lines{NEW_ENTRY});
    EXPECT_EQ(this->exceptionList().selection(), 0);
    EXPECT_FALSE(this->enabled(COPY));
    EXPECT_FALSE(this->enabled(DELETE));
    EXPECT_TRUE(this->exceptionList().hasFocus());
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(this->savedFromNames(), Lines{});
}

TYPED_TEST(ExceptionsPageTest, DeleteOfTheFirstOfTwoMakesTheSecondFirst) {
    this->jobWithExceptions("Job", {"A", "B"});
    this->open();
    this->press(this->page, DELETE);
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: B, * | ", NEW_ENTRY}));
    EXPECT_EQ(this->entry(FROM_NAME).text(), "B");
    EXPECT_TRUE(this->enabled(DELETE));
    EXPECT_EQ(this->savedFromNames(), Lines{"B"});
}

TYPED_TEST(ExceptionsPageTest, CopyAndDeleteDoNothingOnTheNewEntry) {
    this->jobWithExceptions("Job", {"A"});
    this->open();
    this->exceptionList().select(1);
    // The commands are raised directly because the buttons are disabled on the new entry. They are
    // consumed but leave the list unchanged.
    for (unsigned long id : {COPY, DELETE}) {
        ICommandEvent command(IEvent::command, this->page, id);
        EXPECT_TRUE(this->page->raiseEvent(command));
    }
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: A, * | ", NEW_ENTRY}));
    EXPECT_EQ(this->savedFromNames(), Lines{"A"});
}

TYPED_TEST(ExceptionsPageTest, TurningToThePageWhileTheNewJobIsShownChoosesTheLastJob) {
    this->jobWithExceptions("First", {"A"});
    TypeParam& last = this->jobWithExceptions("Last", {"L"});
    // The list's current pointer is set to its end record.
    JobType<TypeParam>::list().current = JobType<TypeParam>::list().end;  // the job page on "> NEW ENTRY <"
    this->open();
    // The page chooses the last job instead of the end record and makes it the list's current job
    // again.
    EXPECT_EQ(this->jobSelector().selection(), 1);
    EXPECT_TRUE(JobType<TypeParam>::list().current == &last);
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: L, * | ", NEW_ENTRY}));
    EXPECT_TRUE(CurrentException == last.exceptionFirst);
}

// ---- Lines that no longer stand for the lists --------------------------------

// The configuration replaced under a shown page (as loading does before any
// window is told): every command finds no job behind its lines, refreshes the
// page and changes nothing. Under AddressSanitizer a use of a freed record fails.
TYPED_TEST(ExceptionsPageTest, CommandsAfterTheConfigurationWasReplacedOnlyRefresh) {
    // Each command gets a fresh configuration and window. The page keeps showing lines of records
    // that clearConfiguration has freed.
    for (unsigned long id : {INSERT, COPY, DELETE, SAVE}) {
        clearConfiguration();
        this->jobWithExceptions("Old", {"A", "B"});
        this->open();
        this->exceptionList().select(1);

        clearConfiguration();
        // The fill flags are reset as loading would, so the page's refresh fills from the new
        // lists.
        clearPageFillFlags();
        TypeParam& replacement = this->jobWithExceptions("New", {"X"});
        // ConfigModified is reset after the replacement is built, so any change made by the
        // command shows.
        ConfigModified = 0;
        this->press(this->page, id);
        EXPECT_EQ(ConfigModified, 0) << id;
        EXPECT_EQ(linesOf(this->jobSelector()), Lines{"New"}) << id;
        EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: X, * | ", NEW_ENTRY})) << id;
        EXPECT_TRUE(CurrentException == replacement.exceptionFirst) << id;
        EXPECT_EQ(this->savedFromNames(), Lines{"X"}) << id;
        // The window is closed and its events processed, so the next command starts on a window
        // opened afresh.
        this->frame->close();
        processEvents();
    }
}

TYPED_TEST(ExceptionsPageTest, NewWhileThePageIsShownLeavesADisabledPageThatChangesNothing) {
    this->jobWithExceptions("Old", {"A"});
    this->open();
    // The command sent here empties the job list while the page is shown, as the selector's "! NO
    // ENTRY !" line and the disabled page show.
    this->sendCommand(5001);
    EXPECT_EQ(linesOf(this->jobSelector()), Lines{"! NO ENTRY !"});
    EXPECT_FALSE(this->page->isEnabled());
    // The commands are raised directly because the page is disabled.
    for (unsigned long id : {INSERT, COPY, DELETE, SAVE}) {
        ICommandEvent command(IEvent::command, this->page, id);
        EXPECT_TRUE(this->page->raiseEvent(command)) << id;
    }
    EXPECT_EQ(ConfigModified, 0);
    const TypeParam& end = *JobType<TypeParam>::list().end;
    // The end job still has no exception: its first record is still its end record.
    EXPECT_TRUE(end.exceptionFirst == end.exceptionEnd);
    EXPECT_EQ(linesOf(this->exceptionList()), Lines{NEW_ENTRY});
}

// Two configuration windows on the same job: what one window's page changes,
// the other's follows, keeping the exception it shows and what was typed there.
TYPED_TEST(ExceptionsPageTest, AnotherWindowsChangesAreFollowedAndCommandsActOnTheShownException) {
    this->jobWithExceptions("Job", {"A", "B"});
    this->open();
    IFrameWindow* otherFrame = this->openOnPage(JobType<TypeParam>::exceptionsPage);
    ASSERT_NE(otherFrame, nullptr);
    ICanvas* other = this->pageOf(otherFrame);
    ASSERT_NE(other, nullptr);
    this->exceptionList().select(1);  // B in the first window

    this->press(other, DELETE);  // A, in the other window
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: B, * | ", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 0);
    EXPECT_EQ(this->entry(FROM_NAME).text(), "B");

    // Both windows type into the new entry; the other saves it first. This
    // window still shows that record, now an exception, with its own text.
    this->exceptionList().select(1);
    // Both windows type into the same new-entry record: this one makes the From name "*D", the
    // other "*C" in both From name and subject.
    typeInto(&this->entry(FROM_NAME), "D");
    findWindowAs<IComboBox>(other, EXCEPTION_LIST)->select(1);
    typeInto(findWindow(other, FROM_NAME), "C");
    typeInto(findWindow(other, SUBJECT), "C");
    this->press(other, SAVE);
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: B, * | ", "FROM: *C, * | SUBJ.: *C", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 1);
    EXPECT_EQ(this->fields(), (Lines{"*D", "*", "*", "*", "*C"}));
    // Delete becomes usable here because the shown record is now an exception.
    EXPECT_TRUE(this->enabled(DELETE));
    // This window's Save writes its own From name over the record, and the other window's line
    // follows.
    this->press(this->page, SAVE);
    EXPECT_EQ(linesOf(*findWindowAs<IComboBox>(other, EXCEPTION_LIST)),
              (Lines{"FROM: B, * | ", "FROM: *D, * | SUBJ.: *C", NEW_ENTRY}));

    this->exceptionList().select(0);
    // Deleting B here leaves only the shared record, stored with "*D".
    this->press(this->page, DELETE);
    EXPECT_EQ(linesOf(*findWindowAs<IComboBox>(other, EXCEPTION_LIST)), (Lines{"FROM: *D, * | SUBJ.: *C", NEW_ENTRY}));
    EXPECT_EQ(this->savedFromNames(), (Lines{"*D"}));
}

// What another window saves shows in this window's line and fields at once.
TYPED_TEST(ExceptionsPageTest, AnotherWindowsSaveOfAnExceptionShowsInItsLineAndFields) {
    this->jobWithExceptions("Job", {"A"});
    this->open();
    // The typed "*To" is not saved. It must survive the other window's save below.
    typeInto(&this->entry(TO_NAME), "To");
    IFrameWindow* otherFrame = this->openOnPage(JobType<TypeParam>::exceptionsPage);
    ASSERT_NE(otherFrame, nullptr);
    ICanvas* other = this->pageOf(otherFrame);
    typeInto(findWindow(other, SUBJECT), "x");
    // The other window saves the subject "*x" on the same exception. This window's line and
    // subject field change at once, and its typed To name stays.
    this->press(other, SAVE);

    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: A, * | SUBJ.: *x", NEW_ENTRY}));
    EXPECT_EQ(this->fields(), (Lines{"A", "*", "*To", "*", "*x"}));
    // This window's Save stores its typed To name together with the subject it took over from the
    // other window.
    this->press(this->page, SAVE);
    const JobException& saved = *exceptionsOf(*jobsOf<TypeParam>()[0])[0];
    EXPECT_EQ(saved.toName, "*To");
    EXPECT_EQ(saved.subject, "*x");
    // Deleting the exception afterwards leaves the job with none stored.
    this->press(this->page, DELETE);
    EXPECT_EQ(this->savedFromNames(), Lines{});
}

// The exception that this window shows is deleted elsewhere, with a text
// typed for it: the text goes with it, and another exception with the same
// line that takes its place is shown afresh and not changed.
TYPED_TEST(ExceptionsPageTest, AnExceptionDeletedElsewhereTakesWhatWasTypedForItAlong) {
    // Both exceptions hold only defaults, so both lines are empty and look the same.
    this->jobWithExceptions("Job", {"*", "*"});
    this->open();
    IFrameWindow* otherFrame = this->openOnPage(JobType<TypeParam>::exceptionsPage);
    ASSERT_NE(otherFrame, nullptr);
    ICanvas* other = this->pageOf(otherFrame);
    ASSERT_NE(other, nullptr);
    this->exceptionList().select(0);
    typeInto(&this->entry(FROM_NAME), "A");

    findWindowAs<IComboBox>(other, EXCEPTION_LIST)->select(0);
    this->press(other, DELETE);
    EXPECT_EQ(this->entry(FROM_NAME).text(), "*");
    this->press(other, INSERT);  // the same empty line again, for another exception
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"", "", NEW_ENTRY}));
    EXPECT_EQ(this->exceptionList().selection(), 1);

    // Save here stores the reloaded "*" and not the lost "*A", so both stored names stay "*".
    this->press(this->page, SAVE);
    EXPECT_EQ(this->entry(FROM_NAME).text(), "*");
    EXPECT_EQ(this->savedFromNames(), (Lines{"*", "*"}));
}

TYPED_TEST(ExceptionsPageTest, AJobDeletedElsewhereIsNeitherFollowedNorChanged) {
    TypeParam& first = this->jobWithExceptions("First", {"A"});
    this->jobWithExceptions("Second", {"B"});
    JobType<TypeParam>::list().current = &first;
    this->open();
    IFrameWindow* otherFrame = this->openOnPage(JobType<TypeParam>::exceptionsPage);
    ASSERT_NE(otherFrame, nullptr);

    // The job page of the other window deletes the first job.
    removeCurrent(JobType<TypeParam>::list());
    // The other window's revisit sets the fill flag again after the job was removed. This page
    // therefore cannot rely on the flag to notice the change.
    ExceptionsSelectorFilled[JobType<TypeParam>::pageType] = 0;
    this->turnTo(otherFrame, 0);
    this->turnTo(otherFrame, JobType<TypeParam>::exceptionsPage);  // sets the flag again

    // Delete finds the job it shows gone. The page refills, showing Second, and B is left in
    // place.
    this->press(this->page, DELETE);  // its lines still show First with A
    EXPECT_EQ(linesOf(this->jobSelector()), Lines{"Second"});
    EXPECT_EQ(linesOf(this->exceptionList()), (Lines{"FROM: B, * | ", NEW_ENTRY}));
    EXPECT_EQ(this->savedFromNames(), Lines{"B"});
}

TYPED_TEST(ExceptionsPageTest, APageThatNeverFilledItsSelectorFillsItAlthoughTheFlagIsSet) {
    this->jobWithExceptions("Job", {"A"});
    this->open();
    // This window turns away before the job is added. The other window's visit then sets the fill
    // flag again.
    this->turnTo(this->frame, 0);
    IFrameWindow* otherFrame = this->openOnPage(JobType<TypeParam>::exceptionsPage);
    ASSERT_NE(otherFrame, nullptr);
    this->jobWithExceptions("Added", {"B"});
    ExceptionsSelectorFilled[JobType<TypeParam>::pageType] = 0;
    this->turnTo(otherFrame, 0);
    this->turnTo(otherFrame, JobType<TypeParam>::exceptionsPage);

    // Although the flag is set, this page refills on its return and lists the added job.
    this->turnTo(this->frame, JobType<TypeParam>::exceptionsPage);
    EXPECT_EQ(linesOf(this->jobSelector()), (Lines{"Job", "Added"}));
}

TYPED_TEST(ExceptionsPageTest, CommandsActOnTheJobThePageShows) {
    TypeParam& shown = this->jobWithExceptions("Shown", {"A"});
    TypeParam& other = this->jobWithExceptions("Other", {"B"});
    JobType<TypeParam>::list().current = &shown;
    this->open();
    // The list's current job is changed behind the page's back.
    JobType<TypeParam>::list().current = &other;  // another window chose the other job
    // Delete acts on the job the page shows: Shown loses A and Other keeps B. The list's current
    // job is set back to Shown.
    this->press(this->page, DELETE);
    EXPECT_TRUE(shown.exceptionFirst == shown.exceptionEnd);
    EXPECT_EQ(exceptionsOf(other).size(), 1u);
    EXPECT_TRUE(JobType<TypeParam>::list().current == &shown);
    this->saveAndLoad();
    EXPECT_EQ(exceptionsOf(*jobsOf<TypeParam>()[0]).size(), 0u);
    EXPECT_EQ(exceptionsOf(*jobsOf<TypeParam>()[1]).size(), 1u);
}

TYPED_TEST(ExceptionsPageTest, ConsumesItsCommandsAndTheEditsOfItsFields) {
    addJob<TypeParam>("Job");
    this->open();
    ICommandEvent help(IEvent::command, this->page, HELP);
    // The help command is consumed. An id outside the page's commands, 4711 here, is not.
    EXPECT_TRUE(this->page->raiseEvent(help));
    ICommandEvent unknown(IEvent::command, this->page, 4711);
    EXPECT_FALSE(this->page->raiseEvent(unknown));
    // Edit events from the selector, the list and the five entry fields are all consumed.
    for (unsigned long id : {JOB_SELECTOR, EXCEPTION_LIST, FROM_NAME, FROM_ADDRESS, TO_NAME, TO_ADDRESS, SUBJECT}) {
        IControlEvent edit(IEvent::edit, findWindow(this->page, id), id);
        EXPECT_TRUE(this->page->raiseEvent(edit)) << id;
    }
    // An edit event carrying the From Sysop id is not consumed, and none of the events changed the
    // configuration.
    IControlEvent other(IEvent::edit, this->page, FROM_SYSOP);
    EXPECT_FALSE(this->page->raiseEvent(other));
    EXPECT_EQ(ConfigModified, 0);
}
