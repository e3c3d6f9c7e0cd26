// The configuration in memory: global lists of records and global texts, and
// the operations every list follows.
//
// A list is reached through first, end and current. The end entry is always
// present and always last; it holds no configuration data of its own and is
// where the next record is filled in. The list is empty when first == end.
// Every record's prev refers to the record before it (the first record's prev
// is never followed); the end entry's next refers to itself. A list owns its
// records, a job its exception list, a group its member list: whoever
// removes a record frees it together with its sub-list.
#pragma once

#include "config_records.h"
#include "istring.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

template <class Record>
struct RecordList {
    Record* first = nullptr;
    Record* end = nullptr;
    Record* current = nullptr;
};

extern RecordList<MoveJob> MoveJobList;
extern RecordList<CopyJob> CopyJobList;
extern RecordList<ForwardJob> ForwardJobList;
extern RecordList<RejectJob> RejectJobList;
extern RecordList<KillJob> KillJobList;
extern RecordList<AreaGroup> AreaGroupList;
extern RecordList<AreaListNode> AreaList;  // area tags of the squish.cfg last read

extern IString SysopName;
extern IString SquishCfgPath;        // directory of squish.cfg
extern IString LogFile;              // the executor's log file name
extern IString LoadedSquishCfg;      // full path of the squish.cfg that AreaList holds
extern std::int32_t ConfigModified;  // unsaved changes
extern std::int32_t OldFormatLoad;   // the file being loaded has the older layout

// The two programs differ in the start values of the texts and in whether new
// end entries of the job and exception lists get their defaults.
enum class ConfigProgram { Configurator, Executor };

// Sets the texts and flags to the program's start values and creates every
// list with only its end entry (a job end entry with its exception end entry,
// the group end entry with its member end entry). Replaces, and frees, any
// configuration created before.
void createConfiguration(ConfigProgram program);

// Whether new end entries of job and exception lists get setDefaults.
bool endEntriesGetDefaults();

// Empties the whole configuration: frees every record of the job lists, the
// area list and the group list (end entries stay with their data and
// sub-lists), resets first and current to the end entries and clears
// LoadedSquishCfg. The other texts and flags are not touched.
void clearConfiguration();

// ---- Record creation and freeing -------------------------------------------

template <class Record>
Record* newRecord(bool withDefaults);

namespace list_detail {
template <class Record, class = void>
struct HasPrev : std::false_type {};
template <class Record>
struct HasPrev<Record, std::void_t<decltype(std::declval<Record&>().prev)>> : std::true_type {};

inline void prepareRecord(AreaListNode&, bool) {}
void prepareRecord(JobException& exception, bool withDefaults);
void prepareRecord(AreaGroup& group, bool withDefaults);

template <class Job>
void prepareRecord(JobCommon<Job>& job, bool withDefaults) {
    JobException* end = newRecord<JobException>(withDefaults);
    end->prev = end;
    end->next = end;
    job.exceptionFirst = end;
    job.exceptionEnd = end;
    if (withDefaults) static_cast<Job&>(job).setDefaults();
}
}  // namespace list_detail

// A new, unlinked record with its own sub-list holding only its end entry (a
// job's exception list, a group's member list). With `withDefaults` a job or
// exception and a job's exception end entry get setDefaults.
template <class Record>
Record* newRecord(bool withDefaults) {
    std::unique_ptr<Record> record(new Record());
    list_detail::prepareRecord(*record, withDefaults);
    return record.release();
}

// Free a record together with its exception or member list.
inline void freeRecord(AreaListNode* node) { delete node; }
inline void freeRecord(JobException* exception) { delete exception; }
void freeRecord(AreaGroup* group);

template <class Job>
void freeRecord(JobCommon<Job>* job) {
    JobException* exception = job->exceptionFirst;
    while (exception != job->exceptionEnd) {
        JobException* following = exception->next;
        delete exception;
        exception = following;
    }
    delete job->exceptionEnd;
    delete static_cast<Job*>(job);
}

// ---- List operations ---------------------------------------------------------

// Links `fresh` behind `end` and makes it the end entry; returns the former
// end entry, now the last record, to be filled.
template <class Record>
Record* linkBehindEnd(Record*& end, Record* fresh) {
    Record* filled = end;
    filled->next = fresh;
    if constexpr (list_detail::HasPrev<Record>::value) fresh->prev = filled;
    fresh->next = fresh;
    end = fresh;
    return filled;
}

// Links `record` in before `position`, which may be the first record or the
// end entry.
template <class Record>
void linkBefore(Record*& first, Record* position, Record* record) {
    record->next = position;
    if (position == first) {
        first = record;
        record->prev = record;
    } else {
        record->prev = position->prev;
        position->prev->next = record;
    }
    position->prev = record;
}

// Unlinks `record`, which must not be the end entry; it is not freed.
template <class Record>
void unlinkRecord(Record*& first, Record* record) {
    if (record == first) {
        first = record->next;
    } else {
        record->prev->next = record->next;
        record->next->prev = record->prev;
    }
}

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

// Makes `list` hold only the fresh end entry `end`, freeing what it held before.
template <class Record>
void createList(RecordList<Record>& list, Record* end) {
    if (list.end) {
        freeRecordsBeforeEnd(list);
        freeRecord(list.end);
    }
    end->next = end;
    if constexpr (list_detail::HasPrev<Record>::value) end->prev = end;
    list.first = end;
    list.end = end;
    list.current = end;
}

// Fills the end entry: appends a fresh end entry (with the program's
// defaults) and returns the former end entry, now the last record.
template <class Record>
Record* appendEndEntry(RecordList<Record>& list) {
    return linkBehindEnd(list.end, newRecord<Record>(endEntriesGetDefaults()));
}

// Creates a record (with the program's defaults and its own sub-list) and
// links it in before the current record; current stays. Returns the new record.
template <class Record>
Record* insertBeforeCurrent(RecordList<Record>& list) {
    Record* record = newRecord<Record>(endEntriesGetDefaults());
    linkBefore(list.first, list.current, record);
    return record;
}

// Unlinks and frees the current record, which must not be the end entry; the
// record that followed it becomes current.
template <class Record>
void removeCurrent(RecordList<Record>& list) {
    Record* removed = list.current;
    unlinkRecord(list.first, removed);
    list.current = removed->next;
    freeRecord(removed);
}

// Appends a fresh exception end entry to `job`'s exception list and returns
// the former end entry, now its last exception.
template <class Job>
JobException* appendException(JobCommon<Job>& job, bool withDefaults = endEntriesGetDefaults()) {
    return linkBehindEnd(job.exceptionEnd, newRecord<JobException>(withDefaults));
}

// Frees the members of `group`; its member end entry stays as the whole list.
void clearMembers(AreaGroup& group);

// Appends a fresh member end entry to `group` and returns the former end
// entry, now its last member.
inline AreaListNode* appendMember(AreaGroup& group) {
    return linkBehindEnd(group.memberEnd, newRecord<AreaListNode>(false));
}
