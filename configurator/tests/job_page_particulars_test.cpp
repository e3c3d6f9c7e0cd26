// What is particular to each job page: its texts, the Forward and Reject
// check boxes and attributes, the Copy page's switch between a destination
// area and a report file, the Kill page without destination, and help.
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "help_window.h"
#include "job_page_fixture.h"
#include "main_help.h"
#include "ui_test_support.h"

namespace {

// Adds check-box lookup and an F1 helper that also runs pending events after activating the frame
// and checks that the focus really landed before pressing F1.
class ParticularsTest : public JobPageTest {
protected:
    ICheckBox& box(unsigned long id) { return control<ICheckBox>(id); }

    // The help panel that F1 shows with the focus on `control`; 1 when none.
    unsigned long f1On(IWindow& window) {
        MainHelpWindow->show(IResourceId(1));
        EXPECT_TRUE(showActive(frame->widget()));
        // Lets the activation's pending events run before the focus is set; the check after
        // setFocus then reports the window id if the focus did not land.
        processEvents();
        window.setFocus();
        EXPECT_TRUE(window.hasFocus()) << window.id();
        QTest::keyClick(window.widget(), Qt::Key_F1);
        return MainHelpWindow->currentPanel();
    }
};

}  // namespace

TEST_F(ParticularsTest, EveryPageShowsItsHeadingAndButtonsFromTheStringTable) {
    struct Case {
        const char* page;
        const char* heading;
        unsigned long help;
    } cases[] = {
        {"Move", "Move-List", 5132}, {"Forward", "Forward-List", 6139}, {"Reject", "Reject-List", 7134},
        {"Copy", "Copy-List", 8135}, {"Kill", "Kill-List", 9122},
    };
    // Each case opens its own window and closes it at the end, so each page is read from a fresh
    // window.
    for (const Case& k : cases) {
        const PageCase c = caseOf(k.page);
        openOn(c);
        // Id 130 is the heading on every job page, while the help button id differs per page.
        EXPECT_EQ(control<IStaticText>(130).text(), k.heading);
        EXPECT_EQ(control<IPushButton>(c.insert).text(), "~Insert");
        EXPECT_EQ(control<IPushButton>(c.copy).text(), "~Copy");
        EXPECT_EQ(control<IPushButton>(c.remove).text(), "~Delete");
        EXPECT_EQ(control<IPushButton>(c.save).text(), "~Save");
        EXPECT_TRUE(control<IPushButton>(c.save).isDefault());
        EXPECT_EQ(control<IPushButton>(k.help).text(), "Help");
        EXPECT_TRUE(control<IPushButton>(k.help).isHelpButton());
        frame->close();
    }
}

TEST_F(ParticularsTest, ForwardCheckBoxesAndForwardToFieldsReachTheRecord) {
    openOn(caseOf("Forward"));
    struct Box {
        unsigned long id;
        const char* text;
        bool byDefault;
        std::int32_t ForwardJob::*field;
    } boxes[] = {
        {6142, "unreceived only", true, &ForwardJob::unreceivedOnly},
        {6143, "Set rcvd", true, &ForwardJob::setReceived},
        {6124, "Kill/Sent", true, &ForwardJob::killSent},
        {6134, "Crash", false, &ForwardJob::crash},
        {6135, "Hold", false, &ForwardJob::hold},
        {6137, "Private", true, &ForwardJob::isPrivate},
    };
    EXPECT_EQ(entry(6132).text(), "0:0/0.0");
    EXPECT_EQ(entry(6129).text(), "");
    EXPECT_EQ(box(6145).text(), "Direct Forward");
    const bool directBefore = box(6145).isSelected();
    for (const Box& b : boxes) {
        EXPECT_EQ(box(b.id).text(), b.text);
        EXPECT_EQ(box(b.id).isSelected(), b.byDefault) << b.text;
    }

    // A click alone stores nothing: the page shows the record again after a turn.
    box(6134).click();
    turnAwayAndBack();
    EXPECT_FALSE(box(6134).isSelected());

    // Each box is clicked once, so after the save every field holds the opposite of its default: a
    // box on by default is stored as 0, one off by default as 1.
    for (const Box& b : boxes) box(b.id).click();
    box(6145).click();
    typeInto(&entry(6141), "to the coordinator");
    typeInto(&entry(6129), "Peter Coordinator");
    // A * address stays in the field as typed and is stored as -1 in zone and point, as the loaded
    // record shows.
    retype(6132, "*");
    // Index 3 of the destination combo is expected to be PERSONAL.
    control<IComboBox>(6123).select(3);
    press(6128);
    EXPECT_EQ(entry(6132).text(), "*");

    saveAndLoad();
    ASSERT_NE(ForwardJobList.first, ForwardJobList.end);
    const ForwardJob& job = *ForwardJobList.first;
    for (const Box& b : boxes) EXPECT_EQ(job.*b.field, b.byDefault ? 0 : 1) << b.text;
    // Direct Forward has no fixed default here, so the expectation flips what was read before the
    // click.
    EXPECT_EQ(job.directForward, directBefore ? 0 : 1);
    EXPECT_EQ(job.forwardToName, "Peter Coordinator");
    EXPECT_EQ(job.forwardToAddress.zone, -1);
    EXPECT_EQ(job.forwardToAddress.point, -1);
    EXPECT_EQ(job.destination, "PERSONAL");
}

TEST_F(ParticularsTest, RejectAttributesAndTheTextThatSaveLeavesAlone) {
    const PageCase c = caseOf("Reject");
    // Added before openOn so the page opens on it; textOnTop and appendText are set directly on
    // the record.
    c.addJob("adverts", "*", 0);
    RejectJobList.first->textOnTop = 1;
    RejectJobList.first->appendText = "No adverts here.";
    openOn(c);
    const unsigned long attributes[] = {7124, 7129, 7132, 7133};
    EXPECT_TRUE(box(7124).isSelected());
    EXPECT_FALSE(box(7129).isSelected());
    EXPECT_FALSE(box(7132).isSelected());
    EXPECT_TRUE(box(7133).isSelected());
    // Only boxes that are on get clicked, so all four end up off and their sum is 0; clicking all
    // four afterwards makes it 4.
    for (unsigned long id : attributes)
        if (box(id).isSelected()) box(id).click();
    press(7128);
    const RejectJob& job = *RejectJobList.first;
    EXPECT_EQ(job.killSent + job.crash + job.hold + job.isPrivate, 0);
    for (unsigned long id : attributes) box(id).click();
    press(7128);
    EXPECT_EQ(job.killSent + job.crash + job.hold + job.isPrivate, 4);
    // Save writes the attributes but leaves textOnTop and appendText as they were.
    EXPECT_EQ(job.textOnTop, 1);
    EXPECT_EQ(job.appendText, "No adverts here.");

    press(7135);  // Copy: the copy takes the text along
    // After choosing index 2, Insert adds its job after both adverts jobs, and the copy stands
    // before the original, as the expected order shows.
    choose(2);
    press(7126);  // Insert: a new job with the defaults
    saveAndLoad();
    const std::vector<IString> expected = {"adverts", "adverts", INSERTED_ENTRY};
    ASSERT_EQ(comments(), expected);
    const RejectJob* copy = RejectJobList.first;
    const RejectJob* original = copy->next;
    const RejectJob* inserted = original->next;
    EXPECT_EQ(copy->appendText, "No adverts here.");
    EXPECT_EQ(copy->textOnTop, 1);
    // The copy was made after all four attributes had been switched back on and saved.
    EXPECT_EQ(copy->crash, 1);
    EXPECT_EQ(original->hold, 1);
    EXPECT_EQ(inserted->appendText, "");
    // An inserted job gets the defaults: kill-sent on, crash off, no appended text.
    EXPECT_EQ(inserted->killSent, 1);
    EXPECT_EQ(inserted->crash, 0);
}

TEST_F(ParticularsTest, CopyToFileSwitchesTheDestinationBothWays) {
    const PageCase c = caseOf("Copy");
    c.addJob("area job", "*", 0);
    CopyJobList.end->prev->destination = "OS2.PROG";
    c.addJob("file job", "*", 0);
    CopyJobList.end->prev->destinationKind = DESTINATION_FILE;
    CopyJobList.end->prev->destination = "report.txt";
    c.addJob("odd kind", "*", 0);
    CopyJobList.end->prev->destinationKind = 3;
    CopyJobList.end->prev->destination = "PERSONAL";
    // Makes the page open on the area job, the first of the three.
    CopyJobList.current = CopyJobList.first;
    openOn(c);
    ICheckBox& toFile = box(8117);
    IEntryField& fileName = entry(8118);
    IComboBox& destination = control<IComboBox>(8116);
    EXPECT_EQ(toFile.text(), "Copy to file");
    EXPECT_EQ(box(8132).text(), "unreceivd only");

    // An area job: the combo is enabled on its area, the file name disabled;
    // both show the one stored destination.
    EXPECT_FALSE(toFile.isSelected());
    EXPECT_TRUE(destination.isEnabled());
    EXPECT_FALSE(fileName.isEnabled());
    EXPECT_EQ(destination.text(), "OS2.PROG");
    EXPECT_EQ(fileName.text(), "OS2.PROG");

    // Checking the box only switches which control is enabled; a turn undoes it.
    toFile.click();
    EXPECT_TRUE(fileName.isEnabled());
    EXPECT_FALSE(destination.isEnabled());
    EXPECT_EQ(destination.text(), "OS2.PROG");
    turnAwayAndBack();
    EXPECT_FALSE(toFile.isSelected());
    EXPECT_TRUE(destination.isEnabled());

    toFile.click();
    retype(8118, "moderator.txt");
    press(8128);
    // With the box checked, Save stores the file kind together with the typed name.
    EXPECT_EQ(CopyJobList.first->destinationKind, DESTINATION_FILE);
    EXPECT_EQ(CopyJobList.first->destination, "moderator.txt");

    // A file job: its name shows in the combo too, on a line of its own.
    // Unchecking stores the kind alone; a line chosen in the combo the destination.
    choose(1);
    EXPECT_TRUE(toFile.isSelected());
    EXPECT_EQ(fileName.text(), "report.txt");
    EXPECT_FALSE(destination.isEnabled());
    EXPECT_EQ(destination.text(), "report.txt");
    toFile.click();
    press(8128);
    EXPECT_EQ(CopyJobList.first->next->destinationKind, DESTINATION_AREA);
    EXPECT_EQ(CopyJobList.first->next->destination, "report.txt");
    chooseLine(8116, "PERSONAL");
    press(8128);

    // Neither area nor file: shown as an area job and kept as it is, until
    // the sysop clicks the box.
    choose(2);
    EXPECT_FALSE(toFile.isSelected());
    EXPECT_EQ(destination.text(), "PERSONAL");
    press(8128);
    EXPECT_EQ(CopyJobList.end->prev->destinationKind, 3);
    // Two clicks leave the box unchecked as before, but the next Save stores the area kind, as the
    // loaded record shows.
    toFile.click();
    toFile.click();
    press(8128);

    saveAndLoad();
    const CopyJob* job = CopyJobList.first;
    EXPECT_EQ(job->destinationKind, DESTINATION_FILE);
    EXPECT_EQ(job->destination, "moderator.txt");
    job = job->next;
    EXPECT_EQ(job->destinationKind, DESTINATION_AREA);
    EXPECT_EQ(job->destination, "PERSONAL");
    job = job->next;
    EXPECT_EQ(job->destinationKind, DESTINATION_AREA);
    EXPECT_EQ(job->destination, "PERSONAL");
}

TEST_F(ParticularsTest, BuildingACopyPageClearsTheSourceFlagOfEveryPage) {
    openOn(caseOf("Move"));
    // All five bits are set while the first window is open; opening a second window, which builds
    // a Copy page, clears them to 0.
    SourceCombosFilled =
        SOURCE_COMBO_MOVE | SOURCE_COMBO_FORWARD | SOURCE_COMBO_REJECT | SOURCE_COMBO_COPY | SOURCE_COMBO_KILL;
    openConfigurationWindow();
    EXPECT_EQ(SourceCombosFilled, 0);
}

TEST_F(ParticularsTest, KillPageHasNoDestinationNorCheckBoxes) {
    const PageCase c = caseOf("Kill");
    openOn(c);
    // Only two combos and no check boxes: there is no Destination combo on this page.
    EXPECT_EQ(page->widget()->findChildren<QComboBox*>().size(), 2);
    EXPECT_TRUE(page->widget()->findChildren<QCheckBox*>().isEmpty());
    typeInto(&entry(c.comment), "everything");
    press(c.save);
    saveAndLoad();
    ASSERT_EQ(comments(), std::vector<IString>{"everything"});
    // Fields the page never set are saved as *.
    EXPECT_EQ(KillJobList.first->subject, "*");
    EXPECT_EQ(KillJobList.first->toName, "*");
}

TEST_F(ParticularsTest, HelpOnTheButtonsOfTheMoveAndKillPages) {
    // A job is added first so the page opens on an existing job.
    caseOf("Move").addJob("one", "*", 0);
    openOn(caseOf("Move"));
    EXPECT_EQ(f1On(control<IPushButton>(101)), 421u);  // Move's Copy button
    EXPECT_EQ(f1On(control<IPushButton>(5126)), 341u);
    // Closed so the Kill page is read from a new window.
    frame->close();

    openOn(caseOf("Kill"));
    // F1 on the job combo gives 411, while the page's help button, clicked below, gives 410.
    EXPECT_EQ(f1On(control<IComboBox>(9101)), 411u);
    EXPECT_EQ(f1On(control<IPushButton>(9126)), 341u);  // the Insert panel of every job page
    MainHelpWindow->show(IResourceId(1));
    QTest::mouseClick(control<IPushButton>(9122).widget(), Qt::LeftButton);
    EXPECT_EQ(MainHelpWindow->currentPanel(), 410u);
}

TEST_F(ParticularsTest, CopyFileNameKeepsTheFileSystemsEncodingAndTheOtherTextsCodePage437) {
    const PageCase c = caseOf("Copy");
    openOn(c);
    box(8117).click();
    // The typed texts hold non-ASCII letters so the stored bytes show each field's encoding: the
    // file name keeps the file system's encoding, while the comment is converted to code page 437.
    typeInto(&entry(8118), "grüße€.txt");
    typeInto(&entry(c.comment), "Grüße €");
    press(c.save);
    saveAndLoad();
    ASSERT_NE(CopyJobList.first, CopyJobList.end);
    EXPECT_EQ(CopyJobList.first->destination,
              "gr\xc3\xbc\xc3\x9f"
              "e\xe2\x82\xac.txt");
    EXPECT_EQ(CopyJobList.first->comment,
              "Gr\x81\xe1"
              "e ");
}
