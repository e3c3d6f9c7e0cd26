/*
 * Runs a Kill job through the shared JobScan driver, specialised by JobKind<KillJob>.
 */
#include "kill_job.h"

void runKillJob(KillJob& job) { JobScan<KillJob>(job).run(); }
