// Records of a list by position, as the pages' lists show them: line n stands
// for the n-th record counted from `first`; the end entry, when a list shows
// it, stands on the line after the last record.
#pragma once

// The number of records from `first` up to, not including, `end`.
template <class Record>
long recordCount(const Record* first, const Record* end) {
    long count = 0;
    for (const Record* record = first; record != end; record = record->next) ++count;
    return count;
}

// The record `position` steps along next from `first`; `end` for the
// position after the last record; null for a position outside the list.
template <class Record>
Record* recordAt(Record* first, Record* end, long position) {
    if (position < 0) return nullptr;
    Record* record = first;
    for (; position > 0 && record != end; --position) record = record->next;
    return position == 0 ? record : nullptr;
}

// The number of steps along next from `first` to `record` (the record count
// for `end`); -1 when `record` is not in the list.
template <class Record>
long positionOf(const Record* first, const Record* end, const Record* record) {
    long position = 0;
    for (const Record* walk = first; walk != end; walk = walk->next, ++position)
        if (walk == record) return position;
    return record == end ? position : -1;
}
