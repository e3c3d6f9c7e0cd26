// The real tulmex on real bases, in its test build (tulmex_faults), made to
// fail at every call of the message-base library that writes: the process is killed at the k-th call,
// or the k-th and every later call fails with ENOSPC, or only the k-th with
// EIO, for every k until a run no longer reaches it; with the program's own
// batch bound (the whole run is one batch) and with batches of 1 and 5
// messages, so that runs are cut inside and between batches. After each run:
// - no message is lost: each source message is in the source or, whole, in
//   the destination (for Reject: its notice); only Move and Reject may leave
//   a message in both, at most one batch of them;
// - no false report: every reported message is in the destination's files,
//   and none is reported twice; every report in the log has its change in
//   the bases (deleted, copied, marked), and the console shows none the log
//   lacks;
// - Copy and Forward mark a message received only when its copy is there;
// - a run that was not killed exits normally, and unless it reports the
//   job's failure lines it has done the whole job;
// - both bases are consistent by the raw checker, take a further message
//   through the library, and a second and a third run on them succeed
//   without an error line.
#include "job_run_check.h"

#include <gtest/gtest.h>

namespace {

std::vector<Scenario> allScenarios() {
    std::vector<Scenario> all;
    const std::int16_t formats[] = {AREA_FORMAT_SQUISH, AREA_FORMAT_MSG};
    for (const JobTraits& job : JOBS)
        for (std::int16_t source : formats)
            for (std::int16_t destination : formats) {
                if (job.type == JobType::Kill && destination != source) continue;
                for (const char* fault : {"kill", "enospc", "eio"})
                    for (std::size_t batch : {0, 1, 5}) all.push_back({&job, source, destination, fault, batch});
            }
    return all;
}

class FaultMatrix : public ::testing::TestWithParam<Scenario> {
protected:
    // One run with the fault at call `k`; false when the fault did not fire.
    bool runWithFault(int k, std::ostringstream& failures) const {
        JobRunCheck check(GetParam());
        Node node;
        check.makeNode(node);
        const std::string mark = node.file("fault.fired");
        RunResult run = check.run(node, faultOptions(GetParam().fault, k, mark, GetParam().batch));
        bool fired = std::filesystem::exists(mark);
        bool killed = fired && std::string(GetParam().fault) == "kill";
        check.checkRun(node, run, fired && !killed, killed, failures);
        check.appendAndRunAgain(node, failures);
        return fired;
    }
};

TEST_P(FaultMatrix, NothingLostNoFalseReportBasesConsistent) {
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    int k = 1;
    for (;; ++k) {
        std::ostringstream failures;
        bool fired = runWithFault(k, failures);
        ASSERT_TRUE(failures.str().empty()) << "fault " << GetParam().fault << " at call " << k << ":\n"
                                            << failures.str();
        if (!fired) break;
        ASSERT_LT(k, 100000) << "the runs never get past the fault";
    }
    EXPECT_GT(k, 1) << "the fault never fired: the library's I/O layer does not take TULM_FAULT";
}

INSTANTIATE_TEST_SUITE_P(AllJobsAndFormats, FaultMatrix, ::testing::ValuesIn(allScenarios()), scenarioName);

}  // namespace
