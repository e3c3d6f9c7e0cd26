// The records that the lines of a list were built from, kept by identity:
// line n stands for the n-th record kept. The lines stand for a list only
// while the list holds exactly these records in this order, whatever their
// texts; a record freed and another made in its memory is not one of them.
#pragma once

#include <cstdint>
#include <vector>

#include "config_records.h"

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
