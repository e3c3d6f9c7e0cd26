// Whether a message is one that a job acts on, and the executor's text form
// of node addresses.
//
// Names and subjects are compared ignoring the case of A-Z. The job's and the
// exception's fields (and SysopName) are lower-cased in place as they are
// compared, and stay so for the rest of the run; the message's texts are
// lower-cased in copies.
#pragma once

#include "config_model.h"
#include "istring.h"
#include "msgapi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A fixed text field of a message header (NUL-ended, or full without NUL).
template <std::size_t N>
IString headerText(const char (&field)[N]) {
    return IString(field, strnlen(field, N));
}

// 1 when every part of `pattern` is -1 or equals that part of `address`.
int matchAddress(const FidoAddress& pattern, const FidoAddress& address);

// zone:net/node.point with unsigned parts, ending in "*" at the first unset
// part; `noPoint` leaves the point out.
IString formatAddress(const FidoAddress& address, bool noPoint = false);

// Room for the longest text of formatAddress, its NUL included.
constexpr std::size_t ADDRESS_TEXT_SIZE = 24;
// The same text into `text` (ADDRESS_TEXT_SIZE bytes, NUL-ended) without
// allocating; returns its length.
std::size_t formatAddressInto(const FidoAddress& address, bool noPoint, char* text);

// 1 when some exception from `first` up to `end` (exclusive) matches `header`.
int matchesException(JobException* first, JobException* end, const MessageHeader& header);

namespace selection_detail {

// Lower-cases `pattern` in place; true when it is "*" or equals `text`
// (already lower-case).
bool namePatternMatches(IString& pattern, const IString& text);

// Lower-cases `pattern` in place; true when it is "*" or equals the header
// field `field` of `size` bytes, lower-cased.
bool namePatternMatchesField(IString& pattern, const char* field, std::size_t size);

// Lower-cases `pattern` in place; true when it is "*", or not empty and
// found in the header field `field` of `size` bytes, lower-cased.
bool subjectPatternMatchesField(IString& pattern, const char* field, std::size_t size);

template <class Job>
constexpr bool refusesReceived = std::is_same_v<Job, CopyJob> || std::is_same_v<Job, ForwardJob>;

}  // namespace selection_detail

// 1 when `header` satisfies every criterion of `job` and matches none of its
// exceptions. Copy and Forward jobs with unreceivedOnly also refuse a message
// marked received.
template <class Job>
int matchesJob(Job& job, const MessageHeader& header) {
    using namespace selection_detail;
    if (!namePatternMatchesField(job.fromName, header.fromName, sizeof header.fromName)) return 0;
    if (!matchAddress(job.fromAddress, header.origin)) return 0;
    if (!namePatternMatchesField(job.toName, header.toName, sizeof header.toName)) return 0;
    if (!matchAddress(job.toAddress, header.destination)) return 0;
    if (!subjectPatternMatchesField(job.subject, header.subject, sizeof header.subject)) return 0;
    if constexpr (refusesReceived<Job>) {
        if (job.unreceivedOnly && (header.attributes & ATTR_RECEIVED)) return 0;
    }
    return matchesException(job.exceptionFirst, job.exceptionEnd, header) ? 0 : 1;
}
