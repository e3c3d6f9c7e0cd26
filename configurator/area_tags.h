// The area tags that the configuration program offers in its lists: those of
// the squish.cfg in SquishCfgPath, read into AreaList, and the area groups.
#pragma once

#include <vector>

#include "istring.h"

// Appends the tag of every area line of the file `fullPath` to AreaList and
// makes the file LoadedSquishCfg, unless it is LoadedSquishCfg already. False
// when the file holds no area line (missing, unreadable or none in it);
// AreaList and LoadedSquishCfg then stay as they were.
bool readAreaTags(const IString& fullPath);

// After New or loading a configuration: reads the squish.cfg of SquishCfgPath
// when the directory holds a usable one. SquishCfgPath stays as it is.
void readAreaTagsOfConfiguration();

// The tags of AreaList, in list order.
std::vector<IString> areaTags();

// What a Source combo offers: the area tags, then "[" + name + "]" for every group.
std::vector<IString> sourceTexts();
