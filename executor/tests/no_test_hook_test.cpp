// The tulmex that is installed carries no fault injection: TULM_FAULT and
// TULM_FAULT_MARK in its environment change nothing, and the program file
// holds neither their names, nor the test build's batch bound
// (TULM_BATCH_MESSAGES), nor the test build's functions. The test build
// beside it (tulmex_faults) holds both, so the check of the file can fail.
#include "job_run_check.h"

#include <gtest/gtest.h>

namespace {

class NoTestHook : public ::testing::TestWithParam<const char*> {};

TEST_P(NoTestHook, FaultVariablesChangeNothing) {
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    const JobTraits& move = JOBS[0];
    for (const Scenario& scenario : {Scenario{&move, AREA_FORMAT_SQUISH, AREA_FORMAT_MSG, "none"},
                                     Scenario{&move, AREA_FORMAT_MSG, AREA_FORMAT_SQUISH, "none"}}) {
        SCOPED_TRACE(std::string(formatName(scenario.sourceFormat)) + " to " + formatName(scenario.destinationFormat));
        JobRunCheck check(scenario);
        Node node;
        check.makeNode(node);
        const std::string mark = node.file("fault.fired");
        RunOptions options;
        options.environment = {{"TULM_FAULT", GetParam()}, {"TULM_FAULT_MARK", mark}};
        RunResult run = check.run(node, options);
        std::ostringstream failures;
        check.checkRun(node, run, false, false, failures);
        EXPECT_TRUE(failures.str().empty()) << failures.str();
        EXPECT_FALSE(std::filesystem::exists(mark)) << "the installed tulmex created the fault mark";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFaultAtTheFirstCall, NoTestHook, ::testing::Values("kill:1", "enospc:1", "eio:1"));

TEST(NoTestHookInProgramFile, OnlyTheTestBuildHoldsTheFaultInjection) {
    const struct {
        const char* program;
        bool holdsHook;
    } programs[] = {{TULMEX_PATH, false}, {TULMEX_FAULTS_PATH, true}};
    for (const auto& program : programs) {
        const std::string bytes = readFileBytes(program.program);
        ASSERT_FALSE(bytes.empty()) << program.program;
        for (const char* name : {"TULM_FAULT", "TULM_BATCH_MESSAGES", "setFileFault", "fileCallMayProceed"})
            EXPECT_EQ(bytes.find(name) != std::string::npos, program.holdsHook) << program.program << ": " << name;
    }
}

}  // namespace
