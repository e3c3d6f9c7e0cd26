/*
 * Reads and writes the INTL, FMPT and TOPT control items that carry *.MSG zones and points.
 * controlItems splits control text into items. parseAddressLines takes the first well-formed item
 * of each kind, using small parsers that walk a string by a `pos` passed by reference, each moving
 * it past what it read. neededAddressLines builds the items a header's addresses call for that the
 * text lacks.
 */
#include "msg_control.h"

#include "msg_format.h"

#include <string>

namespace {

const char INTL[] = "INTL ";
const char FMPT[] = "FMPT ";
const char TOPT[] = "TOPT ";

// rfind starting at position 0 can only match at the very start, so this is a prefix test.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A decimal number from -32768 to 65535 at `pos`, stored in 16 bits.
bool parseWord(const std::string& text, std::size_t& pos, std::int16_t& value) {
    bool negative = pos < text.size() && text[pos] == '-';
    if (negative) ++pos;
    std::size_t start = pos;
    long number = 0;
    // At most six digits are read. A seventh digit makes the next test fail, so 1234567 is
    // rejected rather than wrapped.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 6)
        number = number * 10 + (text[pos++] - '0');
    if (pos == start || (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')) return false;
    if (negative) number = -number;
    if (number < -32768 || number > 65535) return false;
    // The value keeps its low 16 bits: both 65535 and -1 are stored as the bit pattern 0xFFFF.
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(number));
    return true;
}

bool expect(const std::string& text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

void skipBlanks(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
}

// "zone:net/node", optionally followed by ".point" (ignored).
bool parseAddress(const std::string& text, std::size_t& pos, FidoAddress& address) {
    std::int16_t ignored = 0;
    address.point = 0;
    if (!parseWord(text, pos, address.zone) || !expect(text, pos, ':') || !parseWord(text, pos, address.net) ||
        !expect(text, pos, '/') || !parseWord(text, pos, address.node))
        return false;
    // With no dot this succeeds at once. A dot must be followed by a valid number, which is then
    // dropped.
    return !expect(text, pos, '.') || parseWord(text, pos, ignored);
}

bool parseIntl(const std::string& item, AddressLines& lines) {
    // Parsing starts right after the five-character prefix.
    std::size_t pos = sizeof INTL - 1;
    skipBlanks(item, pos);
    if (!parseAddress(item, pos, lines.intlDestination)) return false;
    skipBlanks(item, pos);
    return parseAddress(item, pos, lines.intlOrigin);
}

bool parsePoint(const std::string& item, std::int16_t& point) {
    std::size_t pos = sizeof FMPT - 1;
    skipBlanks(item, pos);
    return parseWord(item, pos, point);
}

bool hasItem(const std::vector<std::string>& items, const char* prefix) {
    for (const std::string& item : items)
        if (startsWith(item, prefix)) return true;
    return false;
}

std::string addressText(const FidoAddress& address, std::uint16_t zone) {
    return std::to_string(zone) + ':' + std::to_string(static_cast<std::uint16_t>(address.net)) + '/' +
           std::to_string(static_cast<std::uint16_t>(address.node));
}

// A zone of 0 means the default zone: zoneOrDefault(0, 2) gives 2.
std::uint16_t zoneOrDefault(std::int16_t zone, std::uint16_t defaultZone) {
    return zone == 0 ? defaultZone : static_cast<std::uint16_t>(zone);
}

}  // namespace

std::vector<std::string> controlItems(const std::string& control) {
    std::vector<std::string> items;
    // Everything from the first NUL on is ignored.
    std::size_t end = control.find('\0');
    if (end == std::string::npos) end = control.size();
    std::size_t pos = 0;
    while (pos < end) {
        // ^A, CR and LF only separate items, so runs of them yield no empty items.
        if (control[pos] == CONTROL_MARK || control[pos] == '\r' || control[pos] == '\n') {
            ++pos;
            continue;
        }
        std::size_t stop = control.find_first_of("\x01\r\n", pos);
        // An item is cut at the NUL end even when no separator comes before it.
        if (stop == std::string::npos || stop > end) stop = end;
        items.push_back(control.substr(pos, stop - pos));
        pos = stop;
    }
    return items;
}

AddressLines parseAddressLines(const std::string& control) {
    AddressLines lines;
    for (const std::string& item : controlItems(control)) {
        // Once a well-formed item of a kind is found, later ones of that kind are skipped. A
        // malformed one leaves the flag false, so a later item may still be taken.
        if (!lines.hasIntl && startsWith(item, INTL)) lines.hasIntl = parseIntl(item, lines);
        if (!lines.hasFmpt && startsWith(item, FMPT)) lines.hasFmpt = parsePoint(item, lines.fmpt);
        if (!lines.hasTopt && startsWith(item, TOPT)) lines.hasTopt = parsePoint(item, lines.topt);
    }
    return lines;
}

std::vector<std::string> neededAddressLines(const MessageHeader& header, const std::vector<std::string>& items,
                                            std::uint16_t defaultZone) {
    std::vector<std::string> needed;
    std::uint16_t destZone = zoneOrDefault(header.destination.zone, defaultZone);
    std::uint16_t origZone = zoneOrDefault(header.origin.zone, defaultZone);
    // INTL is needed when either zone differs from the default, with zone 0 read as the default.
    // Any item already starting with "INTL ", well-formed or not, suppresses it, because hasItem
    // only checks the prefix.
    if ((destZone != defaultZone || origZone != defaultZone) && !hasItem(items, INTL))
        needed.push_back(INTL + addressText(header.destination, destZone) + ' ' + addressText(header.origin, origZone));
    if (header.origin.point != 0 && !hasItem(items, FMPT))
        needed.push_back(FMPT + std::to_string(static_cast<std::uint16_t>(header.origin.point)));
    if (header.destination.point != 0 && !hasItem(items, TOPT))
        needed.push_back(TOPT + std::to_string(static_cast<std::uint16_t>(header.destination.point)));
    return needed;
}
