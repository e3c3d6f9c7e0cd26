/*
 * Fills in JobKind for RejectJob so that JobScan runs Reject jobs, with Delete as the source
 * change. Its action reads the matched message whole from the source area and hands header and
 * text to writeRejectNotice for the destination area. A message that cannot be opened or read, or
 * a notice that cannot be written, ends the run.
 */
#include "forward_notice.h"
#include "job_scan.h"
#include "stored_message.h"

template <>
struct JobKind<RejectJob> {
    static constexpr const char* criteriaHeading = "Reject:(";
    static constexpr const char* reportHeading = "Rejected Msg (";
    static constexpr const char* action = "rejecting";  // in the failure lines
    static constexpr bool hasDestination = true;
    static constexpr bool hasIndexShortcut = false;

    static bool needsDestinationArea(const RejectJob&) { return true; }
    static SourceChange sourceChange(const RejectJob&) { return SourceChange::Delete; }

    static ActionOutcome act(JobScan<RejectJob>& scan) {
        StoredMessage message;
        // The switch covers every ReadResult, so only a message read whole reaches the notice.
        switch (readStoredMessage(*scan.area, scan.number, message)) {
        case ReadResult::NotOpened:
            reportLine("\aCan't open message #" + IString::number(scan.number));
            return ActionOutcome::RunEnds;
        case ReadResult::NotRead: reportLine("Can't read message"); return ActionOutcome::RunEnds;
        case ReadResult::Read: break;
        }
        return writeRejectNotice(scan.job, message.header, message.text, scan.destinationArea) ? ActionOutcome::Done
                                                                                               : ActionOutcome::RunEnds;
    }
};

void runRejectJob(RejectJob& job) { JobScan<RejectJob>(job).run(); }
