#include "kill_job.h"

bool JobKind<KillJob>::act(JobScan<KillJob>& scan) {
    if (scan.area->deleteMessage(scan.number) == 0) return true;
    consoleLine("\aError while killing");
    logLine("!!Error while killing");
    return false;
}

void runKillJob(KillJob& job) { JobScan<KillJob>(job).run(); }
