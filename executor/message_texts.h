// Pure text builders of the messages and reports that the executor writes:
// the quoted layout of forwards and reject notices with their control lines,
// and the body filter of text reports. Message texts separate their lines
// with '\r'; report text uses '\n', the system's line end.
#pragma once

#include "fido_address.h"
#include "istring.h"
#include "msgapi.h"

#include <cstddef>
#include <cstdint>

// The source text as a forward or notice quotes it: up to the first byte 1
// (excluded) or the first "\r--- " / "\r\n--- " (only its '\r' kept), and never
// past the first NUL or `length`.
IString cutSourceText(const char* text, std::size_t length);

// Control lines of a new message, each opened by the byte 1. The address lines
// (INTL when `mainZone` equals the origin's zone, TOPT, FMPT) and `replyLines`
// go only into *.MSG areas; "PID: " + `programId` into every area.
IString newMessageControl(std::int16_t format, const FidoAddress& origin, const FidoAddress& destination,
                          std::int16_t mainZone, const IString& replyLines, const IString& programId);

// The REPLYADDR and REPLYTO control lines of a forward that is not direct.
IString replyControlLines(const IString& fromName, const FidoAddress& origin);

// What follows the quoted header block in a forward or notice: the append
// text (on top or at the end), the cut source text, the tear line and, in
// Squish areas, the origin line.
IString quotedMessageBody(bool textOnTop, const IString& appendText, const IString& cutText, std::int16_t format,
                          const FidoAddress& origin, const IString& programId);

// ">" followed by 65 dashes and '\r'.
IString dashLine();

// DOS date and time words of a date and a time of day in seconds.
DosStamp dosStamp(int year, int month, int day, std::int32_t secondsOfDay);

// The seven heading lines of a text report, each ended by '\n'.
IString reportHeading(const MessageHeader& header, const IString& areaTag);

// A message text as a text report shows it: control lines and SEEN-BY lines
// dropped, '\r' turned into line ends, long lines broken after a blank at
// column 65 or more.
IString reportBody(const char* text, std::size_t length);

// Copies `text` into a fixed field, cut to leave room for the NUL.
void setHeaderField(char* field, std::size_t size, const IString& text);
