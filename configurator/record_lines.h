// The records that the lines of a list were built from, kept by identity:
// line n stands for the n-th record kept. The lines stand for a list only
// while the list holds exactly these records in this order, whatever their
// texts; a record freed and another made in its memory is not one of them.
#pragma once

#include <cstdint>
#include <vector>

#include "config_records.h"

// The record with `identity` from `first` up to `end` (that one included); null when none has it.
template <class Record>
Record* recordWithIdentity(Record* first, Record* end, std::uint64_t identity) {
    for (Record* record = first;; record = record->next) {
        if (record->identity.value() == identity) return record;
        if (record == end) return nullptr;
    }
}

class RecordLines {
public:
    // Keeps the records from `first` up to `end`; `end` itself too with `withEnd`.
    template <class Record>
    void keep(const Record* first, const Record* end, bool withEnd) {
        identities_ = identitiesOf(first, end, withEnd);
    }

    // Adds `record` as the last line.
    template <class Record>
    void append(const Record* record) {
        identities_.push_back(record->identity.value());
    }

    // No line stands for a record.
    void forget() { identities_.clear(); }

    template <class Record>
    bool standFor(const Record* first, const Record* end, bool withEnd) const {
        return !identities_.empty() && identities_ == identitiesOf(first, end, withEnd);
    }

    long count() const { return static_cast<long>(identities_.size()); }

    // The identity of the record that line `line` stood for when the lines
    // were built; 0 (no record's) for a line that does not stand for one.
    std::uint64_t identityOn(long line) const {
        return line >= 0 && line < count() ? identities_[static_cast<std::size_t>(line)] : 0;
    }
    // The line that stands for the record with `identity`; -1 when none does.
    long lineOf(std::uint64_t identity) const {
        for (std::size_t line = 0; line < identities_.size(); ++line)
            if (identity != 0 && identities_[line] == identity) return static_cast<long>(line);
        return -1;
    }

private:
    template <class Record>
    static std::vector<std::uint64_t> identitiesOf(const Record* first, const Record* end, bool withEnd) {
        std::vector<std::uint64_t> identities;
        for (const Record* record = first; record != end; record = record->next)
            identities.push_back(record->identity.value());
        if (withEnd) identities.push_back(end->identity.value());
        return identities;
    }

    std::vector<std::uint64_t> identities_;
};
