// The Move job page: which messages of a source area or group move into
// which destination area. Its Copy button has the id 101.
#include "job_pages.h"

namespace {

// As on the other job pages, the ten ids after the two flags name, in order, the job combo,
// comment, source, destination, priority, Insert, Copy, Delete, Save and Help controls listed
// below; here the destination slot holds 5116, the destination area combo. MOVE_PAGES and
// SOURCE_COMBO_MOVE pick this page's per-type fill flags and its SourceCombosFilled bit.
// Rectangles count y up from the page's bottom, and a combo's rectangle reaches below its visible
// field, as the source combo's spans y 11 to 111 under its label at 111.
const JobPageLayout MOVE_LAYOUT = {
    1003,
    ISize(303, 175),
    MOVE_PAGES,
    SOURCE_COMBO_MOVE,
    false,
    false,
    5101,
    5124,
    5106,
    5116,
    5103,
    5126,
    101,
    5127,
    5128,
    5132,
    {
        {130, ControlKind::label, IRectangle(29, 162, 73, 170), 10024},                      // Move-List
        {123, ControlKind::label, IRectangle(29, 137, 67, 145), 10025},                      // Comment
        {5101, ControlKind::combo, IRectangle(29, 3, 238, 161)},                             // job combo
        {5124, ControlKind::entry, IRectangle(31, 128, 236, 136)},                           // comment
        {102, ControlKind::label, IRectangle(29, 111, 57, 119), 10026},                      // Source
        {5106, ControlKind::areaCombo, IRectangle(29, 11, 129, 111)},                        // source
        {104, ControlKind::label, IRectangle(5, 70, 27, 78), 10027},                         // From
        {107, ControlKind::label, IRectangle(29, 81, 52, 89), 10028},                        // Name
        {109, ControlKind::label, IRectangle(151, 80, 185, 88), 10029},                      // Address
        {110, ControlKind::label, IRectangle(15, 57, 27, 65), 10030},                        // To
        {113, ControlKind::label, IRectangle(9, 44, 27, 52), 10031},                         // Subj
        {5105, ControlKind::entry, IRectangle(31, 70, 146, 78)},                             // fromName
        {5108, ControlKind::entry, IRectangle(153, 70, 236, 78)},                            // fromAddress
        {5111, ControlKind::entry, IRectangle(31, 57, 146, 65)},                             // toName
        {5112, ControlKind::entry, IRectangle(153, 57, 236, 65)},                            // toAddress
        {5114, ControlKind::entry, IRectangle(31, 44, 236, 52)},                             // subject
        {115, ControlKind::label, IRectangle(137, 111, 185, 119), 10032},                    // Destination
        {5116, ControlKind::areaCombo, IRectangle(137, 11, 237, 111)},                       // destination
        {125, ControlKind::label, IRectangle(256, 55, 289, 63), 10033},                      // Priority
        {5103, ControlKind::spinButton, IRectangle(256, 42, 289, 54)},                       // priority
        {5126, ControlKind::pushButton, IRectangle(257, 157, 297, 171), 10034, WS_GROUP},    // ~Insert
        {101, ControlKind::pushButton, IRectangle(257, 139, 297, 153), 10004},               // ~Copy
        {5127, ControlKind::pushButton, IRectangle(257, 121, 297, 135), 10023},              // ~Delete
        {5128, ControlKind::pushButton, IRectangle(257, 103, 297, 117), 10022, BS_DEFAULT},  // ~Save
        {5132, ControlKind::pushButton, IRectangle(257, 85, 297, 99), 10008, BS_HELP},       // Help
    }};

// In the order in which the page shows them.
const std::vector<JobField<MoveJob>> MOVE_FIELDS = [] {
    using Field = JobField<MoveJob>;
    // The ids map to the comment, from-name, to-name, subject, from-address and to-address
    // entries, in that argument order.
    std::vector<Field> fields = criteriaFields<MoveJob>(5124, 5105, 5111, 5114, 5108, 5112);
    // Priority, then destination, then source close the list; combo 5116 is tied to
    // MoveJob::destination and combo 5106 to MoveJob::source.
    fields.insert(fields.end(), {Field::priorityOf(5103), Field::areaOf(5116, &MoveJob::destination),
                                 Field::areaOf(5106, &MoveJob::source)});
    return fields;
}();

}  // namespace

// Hands the move layout, the move job list and these fields to JobPageOf<MoveJob>; the page adds
// nothing of its own.
MoveJobPage::MoveJobPage(IWindow* parent, IWindow* owner)
    : JobPageOf<MoveJob>(parent, owner, MOVE_LAYOUT, MoveJobList, MOVE_FIELDS) {}
