// The Kill job page: which messages of a source area or group are deleted.
// No destination, no check boxes.
#include "job_pages.h"

namespace {

// The ten ids after the two flags name controls of the list below, in the order job combo,
// comment, source, destination, priority, Insert, Copy, Delete, Save and Help; the destination
// slot holds 0 because this page has no destination control. KILL_PAGES picks this page's slot in
// the per-type fill flags and SOURCE_COMBO_KILL its bit of SourceCombosFilled. Rectangles count y
// up from the page's bottom, so the Kill-List label at y 148 to 156 tops the 160-high page, and a
// combo's rectangle reaches far below its visible field, as the source combo's does down to 0.
const JobPageLayout KILL_LAYOUT = {
    1013,
    ISize(300, 160),
    KILL_PAGES,
    SOURCE_COMBO_KILL,
    false,
    false,
    9101,
    9103,
    9106,
    0,
    9120,
    9126,
    9117,
    9127,
    9128,
    9122,
    {
        {130, ControlKind::label, IRectangle(28, 148, 65, 156), 10056},                     // Kill-List
        {9101, ControlKind::combo, IRectangle(29, 26, 238, 148)},                           // job combo
        {115, ControlKind::label, IRectangle(29, 127, 67, 135), 10025},                     // Comment
        {9103, ControlKind::entry, IRectangle(31, 117, 236, 125)},                          // comment
        {102, ControlKind::label, IRectangle(28, 100, 56, 108), 10026},                     // Source
        {9106, ControlKind::areaCombo, IRectangle(29, 0, 129, 100)},                        // source
        {104, ControlKind::label, IRectangle(5, 63, 27, 71), 10027},                        // From
        {107, ControlKind::label, IRectangle(29, 74, 52, 82), 10028},                       // Name
        {109, ControlKind::label, IRectangle(151, 73, 185, 81), 10029},                     // Address
        {110, ControlKind::label, IRectangle(15, 50, 27, 58), 10030},                       // To
        {113, ControlKind::label, IRectangle(9, 37, 27, 45), 10031},                        // Subj
        {9105, ControlKind::entry, IRectangle(31, 63, 146, 71)},                            // fromName
        {9108, ControlKind::entry, IRectangle(153, 63, 236, 71)},                           // fromAddress
        {9111, ControlKind::entry, IRectangle(31, 50, 146, 58)},                            // toName
        {9112, ControlKind::entry, IRectangle(153, 50, 236, 58)},                           // toAddress
        {9114, ControlKind::entry, IRectangle(31, 37, 236, 45)},                            // subject
        {116, ControlKind::label, IRectangle(251, 51, 284, 59), 10033},                     // Priority
        {9120, ControlKind::spinButton, IRectangle(251, 36, 284, 48)},                      // priority
        {9126, ControlKind::pushButton, IRectangle(254, 142, 294, 156), 10034, WS_GROUP},   // ~Insert
        {9117, ControlKind::pushButton, IRectangle(254, 124, 294, 138), 10004},             // ~Copy
        {9127, ControlKind::pushButton, IRectangle(254, 106, 294, 120), 10023},             // ~Delete
        {9128, ControlKind::pushButton, IRectangle(254, 88, 294, 102), 10022, BS_DEFAULT},  // ~Save
        {9122, ControlKind::pushButton, IRectangle(254, 70, 294, 84), 10008, BS_HELP},      // Help
    }};

// In the order in which the page shows them.
const std::vector<JobField<KillJob>> KILL_FIELDS = [] {
    using Field = JobField<KillJob>;
    // The six ids are, in argument order, the comment, from-name, to-name, subject, from-address
    // and to-address entries of the layout.
    std::vector<Field> fields = criteriaFields<KillJob>(9103, 9105, 9111, 9114, 9108, 9112);
    // Priority and the source area come after the criteria; no destination field is added, in line
    // with the 0 in the layout.
    fields.insert(fields.end(), {Field::priorityOf(9120), Field::areaOf(9106, &KillJob::source)});
    return fields;
}();

}  // namespace

// The page passes its layout, the kill job list and these fields to JobPageOf<KillJob> and adds
// nothing of its own.
KillJobPage::KillJobPage(IWindow* parent, IWindow* owner)
    : JobPageOf<KillJob>(parent, owner, KILL_LAYOUT, KillJobList, KILL_FIELDS) {}
