#include "squish_cfg.h"

#include "config_model.h"
#include "executor_globals.h"
#include "file_path.h"

#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t PIECE_LENGTH = 254;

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

const AreaKeyword* areaKeyword(const IString& word) {
    for (const AreaKeyword& keyword : AREA_KEYWORDS)
        if (word.equalsIgnoringCase(keyword.word)) return &keyword;
    return nullptr;
}

// An area line with its tag and path; false (nothing taken) when either is missing.
bool takeAreaLine(const char* line, AreaKind kind) {
    char tag[PIECE_LENGTH + 2];
    char path[PIECE_LENGTH + 2];
    if (getWord(line, 2, tag) != 0 || getWord(line, 3, path) != 0) return false;
    SquishArea* area = appendSquishArea();
    area->kind = kind;
    area->tag = tag;
    area->format = std::strstr(line, "-$") ? AREA_FORMAT_SQUISH : AREA_FORMAT_MSG;
    area->path = path;
    return true;
}

void takeAddressLine(const char* line) {
    char word[PIECE_LENGTH + 2];
    if (getWord(line, 2, word) != 0) return;
    appendOwnAddress()->address = parseAddress(word);
}

}  // namespace

IString squishCfgFileName() {
    if (SquishCfgPath.isEmpty() || SquishCfgPath.charAt(SquishCfgPath.length()) != '\\') SquishCfgPath += '\\';
    return SquishCfgPath + "squish.cfg";
}

bool readSquishCfgLine(std::istream& in, std::string& line) {
    line.clear();
    std::istream::int_type c = in.get();
    if (c == std::istream::traits_type::eof()) return false;
    while (c != std::istream::traits_type::eof() && c != '\n') {
        line += static_cast<char>(c);
        if (line.size() == PIECE_LENGTH) {
            if (in.peek() == '\n') in.get();
            return true;
        }
        c = in.get();
    }
    return true;
}

int readSquishCfg(const IString& fileName) {
    std::ifstream file(nativePath(fileName));
    int areas = 0;
    std::string line;
    while (readSquishCfgLine(file, line)) {
        char first[PIECE_LENGTH + 2];
        if (getWord(line.c_str(), 1, first) != 0) continue;
        IString word(first);
        if (const AreaKeyword* keyword = areaKeyword(word)) {
            if (takeAreaLine(line.c_str(), keyword->kind)) ++areas;
        } else if (word.equalsIgnoringCase("Address")) {
            takeAddressLine(line.c_str());
        }
    }
    return areas;
}
