// The executor's two outputs: console lines on standard output and the log
// file. A log event's first line begins with the 20-character stamp
// "dd.mm.yy HH:MM:SS : ", its further lines with 20 blanks.
//
// Both outputs are gathered in memory and written only by flushOutput, which
// the run calls where it holds no base lock: when a job starts, after every
// committed batch of changes, before every wait and at the end. The log gets
// one write per flush. A control character inside a line (other than the
// bells that open the program's own texts) is shown as '^' and a letter, so
// that texts from messages and squish.cfg cannot start a line of their own.
// None of these allocates, so the out-of-memory handler can use them.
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

// Lines written from holdOutput to stopHoldingOutput are held apart, and
// join the rest at releaseHeldOutput: so a job's failure lines stand behind
// the reports of the messages it committed before them.
void holdOutput();
void stopHoldingOutput();
void releaseHeldOutput();

// Writes what both outputs gathered: the log first, then the console.
void flushOutput();
