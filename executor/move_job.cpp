/*
 * Fills in JobKind for MoveJob so that JobScan runs Move jobs. It names the headings, asks for a
 * destination area, declares Delete as the source change and acts by copying each matched message
 * into that area.
 */
#include "job_scan.h"
#include "message_copy.h"

template <>
struct JobKind<MoveJob> {
    static constexpr const char* criteriaHeading = "MOVE: (";
    static constexpr const char* reportHeading = "Moved Msg (";
    static constexpr const char* action = "moving";  // in the failure lines
    static constexpr bool hasDestination = true;
    static constexpr bool hasIndexShortcut = false;

    static bool needsDestinationArea(const MoveJob&) { return true; }
    static SourceChange sourceChange(const MoveJob&) { return SourceChange::Delete; }

    static ActionOutcome act(JobScan<MoveJob>& scan) {
        // A nonzero result ends the whole run after the failure lines, not just this message.
        if (copyMessageToArea(*scan.area, scan.number, scan.destinationArea, IString()) == 0)
            return ActionOutcome::Done;
        scan.reportFailure();
        return ActionOutcome::RunEnds;
    }
};

void runMoveJob(MoveJob& job) { JobScan<MoveJob>(job).run(); }
