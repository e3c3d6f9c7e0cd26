// The Copy job page: which messages are copied into a destination area or,
// with "Copy to file", reported into a file. Building it clears the Source
// flag of every job page. The destination is one field shown in two
// controls, the Filename entry and the Destination combo, of which "Copy to
// file" enables one; Save stores what the sysop edited in the enabled one.
#include "job_pages.h"

namespace {

enum : unsigned long { COPY_TO_FILE = 8117, FILE_NAME_ENTRY = 8118, DESTINATION_COMBO = 8116 };

const JobPageLayout COPY_LAYOUT = {
    1011,
    ISize(303, 172),
    COPY_PAGES,
    SOURCE_COMBO_COPY,
    false,
    true,
    8101,
    8124,
    8106,
    8116,
    8103,
    8126,
    8134,
    8127,
    8128,
    8135,
    {
        {130, ControlKind::label, IRectangle(30, 161, 72, 169), 10052},                      // Copy-List
        {123, ControlKind::label, IRectangle(30, 139, 68, 147), 10025},                      // Comment
        {8101, ControlKind::combo, IRectangle(30, 0, 240, 160)},                             // job combo
        {8124, ControlKind::entry, IRectangle(32, 128, 238, 136)},                           // comment
        {102, ControlKind::label, IRectangle(30, 116, 58, 124), 10026},                      // Source
        {8106, ControlKind::areaCombo, IRectangle(30, 0, 133, 115)},                         // source
        {104, ControlKind::label, IRectangle(6, 76, 28, 84), 10027},                         // From
        {107, ControlKind::label, IRectangle(30, 87, 53, 95), 10028},                        // Name
        {109, ControlKind::label, IRectangle(152, 86, 186, 94), 10029},                      // Address
        {110, ControlKind::label, IRectangle(16, 63, 28, 71), 10030},                        // To
        {113, ControlKind::label, IRectangle(10, 50, 28, 58), 10031},                        // Subj
        {8105, ControlKind::entry, IRectangle(32, 76, 147, 84)},                             // fromName
        {8108, ControlKind::entry, IRectangle(154, 76, 237, 84)},                            // fromAddress
        {8111, ControlKind::entry, IRectangle(32, 63, 147, 71)},                             // toName
        {8112, ControlKind::entry, IRectangle(154, 63, 237, 71)},                            // toAddress
        {8114, ControlKind::entry, IRectangle(32, 50, 237, 58)},                             // subject
        {8132, ControlKind::checkBox, IRectangle(30, 36, 104, 46), 10053},                   // unreceivd only
        {8133, ControlKind::checkBox, IRectangle(109, 36, 158, 46), 10042},                  // Set rcvd
        {119, ControlKind::label, IRectangle(30, 23, 71, 31), 10054},                        // Filename
        {8117, ControlKind::checkBox, IRectangle(177, 23, 240, 33), 10055},                  // Copy to file
        {8118, ControlKind::entry, IRectangle(32, 12, 238, 20)},                             // Filename entry
        {115, ControlKind::label, IRectangle(137, 116, 185, 124), 10032},                    // Destination
        {8116, ControlKind::areaCombo, IRectangle(137, 0, 240, 115)},                        // destination combo
        {125, ControlKind::label, IRectangle(256, 71, 289, 79), 10033},                      // Priority
        {8103, ControlKind::spinButton, IRectangle(256, 58, 289, 70)},                       // priority
        {8126, ControlKind::pushButton, IRectangle(257, 154, 297, 168), 10034},              // ~Insert
        {8134, ControlKind::pushButton, IRectangle(257, 136, 297, 150), 10004},              // ~Copy
        {8127, ControlKind::pushButton, IRectangle(257, 118, 297, 132), 10023},              // ~Delete
        {8128, ControlKind::pushButton, IRectangle(257, 100, 297, 114), 10022, BS_DEFAULT},  // ~Save
        {8135, ControlKind::pushButton, IRectangle(258, 5, 298, 19), 10008, BS_HELP},        // Help
    }};

// In the order in which the page shows them.
const std::vector<JobField<CopyJob>> COPY_FIELDS = [] {
    using Field = JobField<CopyJob>;
    std::vector<Field> fields = criteriaFields<CopyJob>(8124, 8105, 8111, 8114, 8108, 8112);
    fields.insert(fields.end(), {Field::priorityOf(8103), Field::flagOf(8132, &CopyJob::unreceivedOnly),
                                 Field::flagOf(8133, &CopyJob::setReceived), Field::particularAt(),
                                 Field::areaOf(8106, &CopyJob::source)});
    return fields;
}();

}  // namespace

CopyJobPage::CopyJobPage(IWindow* parent, IWindow* owner)
    : JobPageOf<CopyJob>(parent, owner, COPY_LAYOUT, CopyJobList, COPY_FIELDS) {
    control<IEntryField>(FILE_NAME_ENTRY).setTextEncoding(ITextEncoding::fileName);
}

bool CopyJobPage::particularSelected(unsigned long id) {
    if (id != COPY_TO_FILE) return false;
    edits().changed(COPY_TO_FILE);
    enableDestination(control<ICheckBox>(COPY_TO_FILE).isSelected());
    return true;
}

void CopyJobPage::enableDestination(bool toFile) {
    control<IEntryField>(FILE_NAME_ENTRY).enable(toFile);
    control<IComboBox>(DESTINATION_COMBO).enable(!toFile);
}

void CopyJobPage::showParticular(const CopyJob& job) {
    if (!edits().isEdited(COPY_TO_FILE))
        control<ICheckBox>(COPY_TO_FILE).select(job.destinationKind == DESTINATION_FILE);
    if (!edits().isEdited(FILE_NAME_ENTRY)) control<IEntryField>(FILE_NAME_ENTRY).setText(job.destination);
    if (!edits().isEdited(DESTINATION_COMBO)) control<AreaCombo>(DESTINATION_COMBO).show(job.destination);
    enableDestination(control<ICheckBox>(COPY_TO_FILE).isSelected());
}

void CopyJobPage::saveParticular(CopyJob& job) {
    const bool toFile = control<ICheckBox>(COPY_TO_FILE).isSelected();
    if (edits().isEdited(COPY_TO_FILE)) job.destinationKind = toFile ? DESTINATION_FILE : DESTINATION_AREA;
    const unsigned long shownIn = toFile ? FILE_NAME_ENTRY : DESTINATION_COMBO;
    if (edits().isEdited(shownIn)) job.destination = control<ITextControl>(shownIn).text();
}
