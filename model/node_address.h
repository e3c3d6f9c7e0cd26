// Node addresses in their text form, and the word splitter of squish.cfg lines.
// Texts parse leniently: every text yields an address and every address has a
// text; "*" (or -1 in a part) stands for an unset part or "any".
#pragma once

#include "fido_address.h"
#include "istring.h"

// zone:net/node.point from a typed or configured text; ':', '/', '.' and white
// space separate the parts, "*" makes a part and every later part -1, and a
// text without '.' gets point 0.
FidoAddress parseAddress(const IString& text);

// The text form: parts joined by ':', '/' and '.', ending with "*" at the first
// part that is -1.
IString addressText(const FidoAddress& address);

// Copies the four parts of `value` into `target`.
void setAddress(FidoAddress& target, const FidoAddress& value);

// Copies word `n` (counted from 1; 0 or less selects the first) of `text` into
// `buffer` with its NUL and returns 0; returns 1 and leaves `buffer` alone when
// the text has no such word. Words are runs of non-white-space characters. The
// buffer must hold the longest word of the text plus its NUL.
int getWord(const char* text, int n, char* buffer);
