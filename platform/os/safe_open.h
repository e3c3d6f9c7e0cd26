// Opening the files the programs write or create (and the configuration file
// they read), so that what another user has put in their place can neither
// turn a write elsewhere, nor pass off a file of someone else's as theirs, nor
// stop the program. A process run by root in a directory of another user's
// keeps to these rules:
// - A symbolic link on the way is followed only when it belongs to the
//   running user or to root, or when it belongs to the owner of the directory
//   that holds it and what it leads to belongs to that same owner (a missing
//   file: its directory).
// - Only a regular file is opened. A FIFO, a device or a directory in its
//   place fails at once; the open never waits for a FIFO's reader or writer.
// - A file with more than one name is opened only when it belongs to the
//   owner of its directory (another name may lie in a directory of anyone's).
// - A file created while running as root takes the owner and group of its
//   directory and the permission bits of that owner's other files there (of
//   those whose names end alike when there are any); with no such file, the
//   bits of 0666 less the umask.
// Each call returns a close-on-exec descriptor, or -1 with errno set: EPERM
// for a link or file refused by these rules, ENXIO for a file that is not a
// regular file.
#pragma once

#include <fstream>
#include <string>

// Opens `path` with `flags`: O_WRONLY or O_RDWR, with O_APPEND, O_CREAT and
// O_EXCL as wanted (never O_TRUNC).
int openForWriting(const std::string& path, int flags);

// Opens the existing file `path` for reading by the same rules.
int openForReading(const std::string& path);

// Opens `name` in the directory `directory` as openForWriting does, but a
// link there is never followed. A file created takes its permission bits
// from the files there whose names end in `like`.
int openForWritingAt(int directory, const char* name, int flags, const char* like);

// The directory at `path`, opened for reading and for creating files in it
// (links on the way are followed by the rule above).
int openDirectoryForWriting(const std::string& path);

// Opens `stream` for appending on `path` (created when missing) as
// openForWriting does; false, with the stream closed, when it cannot.
bool openForAppending(std::ofstream& stream, const std::string& path);
