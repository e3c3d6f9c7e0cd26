/*
 * Fills AreaList from squish.cfg and turns it, with the groups, into the text lists that the pages
 * offer.
 */
#include "area_tags.h"

#include "config_model.h"
#include "squish_cfg_lines.h"

bool readAreaTags(const IString& fullPath) {
    // A file that was read before returns true at once, so its tags are not appended a second
    // time.
    if (fullPath == LoadedSquishCfg) return true;
    int areaLines = 0;
    for (const SquishCfgLine& line : readSquishCfgLines(fullPath)) {
        if (!areaKeywordKind(line.firstWord)) continue;
        // A keyword without a tag adds nothing.
        if (std::optional<IString> tag = squishCfgWord(line.text, 2)) {
            appendEndEntry(AreaList)->tag = *tag;
            ++areaLines;
        }
    }
    // LoadedSquishCfg changes only when at least one tag was read.
    if (areaLines == 0) return false;
    LoadedSquishCfg = fullPath;
    return true;
}

void readAreaTagsOfConfiguration() { readAreaTags(squishCfgFileNameIn(SquishCfgPath)); }

std::vector<IString> areaTags() {
    std::vector<IString> tags;
    for (const AreaListNode* area = AreaList.first; area != AreaList.end; area = area->next) tags.push_back(area->tag);
    return tags;
}

std::vector<IString> sourceTexts() {
    std::vector<IString> texts = areaTags();
    for (const AreaGroup* group = AreaGroupList.first; group != AreaGroupList.end; group = group->next)
        texts.push_back("[" + group->name + "]");
    return texts;
}
