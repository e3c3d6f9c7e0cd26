/*
 * Finds the squish.cfg areas and groups that jobs name, by walking the global area and group lists
 * and reporting unknown names. It also reads where reading stopped in an area from its lastread
 * file, and decides which areas a group takes by kind. expandAreaGroup in the header combines
 * these to run a job once per area.
 */
#include "area_lookup.h"

#include "byte_order.h"
#include "file_path.h"
#include "regular_file.h"

#include <algorithm>

namespace {

// Up to `size` bytes from the start of `name` into `bytes` (which stay zero
// where the file is shorter); false when it cannot be read or is not a
// regular file.
bool readFileStart(const IString& name, unsigned char* bytes, std::size_t size) {
    std::optional<std::string> start = readRegularFile(nativePath(name), size);
    if (!start) return false;
    // Only the bytes actually read are copied, so a file shorter than `size` leaves the rest of
    // the caller's zeroed array untouched.
    std::copy(start->begin(), start->end(), bytes);
    return true;
}

}  // namespace

SquishArea* findArea(const IString& tag) {
    for (SquishArea* area = SquishAreaList.first; area != SquishAreaList.end; area = area->next)
        if (area->tag == tag) return area;
    reportLine("Unknown echo '" + tag + "' - skipping");
    return nullptr;
}

std::uint32_t lastReadPosition(AreaHandle& handle, const SquishArea& area) {
    unsigned char bytes[4] = {};
    if (area.format == AREA_FORMAT_SQUISH) {
        // Squish areas keep a message id in their .sql file, which the handle maps to a message
        // number; other formats keep a 2-byte number in the area's lastread file.
        if (!readFileStart(area.path + ".sql", bytes, 4)) return 0xFFFFFFFF;
        return handle.messageNumberOfId(decodeUInt32(bytes), ID_LASTREAD);
    }
    if (!readFileStart(area.path + "\\lastread", bytes, 2)) return 0xFFFFFFFF;
    return decodeUInt16(bytes);
}

AreaGroup* findAreaGroup(const IString& source) {
    // A source of two characters or fewer searches for the empty name.
    IString name = source.length() > 2 ? source.subString(2, source.length() - 2) : IString();
    for (AreaGroup* group = AreaGroupList.first; group != AreaGroupList.end; group = group->next)
        if (group->name == name) return group;
    consoleLine("Unknown Areagroup '" + source + "' - skipping");
    logLine("!Unknown Areagroup '" + source + "' - skipping");
    return nullptr;
}

bool isGroupMember(const AreaGroup& group, const IString& tag) {
    for (AreaListNode* member = group.memberFirst; member != group.memberEnd; member = member->next)
        if (member->tag == tag) return true;
    return false;
}

bool kindBelongsToGroup(AreaKind kind, AreaGroupKind groupKind) {
    switch (groupKind) {
    case GROUP_ECHOS_WITHOUT: return kind == AREA_ECHO;
    case GROUP_NETMAIL_WITHOUT: return kind == AREA_NET;
    case GROUP_AREAS_WITHOUT: return true;
    // Any other group kind takes no area by its kind; expandAreaGroup walks a GROUP_ALL_SELECTED
    // group's members instead.
    default: return false;
    }
}
