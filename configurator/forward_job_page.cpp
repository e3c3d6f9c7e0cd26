// The Forward job page: which messages are forwarded to whom, into which
// area, with which attributes. Direct Forward changes nothing else on the page.
#include "job_pages.h"

namespace {

const JobPageLayout FORWARD_LAYOUT = {
    1005,
    ISize(300, 178),
    FORWARD_PAGES,
    SOURCE_COMBO_FORWARD,
    true,
    false,
    6101,
    6141,
    6106,
    6123,
    6103,
    6126,
    6144,
    6127,
    6128,
    6139,
    {
        {130, ControlKind::label, IRectangle(32, 167, 88, 175), 10039},                      // Forward-List
        {140, ControlKind::label, IRectangle(33, 146, 71, 154), 10025},                      // Comment
        {6101, ControlKind::combo, IRectangle(32, 5, 241, 167)},                             // job combo
        {6141, ControlKind::entry, IRectangle(35, 136, 240, 144)},                           // comment
        {102, ControlKind::label, IRectangle(34, 122, 62, 130), 10026},                      // Source
        {116, ControlKind::label, IRectangle(142, 122, 190, 130), 10032},                    // Destination
        {6106, ControlKind::areaCombo, IRectangle(33, 21, 133, 121)},                        // source
        {6123, ControlKind::areaCombo, IRectangle(141, 21, 241, 121)},                       // destination
        {104, ControlKind::label, IRectangle(9, 84, 31, 92), 10027},                         // From
        {107, ControlKind::label, IRectangle(33, 94, 56, 102), 10028},                       // Name
        {109, ControlKind::label, IRectangle(155, 94, 189, 102), 10029},                     // Address
        {110, ControlKind::label, IRectangle(19, 71, 31, 79), 10030},                        // To
        {113, ControlKind::label, IRectangle(13, 58, 31, 66), 10031},                        // Subj
        {133, ControlKind::label, IRectangle(33, 30, 112, 38), 10040},                       // Forward to (Name)
        {6105, ControlKind::entry, IRectangle(35, 84, 150, 92)},                             // fromName
        {6108, ControlKind::entry, IRectangle(157, 84, 240, 92)},                            // fromAddress
        {6111, ControlKind::entry, IRectangle(35, 71, 150, 79)},                             // toName
        {6112, ControlKind::entry, IRectangle(157, 71, 240, 79)},                            // toAddress
        {6114, ControlKind::entry, IRectangle(35, 58, 240, 66)},                             // subject
        {6142, ControlKind::checkBox, IRectangle(33, 44, 112, 54), 10041},                   // unreceived only
        {6143, ControlKind::checkBox, IRectangle(116, 44, 165, 54), 10042},                  // Set rcvd
        {6145, ControlKind::checkBox, IRectangle(168, 44, 245, 54), 10043},                  // Direct Forward
        {136, ControlKind::label, IRectangle(155, 30, 189, 38), 10029},                      // Address
        {6129, ControlKind::entry, IRectangle(35, 21, 150, 29)},                             // forwardToName
        {6132, ControlKind::entry, IRectangle(157, 21, 240, 29)},                            // forwardToAddress
        {6124, ControlKind::checkBox, IRectangle(33, 6, 84, 16), 10044},                     // Kill/Sent
        {6134, ControlKind::checkBox, IRectangle(89, 6, 126, 16), 10045},                    // Crash
        {6135, ControlKind::checkBox, IRectangle(131, 6, 163, 16), 10046},                   // Hold
        {6137, ControlKind::checkBox, IRectangle(168, 6, 212, 16), 10047},                   // Private
        {115, ControlKind::label, IRectangle(256, 71, 289, 79), 10033},                      // Priority
        {6103, ControlKind::spinButton, IRectangle(256, 56, 289, 68)},                       // priority
        {6126, ControlKind::pushButton, IRectangle(254, 160, 294, 174), 10034},              // ~Insert
        {6144, ControlKind::pushButton, IRectangle(254, 142, 294, 156), 10004},              // ~Copy
        {6127, ControlKind::pushButton, IRectangle(254, 124, 294, 138), 10023},              // ~Delete
        {6128, ControlKind::pushButton, IRectangle(254, 106, 294, 120), 10022, BS_DEFAULT},  // ~Save
        {6139, ControlKind::pushButton, IRectangle(254, 88, 294, 102), 10008, BS_HELP},      // Help
    }};

// In the order in which the page shows them.
const std::vector<JobField<ForwardJob>> FORWARD_FIELDS = [] {
    using Field = JobField<ForwardJob>;
    std::vector<Field> fields = criteriaFields<ForwardJob>(6141, 6105, 6111, 6114, 6108, 6112);
    fields.insert(
        fields.end(),
        {Field::textOf(6129, &ForwardJob::forwardToName), Field::addressOf(6132, &ForwardJob::forwardToAddress),
         Field::flagOf(6124, &ForwardJob::killSent), Field::flagOf(6134, &ForwardJob::crash),
         Field::flagOf(6135, &ForwardJob::hold), Field::flagOf(6137, &ForwardJob::isPrivate), Field::priorityOf(6103),
         Field::flagOf(6142, &ForwardJob::unreceivedOnly), Field::flagOf(6143, &ForwardJob::setReceived),
         Field::flagOf(6145, &ForwardJob::directForward), Field::areaOf(6123, &ForwardJob::destination),
         Field::areaOf(6106, &ForwardJob::source)});
    return fields;
}();

}  // namespace

ForwardJobPage::ForwardJobPage(IWindow* parent, IWindow* owner)
    : JobPageOf<ForwardJob>(parent, owner, FORWARD_LAYOUT, ForwardJobList, FORWARD_FIELDS) {}
