/*
 * Specializes JobKind for CopyJob so that the shared JobScan run copies each matched message. The
 * traits give JobScan the headings and the failure word, and open a destination area only for area
 * destinations. They mark copied sources received when the job asks, and allow a Squish area to be
 * scanned through its index. act copies to the area with a note line naming the source tag and
 * program, or to the report file; a failure is reported and ends the run.
 */
#include "job_scan.h"
#include "message_copy.h"
#include "squish_index_scan.h"

template <>
struct JobKind<CopyJob> {
    static constexpr const char* criteriaHeading = "COPY: (";
    static constexpr const char* reportHeading = "Copied Msg (";
    static constexpr const char* action = "copying";  // in the failure lines
    static constexpr bool hasDestination = true;
    static constexpr bool hasIndexShortcut = true;

    static bool needsDestinationArea(const CopyJob& job) { return job.destinationKind == DESTINATION_AREA; }

    static SourceChange sourceChange(const CopyJob& job) {
        return job.setReceived ? SourceChange::MarkReceived : SourceChange::None;
    }

    static ActionOutcome act(JobScan<CopyJob>& scan) {
        if (copy(scan) == 0) return ActionOutcome::Done;
        scan.reportFailure();
        return ActionOutcome::RunEnds;
    }

    static void scanIndex(JobScan<CopyJob>& scan) { scanSquishIndex(scan, {}); }

private:
    // 0 when the message is copied to the job's area or report file; a
    // destination kind that is neither copies nothing and fails.
    static int copy(JobScan<CopyJob>& scan) {
        const CopyJob& job = scan.job;
        if (job.destinationKind == DESTINATION_AREA)
            return copyMessageToArea(*scan.area, scan.number, scan.destinationArea,
                                     "->Note: Message copied from " + scan.source->tag + " by " + ProgramId + "\r\r");
        if (job.destinationKind == DESTINATION_FILE)
            return copyMessageToFile(*scan.area, scan.number, job.destination, scan.source->tag);
        return FATAL;
    }
};

void runCopyJob(CopyJob& job) { JobScan<CopyJob>(job).run(); }
