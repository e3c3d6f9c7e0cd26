#include "kill_job.h"

ActionOutcome JobKind<KillJob>::act(JobScan<KillJob>& scan) {
    if (scan.area->deleteMessage(scan.number) == 0) return ActionOutcome::Done;
    reportFailure("killing");
    return ActionOutcome::RunEnds;
}

void runKillJob(KillJob& job) { JobScan<KillJob>(job).run(); }
