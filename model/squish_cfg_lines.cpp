/*
 * Cuts squish.cfg bytes into line pieces, keeps the pieces that have a first word, recognises the
 * four area keywords and builds squish.cfg file names from a directory. readSquishCfgLines reads
 * the file, cuts it with squishCfgPieces and takes each piece's first word with squishCfgWord.
 */
#include "squish_cfg_lines.h"

#include "config_lists.h"
#include "file_path.h"
#include "node_address.h"
#include "regular_file.h"

#include <algorithm>

namespace {

struct AreaKeyword {
    const char* word;
    AreaKind kind;
};

constexpr AreaKeyword AREA_KEYWORDS[] = {
    {"EchoArea", AREA_ECHO},
    {"NetArea", AREA_NET},
    {"LocalArea", AREA_LOCAL},
    {"BadArea", AREA_BAD},
};

}  // namespace

IString squishCfgDirectory(const IString& path) {
    // An empty path becomes just a single backslash.
    if (!path.isEmpty() && path.charAt(path.length()) == '\\') return path;
    return path + "\\";
}

IString squishCfgFileName() {
    // The completed directory is stored back in the global, so later users of SquishCfgPath also
    // see the closing backslash.
    SquishCfgPath = squishCfgDirectory(SquishCfgPath);
    return SquishCfgPath + "squish.cfg";
}

IString squishCfgFileNameIn(const IString& path) { return squishCfgDirectory(path) + "squish.cfg"; }

std::vector<std::string> squishCfgPieces(const std::string& bytes) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string::npos) lineEnd = bytes.size();
        // A 300-character line gives a 254-character piece, then a 46-character piece whose end
        // meets the line feed, which is skipped; an empty line gives an empty piece.
        std::size_t length = std::min(lineEnd - at, SQUISH_CFG_PIECE_LENGTH);
        pieces.push_back(bytes.substr(at, length));
        at += length;
        if (at == lineEnd) ++at;
    }
    return pieces;
}

std::vector<SquishCfgLine> readSquishCfgLines(const IString& fileName) {
    std::vector<SquishCfgLine> lines;
    std::optional<std::string> bytes = readRegularFile(nativePath(fileName));
    if (!bytes) return lines;
    for (std::string& piece : squishCfgPieces(*bytes)) {
        std::optional<IString> first = squishCfgWord(piece, 1);
        // Pieces without a word, such as empty lines, are dropped here.
        if (first) lines.push_back({std::move(piece), *first});
    }
    return lines;
}

std::optional<AreaKind> areaKeywordKind(const IString& word) {
    for (const AreaKeyword& keyword : AREA_KEYWORDS)
        if (word.equalsIgnoringCase(keyword.word)) return keyword.kind;
    return std::nullopt;
}

std::optional<IString> squishCfgWord(const std::string& piece, int n) {
    // 254 characters plus the NUL hold any word of a piece from squishCfgPieces, as getWord
    // requires.
    char word[SQUISH_CFG_PIECE_LENGTH + 1];
    if (getWord(piece.c_str(), n, word) != 0) return std::nullopt;
    return IString(word);
}
