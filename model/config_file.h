// The binary configuration file: a 4-byte little-endian magic, the sysop's
// name and the squish.cfg directory as lines, then tagged records up to the
// end of the file (one tag byte, then the record body). A line is the text's
// bytes up to its first NUL, then a line feed; nothing is escaped.
#pragma once

#include "istring.h"

#include <cstdint>
#include <iosfwd>
#include <sstream>

constexpr std::uint32_t CONFIG_MAGIC = 0x04EE75C2;
constexpr std::uint32_t CONFIG_MAGIC_V08 = 0x016A6274;  // the older layout

constexpr int TAG_MOVE_JOB = 10;
constexpr int TAG_MOVE_EXCEPTION = 11;
constexpr int TAG_LEGACY = 12;  // 8 bytes, never written
constexpr int TAG_COPY_JOB = 13;
constexpr int TAG_COPY_EXCEPTION = 14;
constexpr int TAG_FORWARD_JOB = 15;
constexpr int TAG_FORWARD_EXCEPTION = 16;
constexpr int TAG_REJECT_JOB = 17;
constexpr int TAG_REJECT_EXCEPTION = 18;
constexpr int TAG_KILL_JOB = 19;
constexpr int TAG_KILL_EXCEPTION = 20;
constexpr int TAG_AREA_GROUP = 21;
constexpr int TAG_LOG_FILE = 22;

// Marker lines that end a text block or a member list.
constexpr const char* FORWARD_TEXT_MARKER = "_FWEOT_";
constexpr const char* REJECT_TEXT_MARKER = "_RJEOT_";
constexpr const char* MEMBER_LIST_MARKER = "EOAL";

// Reads the whole file `fileName` into `in` and then its magic; 0 when the
// file cannot be read, is not a regular file or holds fewer than 4 bytes.
std::uint32_t openConfigurationFile(const IString& fileName, std::istringstream& in);
// The same of the file open for reading at `descriptor`.
std::uint32_t openConfigurationFile(int descriptor, std::istringstream& in);

// Reads every byte up to the next line feed, which is consumed and dropped;
// at the end of the input, the bytes read so far.
IString readLine(std::istream& in);

// Writes the text up to its first NUL byte, then a line feed.
void writeLine(std::ostream& out, const IString& text);

// Acts on one record whose tag byte has been read: a job is appended to its
// list and becomes current, an exception is appended to its type's current
// job, a group to the group list, a log-file record sets LogFile. Returns
// false, reading nothing, for TAG_LEGACY and for a byte that is no tag.
bool readConfigurationRecord(int tag, std::istream& in);
