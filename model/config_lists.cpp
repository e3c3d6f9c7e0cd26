/*
 * Holds the global configuration: one record list per job type, the area groups and areas, plus
 * the sysop name, paths, log file and flags. createConfiguration gives each list its end entry and
 * resets the strings and flags. The configurator also gets default sysop and log values and
 * default-filled end entries. clearConfiguration frees every record before those end entries and
 * keeps the end entries themselves. Each area group owns a circular member list with its own end
 * node, created by prepareRecord and freed by freeRecord.
 */
#include "config_lists.h"

RecordList<MoveJob> MoveJobList;
RecordList<CopyJob> CopyJobList;
RecordList<ForwardJob> ForwardJobList;
RecordList<RejectJob> RejectJobList;
RecordList<KillJob> KillJobList;
RecordList<AreaGroup> AreaGroupList;
RecordList<AreaListNode> AreaList;

IString SysopName;
IString SquishCfgPath;
IString LogFile;
IString LoadedSquishCfg;
std::int32_t ConfigModified = 0;
std::int32_t OldFormatLoad = 0;

namespace {

// Set only by createConfiguration, and true only for the configurator. endEntriesGetDefaults
// reports it.
bool EndEntryDefaults = false;

}  // namespace

namespace list_detail {

void prepareRecord(JobException& exception, bool withDefaults) {
    if (withDefaults) exception.setDefaults();
}

// The group's end node points to itself. A group is empty when memberFirst equals memberEnd.
void prepareRecord(AreaGroup& group, bool) {
    AreaListNode* end = newRecord<AreaListNode>(false);
    end->next = end;
    group.memberFirst = end;
    group.memberEnd = end;
}

}  // namespace list_detail

// Deletes every node from the first up to memberEnd, keeping memberEnd, then makes the list empty
// again.
void clearMembers(AreaGroup& group) {
    AreaListNode* member = group.memberFirst;
    while (member != group.memberEnd) {
        AreaListNode* following = member->next;
        delete member;
        member = following;
    }
    group.memberFirst = group.memberEnd;
    group.memberEnd->next = group.memberEnd;
}

void freeRecord(AreaGroup* group) {
    clearMembers(*group);
    // The end node is freed only after the members that lead to it.
    delete group->memberEnd;
    delete group;
}

bool endEntriesGetDefaults() { return EndEntryDefaults; }

void createConfiguration(ConfigProgram program) {
    bool configurator = program == ConfigProgram::Configurator;
    EndEntryDefaults = configurator;
    SysopName = configurator ? "SYSOP" : "";
    SquishCfgPath = "";
    LogFile = configurator ? ".\\tulm2.log" : "";
    LoadedSquishCfg = "";
    ConfigModified = 0;
    OldFormatLoad = 0;

    // Area and group end entries never take defaults. Job end entries take them only for the
    // configurator.
    createList(AreaList, newRecord<AreaListNode>(false));
    createList(AreaGroupList, newRecord<AreaGroup>(false));
    createList(MoveJobList, newRecord<MoveJob>(EndEntryDefaults));
    createList(CopyJobList, newRecord<CopyJob>(EndEntryDefaults));
    createList(ForwardJobList, newRecord<ForwardJob>(EndEntryDefaults));
    createList(RejectJobList, newRecord<RejectJob>(EndEntryDefaults));
    createList(KillJobList, newRecord<KillJob>(EndEntryDefaults));
}

void clearConfiguration() {
    freeRecordsBeforeEnd(MoveJobList);
    freeRecordsBeforeEnd(CopyJobList);
    freeRecordsBeforeEnd(ForwardJobList);
    freeRecordsBeforeEnd(RejectJobList);
    freeRecordsBeforeEnd(KillJobList);
    freeRecordsBeforeEnd(AreaList);
    LoadedSquishCfg = "";
    freeRecordsBeforeEnd(AreaGroupList);
}
