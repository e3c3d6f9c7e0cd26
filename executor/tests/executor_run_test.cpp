/*
 * Checks in a death-test child that outOfMemoryHandler prints its message, writes it and the end
 * line to the open log, and exits with status 1.
 */
#include "console_log.h"
#include "executor_globals.h"
#include "executor_run.h"
#include "node_fixture.h"

#include <gtest/gtest.h>

TEST(OutOfMemoryHandler, ReportsEndsTheLogAndExitsWithOne) {
    TempDir dir;
    const std::string log = dir.file("run.log");
    EXPECT_EXIT(
        {
            LogFile = log.c_str();
            openLog();
            logLine("Begin");
            outOfMemoryHandler();
        },
        ::testing::ExitedWithCode(1), "^Operator new failed: no storage is available.\n$");
    // The parent reads the log the child wrote, so the handler's lines must reach the file before
    // the child exits.
    EXPECT_EQ(unstamped(readFileBytes(log)),
              "@ Begin\n@ Operator new failed: no storage is available.\n@ End CORVANDER/2 0.95\n\n");
}
