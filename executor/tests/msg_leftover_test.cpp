// tulmex killed at each file call while it writes messages into a *.MSG
// area (test build, for every k): a kill between the temporary file's
// creation and its removal leaves ".tulm-<pid>-<n>-<r>.tmp" in the area. The
// next run, which writes into the area to finish the job, removes it: after
// that run no temporary file is left, and the job is done.
#include "job_run_check.h"

#include <gtest/gtest.h>

namespace {

// The temporary files of this system in the directory `path`.
std::vector<std::string> temporaryFiles(const std::string& path) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(".tulm-", 0) == 0) found.push_back(name);
    }
    return found;
}

class MsgLeftover : public ::testing::TestWithParam<Scenario> {};

TEST_P(MsgLeftover, NextRunRemovesTemporaryFilesOfAKilledRun) {
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    int leftBehind = 0;
    int k = 1;
    for (;; ++k) {
        JobRunCheck check(GetParam());
        Node node;
        check.makeNode(node);
        const std::string mark = node.file("fault.fired");
        check.run(node, faultOptions("kill", k, mark));
        if (!std::filesystem::exists(mark)) break;
        if (!temporaryFiles(check.destinationPath(node)).empty()) ++leftBehind;
        RunResult again = check.run(node);
        std::ostringstream failures;
        check.checkNoLoss(check.countMessages(node, failures), true, true, failures);
        EXPECT_EQ(again.exitCode, 0) << "kill at call " << k;
        EXPECT_TRUE(failures.str().empty()) << "kill at call " << k << ":\n" << failures.str() << again.out;
        EXPECT_EQ(temporaryFiles(check.destinationPath(node)), std::vector<std::string>{}) << "kill at call " << k;
        if (HasFailure()) break;
    }
    EXPECT_GT(leftBehind, 0) << "no kill left a temporary file: the test does not reach the case";
}

std::vector<Scenario> intoMsgAreas() {
    std::vector<Scenario> all;
    for (const JobTraits& job : JOBS)
        if (job.type != JobType::Kill)
            for (std::int16_t source : {AREA_FORMAT_SQUISH, AREA_FORMAT_MSG})
                all.push_back({&job, source, AREA_FORMAT_MSG, "kill"});
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryJobIntoMsg, MsgLeftover, ::testing::ValuesIn(intoMsgAreas()), scenarioName);

}  // namespace
