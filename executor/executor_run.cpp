/*
 * Drives one executor run. It parses the command line into the global switches, takes the
 * single-instance lock, loads the configuration and squish.cfg, and starts the log and the
 * message-base library. It then runs the enabled job lists by priority and ends the library, the
 * log and the lock in that order. A stop signal cuts the lock wait or the job loop short and makes
 * the exit code 128 plus the signal. A failed allocation goes to outOfMemoryHandler.
 */
#include "executor_run.h"

#include "area_lookup.h"
#include "config_loading.h"
#include "config_model.h"
#include "console_log.h"
#include "executor_globals.h"
#include "job_runs.h"
#include "keyboard.h"
#include "msgapi.h"
#include "named_lock.h"
#include "owner_rights.h"
#include "squish_cfg.h"
#include "stop_signals.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr char OUT_OF_MEMORY[] = "Operator new failed: no storage is available.";

struct Switch {
    const char* text;
    std::int32_t* flag;
};

const Switch SWITCHES[] = {
    {"-m", &RunMoveJobs},  {"-f", &RunForwardJobs},  {"-r", &RunRejectJobs}, {"-c", &RunCopyJobs}, {"-k", &RunKillJobs},
    {"-d", &ShowCriteria}, {"-a", &ScanAllMessages}, {"-t", &TestMode},      {"-w", &WaitForKey},
};

void setSwitch(const IString& argument) {
    for (const Switch& option : SWITCHES)
        if (argument.subString(1, 2).equalsIgnoringCase(option.text)) *option.flag = 1;
}

// Takes the lock, waiting while another executor holds it; false after
// reporting why it could not be had, or when a stop signal ended the wait.
bool takeLock(NamedLock& lock) {
    switch (lock.open()) {
    case NamedLock::OpenResult::OpenFailed:
        consoleLine("MutexOpenError: " + IString::number(lock.errorNumber()));
        consoleLine(lock.problem().c_str());
        return false;
    case NamedLock::OpenResult::CreateFailed:
        consoleLine("MutexCreateError: " + IString::number(lock.errorNumber()));
        consoleLine(lock.problem().c_str());
        return false;
    case NamedLock::OpenResult::Opened: break;
    }
    // tryAcquire comes first, so the waiting lines appear only when another executor actually
    // holds the lock.
    if (!lock.tryAcquire()) {
        consoleLine("Corvander/2 is running in another task!");
        consoleLine("Waiting for it's termination ....");
        flushOutput();
        if (!lock.acquire()) return false;
    }
    consoleLine("Working, please wait ....");
    return true;
}

void startLog() {
    if (LogFile.isEmpty()) LogFile = "tulm2.log";
    openLog();
    logLine("Begin " + ProgramId);
    if (TestMode) logContinuation(">> TESTMODE <<");
}

int startLibrary() {
    ApiInfo info;
    info.requestedVersion = 0;
    // The library's default zone is the main address's zone, or 0 when squish.cfg names no
    // address.
    info.defaultZone =
        OwnAddressList.first != OwnAddressList.end ? static_cast<std::uint16_t>(OwnAddressList.first->address.zone) : 0;
    if (startMessageApi(info) == 0) return 0;
    consoleLine("\aCan't open MsgApi!!");
    logLine("Can't open MsgApi");
    return FATAL;
}

template <class Job>
void runJobsOfPriority(RecordList<Job>& list, std::int32_t flag, std::int32_t priority) {
    if (!flag) return;
    // The stop signal is checked between jobs, so a signal ends the list after the current job.
    for (Job* job = list.first; job != list.end && stopSignal() == 0; job = job->next) {
        if (job->priority != priority) continue;
        // A source beginning with '[' goes to expandAreaGroup instead of runJob.
        if (job->source.charAt(1) == '[')
            expandAreaGroup(*job);
        else
            runJob(*job);
    }
}

void runJobs() {
    // Every enabled list runs at priority 9 before any list at 8. Within one priority the order is
    // move, copy, forward, reject, kill. Example: a kill job at 9 runs before a move job at 8.
    for (std::int32_t priority = 9; priority >= 1; --priority) {
        runJobsOfPriority(MoveJobList, RunMoveJobs, priority);
        runJobsOfPriority(CopyJobList, RunCopyJobs, priority);
        runJobsOfPriority(ForwardJobList, RunForwardJobs, priority);
        runJobsOfPriority(RejectJobList, RunRejectJobs, priority);
        runJobsOfPriority(KillJobList, RunKillJobs, priority);
    }
}

// The line that says a stop signal ended the run early; its exit code.
int reportStop() {
    IString text = "Run ended by signal " + IString::number(stopSignal());
    consoleLine(text);
    logLine("!!" + text);
    // Example: signal 15 gives exit code 143.
    return 128 + stopSignal();
}

// The "End" line, the empty line and the log's close; allocates nothing, so
// that the out-of-memory handler can use it.
void endLog() {
    // A stack buffer keeps this path free of heap allocation, and snprintf cuts a longer line to
    // 63 characters.
    char endLine[64];
    std::snprintf(endLine, sizeof endLine, "End %s", ProgramId.c_str());
    logLine(endLine);
    logEmptyLine();
    closeLog();
}

void endRun() {
    stopMessageApi();
    endLog();
}

}  // namespace

void outOfMemoryHandler() {
    // Stopping the library or logging may itself fail to allocate and re-enter the handler; the
    // flag sends that second call down the short path.
    static bool handling = false;
    if (handling) {
        // Ending the library needed memory too: the log is ended without it.
        endLog();
        // _Exit ends the process at once, without exit handlers or static destructors.
        std::_Exit(1);
    }
    handling = true;
    // What the action at hand said so far stands before the failure line.
    releaseHeldOutput();
    flushOutput();
    std::fputs(OUT_OF_MEMORY, stderr);
    std::fputc('\n', stderr);
    logLine(OUT_OF_MEMORY);
    flushOutput();
    stopMessageApi();
    endLog();
    std::exit(1);
}

int runExecutor(int argc, char** argv) {
    // The handler is installed first, so that every later failed new reaches it.
    std::set_new_handler(outOfMemoryHandler);
    catchStopSignals();
    consoleLine(ProgramId);

    IString configFile = argc > 1 ? IString(argv[1]) : IString();
    for (int i = 2; i < argc; ++i) setSwitch(argv[i]);
    if (TestMode) consoleLine(">> Testmode <<");

    const Descriptor config = openConfiguration(configFile);
    if (!takeOwnersRights(configFile, config)) return FATAL;

    NamedLock lock("\\SEM32\\TULMEX");
    // A wait ended by a stop signal is reported as a stop, not as a fatal error.
    if (!takeLock(lock)) return stopSignal() != 0 ? reportStop() : FATAL;

    createExecutorLists();
    if (loadConfigurationFile(configFile, config) != 0) return FATAL;
    // The log starts only after the configuration is loaded, because LogFile comes from it.
    startLog();

    IString squishCfg = squishCfgFileName();
    if (readSquishCfg(squishCfg) == 0) {
        consoleLine("Invalid Squish-File: " + squishCfg);
        logLine("!Invalid Squish-File: " + squishCfg);
        return FATAL;
    }
    if (startLibrary() != 0) return FATAL;

    runJobs();

    if (WaitForKey && stopSignal() == 0) {
        consoleLine("Press any key ");
        flushOutput();
        waitForKey();
    }
    int code = stopSignal() != 0 ? reportStop() : 0;
    // The library and the log end before the lock is released, so a waiting executor starts only
    // after this log is closed.
    endRun();
    lock.release();
    return code;
}
