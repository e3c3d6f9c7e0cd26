/*
 * Reads squish.cfg through readSquishCfgLines and dispatches each line by its first word. Area
 * keywords append a SquishArea, and "Address" lines, in any case, append an own address. Only area
 * lines with both a tag and a path are counted.
 */
#include "squish_cfg.h"

#include "config_model.h"
#include "executor_globals.h"

#include <cstring>

namespace {

// An area line with its tag and path; false (nothing taken) when either is missing.
bool takeAreaLine(const std::string& line, AreaKind kind) {
    std::optional<IString> tag = squishCfgWord(line, 2);
    std::optional<IString> path = squishCfgWord(line, 3);
    if (!tag || !path) return false;
    SquishArea* area = appendSquishArea();
    area->kind = kind;
    area->tag = *tag;
    // A "-$" anywhere in the line marks a Squish base; every other area is taken as a message
    // directory.
    area->format = std::strstr(line.c_str(), "-$") ? AREA_FORMAT_SQUISH : AREA_FORMAT_MSG;
    area->path = *path;
    return true;
}

void takeAddressLine(const std::string& line) {
    if (std::optional<IString> address = squishCfgWord(line, 2)) appendOwnAddress()->address = parseAddress(*address);
}

}  // namespace

int readSquishCfg(const IString& fileName) {
    int areas = 0;
    for (const SquishCfgLine& line : readSquishCfgLines(fileName)) {
        if (std::optional<AreaKind> kind = areaKeywordKind(line.firstWord)) {
            if (takeAreaLine(line.text, *kind)) ++areas;
        } else if (line.firstWord.equalsIgnoringCase("Address")) {
            takeAddressLine(line.text);
        }
    }
    return areas;
}
