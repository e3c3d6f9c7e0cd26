// The runs of the five job types: each applies one job to the one area that
// its source names. runJob is the same run, chosen by the job's type.
#pragma once

#include "config_model.h"

void runMoveJob(MoveJob& job);
void runCopyJob(CopyJob& job);
void runForwardJob(ForwardJob& job);
void runRejectJob(RejectJob& job);
void runKillJob(KillJob& job);

inline void runJob(MoveJob& job) { runMoveJob(job); }
inline void runJob(CopyJob& job) { runCopyJob(job); }
inline void runJob(ForwardJob& job) { runForwardJob(job); }
inline void runJob(RejectJob& job) { runRejectJob(job); }
inline void runJob(KillJob& job) { runKillJob(job); }
