// The lines of a job's report that show the message: "   FROM: " from name,
// origin; "     TO: " to name, destination; "      S: " subject. A run writes
// them for every message it acts on, so they are put together without
// allocating.
#pragma once

#include "msgapi.h"

#include <cstddef>

class MessageReportLines {
public:
    static constexpr int COUNT = 3;

    explicit MessageReportLines(const MessageHeader& header);

    const char* const* begin() const { return pointers_; }
    const char* const* end() const { return pointers_ + COUNT; }

private:
    // Room for the longest line: prefix, subject field or a name field with
    // ", " and an address, and the NUL.
    static constexpr std::size_t LINE_SIZE = 128;

    char lines_[COUNT][LINE_SIZE];
    const char* pointers_[COUNT];
};
