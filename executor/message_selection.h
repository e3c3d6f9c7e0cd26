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

// 1 when some exception from `first` up to `end` (exclusive) matches `header`.
int matchesException(JobException* first, JobException* end, const MessageHeader& header);

namespace selection_detail {

// Lower-cases `pattern` in place; true when it is "*" or equals `text`
// (already lower-case).
bool namePatternMatches(IString& pattern, const IString& text);

template <class Job>
constexpr bool refusesReceived = std::is_same_v<Job, CopyJob> || std::is_same_v<Job, ForwardJob>;

}  // namespace selection_detail

// 1 when `header` satisfies every criterion of `job` and matches none of its
// exceptions. Copy and Forward jobs with unreceivedOnly also refuse a message
// marked received.
template <class Job>
int matchesJob(Job& job, const MessageHeader& header) {
    using namespace selection_detail;
    if (!namePatternMatches(job.fromName, headerText(header.fromName).lowerCase())) return 0;
    if (!matchAddress(job.fromAddress, header.origin)) return 0;
    if (!namePatternMatches(job.toName, headerText(header.toName).lowerCase())) return 0;
    if (!matchAddress(job.toAddress, header.destination)) return 0;
    job.subject = job.subject.lowerCase();
    if (job.subject != "*" && (job.subject.isEmpty() || !headerText(header.subject).lowerCase().includes(job.subject)))
        return 0;
    if constexpr (refusesReceived<Job>) {
        if (job.unreceivedOnly && (header.attributes & ATTR_RECEIVED)) return 0;
    }
    return matchesException(job.exceptionFirst, job.exceptionEnd, header) ? 0 : 1;
}
