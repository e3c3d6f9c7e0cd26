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

bool EndEntryDefaults = false;

// Frees the records of `list` before its end entry; the end entry becomes
// the whole list, keeping its data and its sub-list.
template <class Record>
void freeRecordsBeforeEnd(RecordList<Record>& list) {
    Record* record = list.first;
    while (record != list.end) {
        Record* following = record->next;
        freeRecord(record);
        record = following;
    }
    list.end->next = list.end;
    if constexpr (list_detail::HasPrev<Record>::value) list.end->prev = list.end;
    list.first = list.end;
    list.current = list.end;
}

// Makes `list` hold only a fresh end entry, freeing what it held before.
template <class Record>
void createList(RecordList<Record>& list, bool withDefaults) {
    if (list.end) {
        freeRecordsBeforeEnd(list);
        freeRecord(list.end);
    }
    Record* end = newRecord<Record>(withDefaults);
    end->next = end;
    if constexpr (list_detail::HasPrev<Record>::value) end->prev = end;
    list.first = end;
    list.end = end;
    list.current = end;
}

} // namespace

namespace list_detail {

void prepareRecord(JobException& exception, bool withDefaults) {
    if (withDefaults) exception.setDefaults();
}

void prepareRecord(AreaGroup& group, bool) {
    AreaListNode* end = newRecord<AreaListNode>(false);
    end->next = end;
    group.memberFirst = end;
    group.memberEnd = end;
}

} // namespace list_detail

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

    createList(AreaList, false);
    createList(AreaGroupList, false);
    createList(MoveJobList, EndEntryDefaults);
    createList(CopyJobList, EndEntryDefaults);
    createList(ForwardJobList, EndEntryDefaults);
    createList(RejectJobList, EndEntryDefaults);
    createList(KillJobList, EndEntryDefaults);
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
