/*
 * Fits the shared job scan to Forward jobs. Each matched message is forwarded into the destination
 * area, and its source is marked received only when the job sets setReceived. A Squish source
 * selected by recipient alone is scanned through its index, and each report gets a line naming the
 * forward's recipient and address.
 */
#include "forward_notice.h"
#include "job_scan.h"
#include "squish_index_scan.h"

template <>
struct JobKind<ForwardJob> {
    static constexpr const char* criteriaHeading = "Forward:(";
    static constexpr const char* reportHeading = "Forwarded Msg (";
    static constexpr const char* action = "forwarding";  // in the failure lines
    static constexpr bool hasDestination = true;
    static constexpr bool hasIndexShortcut = true;

    static bool needsDestinationArea(const ForwardJob&) { return true; }

    static SourceChange sourceChange(const ForwardJob& job) {
        return job.setReceived ? SourceChange::MarkReceived : SourceChange::None;
    }

    // A forward that is not written is neither marked received nor reported;
    // the run goes on.
    static ActionOutcome act(JobScan<ForwardJob>& scan) {
        // A failed forward yields NotDone, not RunEnds, so the scan goes on to the next message.
        return forwardMessage(scan.job, *scan.area, scan.number, scan.header, scan.destinationArea, *scan.source)
                   ? ActionOutcome::Done
                   : ActionOutcome::NotDone;
    }

    static void scanIndex(JobScan<ForwardJob>& scan) {
        const ForwardJob& job = scan.job;
        scanSquishIndex(scan, {"Fwd. to: " + job.forwardToName + ", " + formatAddress(job.forwardToAddress)});
    }
};

void runForwardJob(ForwardJob& job) { JobScan<ForwardJob>(job).run(); }
