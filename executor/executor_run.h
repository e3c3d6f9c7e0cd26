// The executor's run from start to end: command line, single-instance lock,
// configuration file, log, squish.cfg, the message-base library, the jobs by
// priority, the optional wait for a key, and the end.
#pragma once

// Returns the process exit code: 0 after a normal run, 255 after a fatal
// error (an exhausted heap ends the process with 1).
int runExecutor(int argc, char** argv);

// Called when an allocation fails: reports it, ends the message-base library
// and the log, and ends the process with exit code 1.
[[noreturn]] void outOfMemoryHandler();
