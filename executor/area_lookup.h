// The areas of squish.cfg as jobs reach them: lookup by tag, the expansion of
// an area group into its areas, and where the sysop stopped reading an area.
#pragma once

#include "config_model.h"
#include "console_log.h"
#include "executor_globals.h"
#include "job_runs.h"
#include "msgapi.h"
#include "stop_signals.h"

#include <cstdint>

// The area with exactly `tag`; none (reported as unknown) when there is none.
SquishArea* findArea(const IString& tag);

// The number after which a scan of `area` starts: from its lastread file, or
// 0xFFFFFFFF when that file cannot be opened.
std::uint32_t lastReadPosition(AreaHandle& handle, const SquishArea& area);

// The group that a source "[name]" names (characters 2 to length - 1); none
// (reported as unknown) when there is none.
AreaGroup* findAreaGroup(const IString& source);

// Whether `tag` is among the group's member tags.
bool isGroupMember(const AreaGroup& group, const IString& tag);

// Whether an area of `kind` belongs to a group of `groupKind` when it is no
// member (kinds 1 to 3).
bool kindBelongsToGroup(AreaKind kind, AreaGroupKind groupKind);

// Runs `job` once for every area of the group that its source names, with the
// source set to that area's tag; the source is the same afterwards.
template <class Job>
void expandAreaGroup(Job& job) {
    AreaGroup* group = findAreaGroup(job.source);
    if (!group) return;
    const IString source = job.source;
    if (group->kind == GROUP_ALL_SELECTED) {
        for (AreaListNode* member = group->memberFirst; member != group->memberEnd && stopSignal() == 0;
             member = member->next) {
            job.source = member->tag;
            runJob(job);
        }
    } else {
        for (SquishArea* area = SquishAreaList.first; area != SquishAreaList.end && stopSignal() == 0;
             area = area->next) {
            if (!kindBelongsToGroup(area->kind, group->kind) || isGroupMember(*group, area->tag)) continue;
            job.source = area->tag;
            runJob(job);
        }
    }
    job.source = source;
}
