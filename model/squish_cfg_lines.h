// The tosser's squish.cfg as both programs read it: its lines in pieces of
// at most 254 characters, each piece handled as a line of its own, and the
// area keywords that make a line an area line.
#pragma once

#include "istring.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The kind of an area, by the keyword of its line.
using AreaKind = std::uint8_t;
constexpr AreaKind AREA_NET = 0;
constexpr AreaKind AREA_ECHO = 1;
constexpr AreaKind AREA_LOCAL = 2;
constexpr AreaKind AREA_BAD = 3;

constexpr std::size_t SQUISH_CFG_PIECE_LENGTH = 254;

// A piece of a line that has a first word.
struct SquishCfgLine {
    std::string text;
    IString firstWord;
};

// The directory `path` with a closing backslash: `path` itself when it ends in one.
IString squishCfgDirectory(const IString& path);
// The executor's: SquishCfgPath, given its closing backslash, followed by "squish.cfg".
IString squishCfgFileName();
// The full name of the squish.cfg in the directory `path`.
IString squishCfgFileNameIn(const IString& path);

// The pieces of `bytes`: up to 254 characters up to a line feed, which is
// consumed; a line feed right behind a full piece ends that piece.
std::vector<std::string> squishCfgPieces(const std::string& bytes);

// The pieces of the file that have a first word, in file order; none when the
// file is missing, cannot be read or is not a regular file.
std::vector<SquishCfgLine> readSquishCfgLines(const IString& fileName);

// The kind that an area keyword (EchoArea, NetArea, LocalArea, BadArea, in
// any case) names; none for every other word.
std::optional<AreaKind> areaKeywordKind(const IString& word);

// Word `n` (counted from 1) of a piece; none when the piece has fewer words.
std::optional<IString> squishCfgWord(const std::string& piece, int n);
