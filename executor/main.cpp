/*
 * Entry point: runs the executor, flushes buffered output, then returns its exit code.
 */
#include "console_log.h"
#include "executor_run.h"

int main(int argc, char** argv) {
    int code = runExecutor(argc, argv);
    flushOutput();
    return code;
}
