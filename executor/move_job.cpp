#include "job_scan.h"
#include "message_copy.h"

template <>
struct JobKind<MoveJob> {
    static constexpr const char* criteriaHeading = "MOVE: (";
    static constexpr const char* reportHeading = "Moved Msg (";
    static constexpr bool hasDestination = true;
    static constexpr bool hasIndexShortcut = false;

    static bool needsDestinationArea(const MoveJob&) { return true; }

    static ActionOutcome act(JobScan<MoveJob>& scan) {
        if (copyMessageToArea(*scan.area, scan.number, scan.destinationArea, IString()) == 0 &&
            scan.area->deleteMessage(scan.number) == 0)
            return ActionOutcome::Done;
        reportFailure("moving");
        return ActionOutcome::RunEnds;
    }
};

void runMoveJob(MoveJob& job) { JobScan<MoveJob>(job).run(); }
