// The Forward and Reject text pages on real widgets: the job selector, the
// text and its position, Save, and pages whose lines no longer stand for the
// job list.
#include <QAccessible>
#include <QTest>

#include "dialog_units.h"
#include "layout_fit.h"
#include "multi_line_edit.h"
#include "page_fixture.h"
#include "ui_test_support.h"

namespace {

enum : unsigned long {
    HEADING = 101,
    JOB_SELECTOR = 1029,
    TEXT_LABEL = 104,
    ON_TOP = 1059,
    AT_END = 1069,
    TEXT = 1039,
    SAVE = 1079,
    HELP = 1099,
};

template <class Job>
class TextPageTest : public PageTest {
protected:
    using Type = JobType<Job>;

    // Opens a configuration window on the text page.
    void open() {
        frame = openOnPage(Type::textPage);
        ASSERT_NE(frame, nullptr);
        page = findWindowAs<typename Type::TextPageClass>(frame, Type::textWindow);
        ASSERT_NE(page, nullptr);
    }

    // Turns away from the page and back.
    void revisit() {
        turnTo(frame, 0);
        turnTo(frame, Type::textPage);
    }

    IComboBox& selector() { return *findWindowAs<IComboBox>(page, JOB_SELECTOR); }
    IMultiLineEdit& text() { return *findWindowAs<IMultiLineEdit>(page, TEXT); }
    IRadioButton& onTop() { return *findWindowAs<IRadioButton>(page, ON_TOP); }
    IRadioButton& atEnd() { return *findWindowAs<IRadioButton>(page, AT_END); }

    IFrameWindow* frame = nullptr;
    ICanvas* page = nullptr;
};

using TextJobTypes = testing::Types<ForwardJob, RejectJob>;
TYPED_TEST_SUITE(TextPageTest, TextJobTypes, JobTypeName);

}  // namespace

TYPED_TEST(TextPageTest, ShowsItsControlsAtTheirPlaces) {
    addJob<TypeParam>("First").appendText = "Hello";
    this->open();
    TypeParam& shown = addJob<TypeParam>("Mail for the sysop of 2:240/5");
    shown.appendText =
        "This message was sent on by the node's mail robot.\r"
        "Please write to the sysop if it has reached you in error; a line as long as this one "
        "scrolls to the side instead of wrapping.\rBye";
    shown.textOnTop = 1;
    JobType<TypeParam>::list().current = &shown;
    this->revisit();
    expectFitAndSaveScreenshot(this->frame->widget(), std::string(JobType<TypeParam>::name) + "_text_page.png");
    JobType<TypeParam>::list().current = JobType<TypeParam>::list().first;
    this->revisit();
    struct Case {
        unsigned long id;
        IString text;
        IRectangle dialogUnits;
    } cases[] = {
        {HEADING, JobType<TypeParam>::heading, IRectangle(7, 134, 63, 142)},
        {TEXT_LABEL, "Text to append", IRectangle(6, 107, 70, 115)},
        {ON_TOP, "on top", IRectangle(157, 106, 197, 116)},
        {AT_END, "at end of message", IRectangle(202, 106, 293, 116)},
        {TEXT, "Hello", IRectangle(7, 24, 293, 104)},
        {SAVE, "~Save", IRectangle(7, 4, 47, 18)},
        {HELP, "Help", IRectangle(255, 4, 295, 18)},
    };
    for (const Case& c : cases) {
        auto* control = findWindowAs<ITextControl>(this->page, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->text(), c.text) << c.id;
        EXPECT_TRUE(control->rect() == convertDialogRect(c.dialogUnits)) << c.id;
    }
    EXPECT_EQ(this->selector().rect().minX(), convertDialogRect(IRectangle(7, 2, 293, 133)).minX());
    const IFont textFont = this->text().font();
    EXPECT_EQ(textFont.pointSize(), 8);
    EXPECT_EQ(textFont.avgCharWidth(), IFont("Helv", 8).avgCharWidth());
    EXPECT_EQ(textFont.maxCharHeight(), IFont("Helv", 8).maxCharHeight());
    EXPECT_TRUE(findWindowAs<IPushButton>(this->page, SAVE)->isDefault());
    EXPECT_TRUE(findWindowAs<IPushButton>(this->page, HELP)->isHelpButton());
}

TYPED_TEST(TextPageTest, ATypeWithoutJobsShowsNoEntryOnADisabledPage) {
    this->open();
    for (int visit = 0; visit < 2; ++visit) {
        this->turnTo(this->frame, 0);
        this->turnTo(this->frame, JobType<TypeParam>::textPage);
        EXPECT_EQ(linesOf(this->selector()), std::vector<IString>{"! NO ENTRY !"});
        EXPECT_EQ(this->selector().selection(), 0);
        EXPECT_FALSE(this->page->isEnabled());
        EXPECT_TRUE(JobType<TypeParam>::list().current == JobType<TypeParam>::list().end);
    }
}

TYPED_TEST(TextPageTest, TheEndEntryCurrentTurnsToTheLastJob) {
    addJob<TypeParam>("First").appendText = "one";
    TypeParam& last = addJob<TypeParam>("Last");
    last.appendText = "two";
    last.textOnTop = 1;
    QuietNotices notices;
    saveConfiguration(this->dir.file("current.cfg").c_str(), notices);  // leaves the end entry current
    ASSERT_TRUE(JobType<TypeParam>::list().current == JobType<TypeParam>::list().end);

    this->open();
    EXPECT_EQ(linesOf(this->selector()), (std::vector<IString>{"First", "Last"}));
    EXPECT_EQ(this->selector().selection(), 1);
    EXPECT_TRUE(JobType<TypeParam>::list().current == &last);
    EXPECT_EQ(this->text().text(), "two");
    EXPECT_TRUE(this->onTop().isSelected());
    EXPECT_FALSE(this->atEnd().isSelected());
    EXPECT_TRUE(this->page->isEnabled());
}

TYPED_TEST(TextPageTest, TypedTextIsDroppedWhenAnotherJobIsChosen) {
    addJob<TypeParam>("First").appendText = "stored";
    addJob<TypeParam>("Second").appendText = "other";
    JobType<TypeParam>::list().current = JobType<TypeParam>::list().first;
    this->open();
    typeInto(&this->text(), " and typed");
    this->onTop().click();
    EXPECT_EQ(this->text().text(), "stored and typed");

    this->selector().select(1);
    EXPECT_EQ(this->text().text(), "other");
    this->selector().select(0);
    EXPECT_EQ(this->text().text(), "stored");
    EXPECT_TRUE(this->atEnd().isSelected());
    EXPECT_EQ(jobsOf<TypeParam>()[0]->appendText, "stored");
    EXPECT_EQ(ConfigModified, 0);
}

TYPED_TEST(TextPageTest, SaveStoresTheTextAndItsPosition) {
    addJob<TypeParam>("Top");
    addJob<TypeParam>("End").textOnTop = 1;
    JobType<TypeParam>::list().current = JobType<TypeParam>::list().first;
    this->open();
    EXPECT_TRUE(this->atEnd().isSelected());  // a job never saved here: the model's value, 0
    typeInto(&this->text(), "Forwarded by\nthe sysop");
    this->onTop().click();
    this->press(this->page, SAVE);
    EXPECT_EQ(ConfigModified, 1);
    EXPECT_EQ(this->text().text(), "Forwarded by\r\nthe sysop");
    EXPECT_TRUE(this->selector().hasFocus());

    this->selector().select(1);
    EXPECT_TRUE(this->onTop().isSelected());
    this->atEnd().click();
    this->press(this->page, SAVE);

    this->saveAndLoad();
    const std::vector<TypeParam*> jobs = jobsOf<TypeParam>();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]->textOnTop, 1);
    EXPECT_EQ(jobs[0]->appendText, "Forwarded by\rthe sysop");
    EXPECT_EQ(jobs[1]->textOnTop, 0);
    EXPECT_EQ(jobs[1]->appendText, "");
}

TYPED_TEST(TextPageTest, AnEmptyTextStaysEmpty) {
    addJob<TypeParam>("Empty");
    addJob<TypeParam>("Emptied").appendText = "gone";
    JobType<TypeParam>::list().current = JobType<TypeParam>::list().first;
    this->open();
    EXPECT_EQ(this->text().text(), "");
    this->press(this->page, SAVE);
    this->selector().select(1);
    clearByKeyboard(&this->text());
    this->press(this->page, SAVE);
    EXPECT_EQ(this->text().text(), "");

    this->saveAndLoad();
    for (TypeParam* job : jobsOf<TypeParam>()) EXPECT_EQ(job->appendText, "") << job->comment;
}

// A text read from a file separates its lines by carriage returns alone: it
// shows as the same lines, a Save that leaves it alone stores it unchanged,
// and an edited text is stored with the field's line ends, which the file
// turns back into the same lines.
TYPED_TEST(TextPageTest, LinesOfALoadedTextComeBackAsTheSameLines) {
    addJob<TypeParam>("Text").appendText = "First line\r\n\r\nThird line";
    this->saveAndLoad();
    ASSERT_EQ(jobsOf<TypeParam>()[0]->appendText, "First line\r\rThird line");  // as read from a file

    this->open();
    EXPECT_EQ(this->text().text(), "First line\r\n\r\nThird line");
    this->press(this->page, SAVE);
    EXPECT_EQ(jobsOf<TypeParam>()[0]->appendText, "First line\r\rThird line");
    EXPECT_EQ(this->text().text(), "First line\r\n\r\nThird line");
    typeInto(&this->text(), "!");
    this->press(this->page, SAVE);
    EXPECT_EQ(jobsOf<TypeParam>()[0]->appendText, "First line\r\n\r\nThird line!");

    this->saveAndLoad();
    EXPECT_EQ(jobsOf<TypeParam>()[0]->appendText, "First line\r\rThird line!");
}

// Every byte but the line ends, the no-break space FF at the ends of lines
// too, comes back from the file after a Save on the page as it was stored.
TYPED_TEST(TextPageTest, SaveStoresBackEveryByteTheTextShows) {
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\n' && byte != '\r') bytes += static_cast<char>(byte);
    const IString stored = "\xFF" + bytes.substr(0, 120) + "\xFF\r\xFF\xFF\r" + bytes.substr(120) + "\r\xFF";
    addJob<TypeParam>("Every byte").appendText = stored;
    this->saveAndLoad();
    ASSERT_EQ(jobsOf<TypeParam>()[0]->appendText, stored);

    this->open();
    this->press(this->page, SAVE);
    this->saveAndLoad();
    EXPECT_EQ(jobsOf<TypeParam>()[0]->appendText, stored);
}

// A screen reader hears the two position buttons as radio buttons; Tab types
// a tab into the text, Ctrl+Tab and Ctrl+Shift+Tab leave it.
TYPED_TEST(TextPageTest, RadioButtonsAreAnnouncedAsSuchAndCtrlTabLeavesTheText) {
    addJob<TypeParam>("Job");
    this->open();
    for (IRadioButton* button : {&this->onTop(), &this->atEnd()}) {
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(button->widget());
        ASSERT_NE(announced, nullptr);
        EXPECT_EQ(announced->role(), QAccessible::RadioButton) << button->id();
    }
    ASSERT_TRUE(showActive(this->frame->widget()));
    this->text().setFocus();
    QTest::keyClick(this->text().widget(), Qt::Key_Tab);
    EXPECT_EQ(this->text().text(), "\t");
    QTest::keyClick(this->text().widget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(findWindow(this->page, SAVE)->hasFocus());
    this->text().setFocus();
    QTest::keyClick(this->text().widget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(this->atEnd().hasFocus());
}

TYPED_TEST(TextPageTest, TheSelectorShowsStaleCommentsUntilItsFlagIsCleared) {
    TypeParam& job = addJob<TypeParam>("Before");
    this->open();
    job.comment = "After";  // the job page's Save of an existing job clears no flag
    this->turnTo(this->frame, 0);
    this->turnTo(this->frame, JobType<TypeParam>::textPage);
    EXPECT_EQ(linesOf(this->selector()), std::vector<IString>{"Before"});
    TextSelectorFilled[JobType<TypeParam>::pageType] = 0;  // as the job page's Insert does
    this->turnTo(this->frame, 0);
    this->turnTo(this->frame, JobType<TypeParam>::textPage);
    EXPECT_EQ(linesOf(this->selector()), std::vector<IString>{"After"});
}

// The configuration replaced while the page shows a job that is freed with it:
// Save finds no job behind its lines, refreshes the page and stores nothing.
TYPED_TEST(TextPageTest, SaveAfterTheConfigurationWasReplacedOnlyRefreshes) {
    addJob<TypeParam>("Old").appendText = "old text";
    this->open();
    typeInto(&this->text(), "typed into a freed job");
    clearConfiguration();  // as loading does, before any window is told
    clearPageFillFlags();
    ConfigModified = 0;
    this->press(this->page, SAVE);
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(linesOf(this->selector()), std::vector<IString>{"! NO ENTRY !"});
    EXPECT_FALSE(this->page->isEnabled());
    EXPECT_EQ(JobType<TypeParam>::list().end->appendText, "");
}

TYPED_TEST(TextPageTest, NewWhileThePageIsShownLeavesNothingToSaveInto) {
    addJob<TypeParam>("Old").appendText = "old text";
    this->open();
    this->sendCommand(5001);
    EXPECT_EQ(linesOf(this->selector()), std::vector<IString>{"! NO ENTRY !"});
    EXPECT_FALSE(this->page->isEnabled());
    ICommandEvent save(IEvent::command, this->page, SAVE);
    EXPECT_TRUE(this->page->raiseEvent(save));
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(JobType<TypeParam>::list().end->appendText, "");
}

// Two configuration windows on the same list: one window's lines stand for a
// list that the other has changed.
TYPED_TEST(TextPageTest, AWindowWhoseLinesNoLongerStandForTheListRefreshesInsteadOfSaving) {
    TypeParam& first = addJob<TypeParam>("First");
    addJob<TypeParam>("Second").appendText = "second";
    JobType<TypeParam>::list().current = &first;
    this->open();
    IFrameWindow* otherFrame = this->openOnPage(JobType<TypeParam>::textPage);
    ASSERT_NE(otherFrame, nullptr);
    auto* other = findWindowAs<typename JobType<TypeParam>::TextPageClass>(otherFrame, JobType<TypeParam>::textWindow);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(linesOf(*findWindowAs<IComboBox>(other, JOB_SELECTOR)), (std::vector<IString>{"First", "Second"}));

    // The first job goes without a word to the pages, as loading a file replaces jobs.
    JobType<TypeParam>::list().current = &first;
    removeCurrent(JobType<TypeParam>::list());
    typeInto(&this->text(), "meant for First");
    this->press(this->page, SAVE);
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(linesOf(this->selector()), std::vector<IString>{"Second"});
    EXPECT_EQ(this->text().text(), "second");

    clearByKeyboard(&this->text());
    typeInto(&this->text(), "now for Second");
    this->press(this->page, SAVE);
    this->saveAndLoad();
    ASSERT_EQ(jobsOf<TypeParam>().size(), 1u);
    EXPECT_EQ(jobsOf<TypeParam>()[0]->appendText, "now for Second");
}

TYPED_TEST(TextPageTest, APageThatNeverFilledItsSelectorFillsItAlthoughTheFlagIsSet) {
    addJob<TypeParam>("Only").appendText = "only";
    this->open();
    IFrameWindow* otherFrame = this->openOnPage(JobType<TypeParam>::textPage);  // sets the flag again
    ASSERT_NE(otherFrame, nullptr);
    this->turnTo(this->frame, 0);
    this->turnTo(this->frame, JobType<TypeParam>::textPage);
    EXPECT_EQ(linesOf(this->selector()), std::vector<IString>{"Only"});
    EXPECT_EQ(this->text().text(), "only");
}

TYPED_TEST(TextPageTest, ConsumesSaveAndHelpAndTheSelectorsEdits) {
    addJob<TypeParam>("Job");
    this->open();
    ICommandEvent help(IEvent::command, this->page, HELP);
    EXPECT_TRUE(this->page->raiseEvent(help));
    EXPECT_EQ(ConfigModified, 0);
    IControlEvent selectorEdit(IEvent::edit, &this->selector(), JOB_SELECTOR);
    EXPECT_TRUE(this->page->raiseEvent(selectorEdit));
    IControlEvent textEdit(IEvent::edit, &this->text(), TEXT);
    EXPECT_FALSE(this->page->raiseEvent(textEdit));
}
