// The Kill job: deletes every message of its source area that it matches.
#pragma once

#include "job_scan.h"

template <>
struct JobKind<KillJob> {
    static constexpr const char* criteriaHeading = "Kill:(";
    static constexpr const char* reportHeading = "Killed Msg (";
    static constexpr const char* action = "killing";  // in the failure lines
    static constexpr bool hasDestination = false;
    static constexpr bool hasIndexShortcut = false;

    static SourceChange sourceChange(const KillJob&) { return SourceChange::Delete; }
    // Nothing before the delete.
    static ActionOutcome act(JobScan<KillJob>&) { return ActionOutcome::Done; }
};
