/*
 * Gives records their identities, their defaults and their copying. Each job type's setDefaults
 * fills the shared criteria through setCommonDefaults, then sets its own fields. copyJob
 * duplicates a job's data and its exception list but keeps the target's list links and exception
 * end entry. It copies exceptions through appendException, so the target must already hold its
 * exception end entry, as newRecord gives it.
 */
#include "config_records.h"

#include "config_lists.h"
#include "node_address.h"

#include <atomic>

namespace {

// Every part is -1, the same value parseAddress gives for "*".
const FidoAddress ANY_ADDRESS{-1, -1, -1, -1};

}  // namespace

std::uint64_t RecordIdentity::next() {
    // One counter serves every record type and starts at 0, so the first identity is 1. The atomic
    // increment keeps two records from ever getting the same value.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void JobException::setDefaults() {
    fromName = "*";
    toName = "*";
    setAddress(fromAddress, parseAddress("*"));
    setAddress(toAddress, parseAddress("*"));
    subject = "*";
    fromSysop = 0;
    toSysop = 0;
}

void JobException::assign(const JobException& source) {
    fromName = source.fromName;
    toName = source.toName;
    setAddress(fromAddress, source.fromAddress);
    setAddress(toAddress, source.toAddress);
    subject = source.subject;
    fromSysop = source.fromSysop;
    toSysop = source.toSysop;
}

template <class Job>
void JobCommon<Job>::setCommonDefaults() {
    comment = "";
    source = "";
    fromName = "*";
    toName = "*";
    setAddress(fromAddress, ANY_ADDRESS);
    setAddress(toAddress, ANY_ADDRESS);
    subject = "*";
    // This is the lowest value of the range 1..9, so a default job runs after every higher
    // priority.
    priority = 1;
}

template <class Job>
void JobCommon<Job>::copyJob(const Job& source) {
    // The whole-record assignment also copies source's links and exception pointers. They are
    // saved before and restored after, so this job stays in its own list and keeps its own
    // exceptions. The identity stays because RecordIdentity's assignment keeps the target's value.
    Job& target = static_cast<Job&>(*this);
    Job* const keptPrev = prev;
    Job* const keptNext = next;
    JobException* const keptFirst = exceptionFirst;
    JobException* const keptEnd = exceptionEnd;
    target = source;
    prev = keptPrev;
    next = keptNext;
    exceptionFirst = keptFirst;
    exceptionEnd = keptEnd;

    // appendException turns the current end entry into the copy and links a fresh end entry
    // without defaults, because assign overwrites every data field anyway.
    for (const JobException* exception = source.exceptionFirst; exception != source.exceptionEnd;
         exception = exception->next)
        appendException(*this, false)->assign(*exception);
    // The end entry holds data too, so it is copied last, after all exceptions are linked.
    exceptionEnd->assign(*source.exceptionEnd);
}

void KillJob::setDefaults() { setCommonDefaults(); }

void MoveJob::setDefaults() {
    setCommonDefaults();
    destination = "";
}

void CopyJob::setDefaults() {
    setCommonDefaults();
    unreceivedOnly = 1;
    setReceived = 1;
    destinationKind = DESTINATION_AREA;
    destination = "";
}

void RejectJob::setDefaults() {
    setCommonDefaults();
    destination = "";
    killSent = 1;
    crash = 0;
    hold = 0;
    isPrivate = 1;
    appendText = "";
}

void ForwardJob::setDefaults() {
    setCommonDefaults();
    unreceivedOnly = 1;
    setReceived = 1;
    destination = "";
    forwardToName = "";
    // The forward target is all zero, not the -1 wildcard that the criteria addresses get.
    setAddress(forwardToAddress, FidoAddress{0, 0, 0, 0});
    killSent = 1;
    crash = 0;
    hold = 0;
    isPrivate = 1;
    appendText = "";
}

template struct JobCommon<KillJob>;
template struct JobCommon<MoveJob>;
template struct JobCommon<CopyJob>;
template struct JobCommon<RejectJob>;
template struct JobCommon<ForwardJob>;
