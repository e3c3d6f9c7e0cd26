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

    // A forward that is not written is neither marked received nor reported;
    // the run goes on. A written one is marked afterwards; when the mark is
    // not written, the run ends.
    static ActionOutcome act(JobScan<ForwardJob>& scan) {
        if (!forwardMessage(scan.job, *scan.area, scan.number, scan.header, scan.destinationArea, *scan.source))
            return ActionOutcome::NotDone;
        if (scan.job.setReceived && !scan.markReceived()) return ActionOutcome::DoneRunEnds;
        return ActionOutcome::Done;
    }

    static void scanIndex(JobScan<ForwardJob>& scan) {
        const ForwardJob& job = scan.job;
        scanSquishIndex(scan, {"Fwd. to: " + job.forwardToName + ", " + formatAddress(job.forwardToAddress)});
    }
};

void runForwardJob(ForwardJob& job) { JobScan<ForwardJob>(job).run(); }
