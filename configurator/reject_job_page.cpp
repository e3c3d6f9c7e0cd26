// The Reject job page: which messages are rejected, and the area and
// attributes of the reject notice.
#include "job_pages.h"

namespace {

// The ten ids after the two flags name, in order, the job combo, comment, source, destination,
// priority, Insert, Copy, Delete, Save and Help controls below. The first flag is true here and
// false on the Move and Kill pages; of the three, only this page has check boxes. REJECT_PAGES and
// SOURCE_COMBO_REJECT pick its fill-flag slot and bit. Rectangles count y up from the bottom, so
// the four check boxes share one row at y 20 to 30 near the foot of the page.
const JobPageLayout REJECT_LAYOUT = {
    1008,
    ISize(300, 159),
    REJECT_PAGES,
    SOURCE_COMBO_REJECT,
    true,
    false,
    7101,
    7136,
    7106,
    7123,
    7115,
    7126,
    7135,
    7127,
    7128,
    7134,
    {
        {130, ControlKind::label, IRectangle(26, 148, 75, 156), 10051},          // Reject-List
        {135, ControlKind::label, IRectangle(26, 127, 64, 135), 10025},          // Comment
        {7101, ControlKind::combo, IRectangle(26, 13, 235, 148)},                // job combo
        {7136, ControlKind::entry, IRectangle(28, 117, 233, 125)},               // comment
        {102, ControlKind::label, IRectangle(26, 102, 54, 110), 10026},          // Source, one unit up, off its combo
        {7106, ControlKind::areaCombo, IRectangle(26, 2, 126, 102)},             // source
        {7123, ControlKind::areaCombo, IRectangle(135, 1, 235, 101)},            // destination
        {104, ControlKind::label, IRectangle(2, 64, 24, 72), 10027},             // From
        {107, ControlKind::label, IRectangle(26, 75, 49, 83), 10028},            // Name
        {109, ControlKind::label, IRectangle(148, 74, 182, 82), 10029},          // Address
        {110, ControlKind::label, IRectangle(12, 51, 24, 59), 10030},            // To
        {113, ControlKind::label, IRectangle(6, 38, 24, 46), 10031},             // Subj
        {7105, ControlKind::entry, IRectangle(28, 64, 143, 72)},                 // fromName
        {7108, ControlKind::entry, IRectangle(150, 64, 233, 72)},                // fromAddress
        {7111, ControlKind::entry, IRectangle(28, 51, 143, 59)},                 // toName
        {7112, ControlKind::entry, IRectangle(150, 51, 233, 59)},                // toAddress
        {7114, ControlKind::entry, IRectangle(28, 38, 233, 46)},                 // subject
        {116, ControlKind::label, IRectangle(135, 102, 183, 110), 10032},        // Destination
        {7124, ControlKind::checkBox, IRectangle(27, 20, 78, 30), 10044},        // Kill/Sent
        {7129, ControlKind::checkBox, IRectangle(83, 20, 120, 30), 10045},       // Crash
        {7132, ControlKind::checkBox, IRectangle(125, 20, 157, 30), 10046},      // Hold
        {7133, ControlKind::checkBox, IRectangle(162, 20, 205, 30), 10047},      // Private
        {103, ControlKind::label, IRectangle(247, 48, 280, 56), 10033},          // Priority
        {7115, ControlKind::spinButton, IRectangle(247, 36, 280, 48)},           // priority
        {7126, ControlKind::pushButton, IRectangle(254, 141, 294, 155), 10034},  // ~Insert
        {7135, ControlKind::pushButton, IRectangle(254, 123, 294, 137), 10004},  // ~Copy
        {7127, ControlKind::pushButton, IRectangle(254, 105, 294, 119), 10023},  // ~Delete
        {7128, ControlKind::pushButton, IRectangle(254, 87, 294, 101), 10022, BS_DEFAULT},  // ~Save
        {7134, ControlKind::pushButton, IRectangle(254, 69, 294, 83), 10008, BS_HELP},      // Help
    }};

// In the order in which the page shows them.
const std::vector<JobField<RejectJob>> REJECT_FIELDS = [] {
    using Field = JobField<RejectJob>;
    // The six ids are the comment, from-name, to-name, subject, from-address and to-address
    // entries, in argument order.
    std::vector<Field> fields = criteriaFields<RejectJob>(7136, 7105, 7111, 7114, 7108, 7112);
    // Each check box id is tied to one flag member of the job: 7124 to killSent, 7129 to crash,
    // 7132 to hold and 7133 to isPrivate; then come priority, destination combo 7123 and source
    // combo 7106.
    fields.insert(fields.end(), {Field::flagOf(7124, &RejectJob::killSent), Field::flagOf(7129, &RejectJob::crash),
                                 Field::flagOf(7132, &RejectJob::hold), Field::flagOf(7133, &RejectJob::isPrivate),
                                 Field::priorityOf(7115), Field::areaOf(7123, &RejectJob::destination),
                                 Field::areaOf(7106, &RejectJob::source)});
    return fields;
}();

}  // namespace

// Hands the reject layout, the reject job list and these fields to JobPageOf<RejectJob>; the page
// adds nothing of its own.
RejectJobPage::RejectJobPage(IWindow* parent, IWindow* owner)
    : JobPageOf<RejectJob>(parent, owner, REJECT_LAYOUT, RejectJobList, REJECT_FIELDS) {}
