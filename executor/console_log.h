// The executor's two outputs: console lines on standard output and the log
// file. A log event's first line begins with the 20-character stamp
// "dd.mm.yy HH:MM:SS : ", its further lines with 20 blanks. Both outputs are
// buffered; flushOutput writes them out (after every job run, before every
// wait and at the end). None of these allocates, so the out-of-memory
// handler can use them.
#pragma once

#include "istring.h"

void consoleLine(const char* text);

// Opens LogStream for appending on LogFile; a log that does not open is not
// written.
void openLog();
void closeLog();

// A log line behind the log stamp.
void logLine(const char* text);
// A further line of the same event, behind 20 blanks.
void logContinuation(const char* text);
// A line with no text at all.
void logEmptyLine();

// The same text on the console and as a log line.
void reportLine(const char* text);

// A failed action of a job: "\aError while " + action on the console and
// "!!Error while " + action in the log.
void reportFailure(const char* action);

void flushOutput();
