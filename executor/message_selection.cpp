/*
 * Decides whether a message header matches a job's exceptions and formats node addresses as text.
 * matchesException lower-cases the message's names and subject once, then walks the exception
 * list. Each exception is tested either field by field or as a from-sysop or to-sysop check
 * against the own-address list. Addresses match part by part, with -1 as a wildcard.
 */
#include "message_selection.h"

#include "executor_globals.h"

#include <algorithm>
#include <string_view>

namespace {

// True when `address` matches any entry of the own-address list.
bool matchesOwnAddress(const FidoAddress& address) {
    for (OwnAddressNode* own = OwnAddressList.first; own != OwnAddressList.end; own = own->next)
        if (matchAddress(own->address, address)) return true;
    return false;
}

struct LowerCaseHeader {
    IString fromName;
    IString toName;
    IString subject;
};

// Hits only when all five fields match; the exception's name patterns are lower-cased in place as
// they are tested.
bool ordinaryHit(JobException& exception, const LowerCaseHeader& text, const MessageHeader& header) {
    using selection_detail::namePatternMatches;
    if (!namePatternMatches(exception.fromName, text.fromName)) return false;
    if (!matchAddress(exception.fromAddress, header.origin)) return false;
    if (!namePatternMatches(exception.toName, text.toName)) return false;
    if (!matchAddress(exception.toAddress, header.destination)) return false;
    return namePatternMatches(exception.subject, text.subject);
}

bool fromSysopHit(const LowerCaseHeader& text, const MessageHeader& header) {
    // SysopName is lower-cased in place on each call so it compares with the lower-cased from
    // name.
    SysopName = SysopName.lowerCase();
    return SysopName == text.fromName && matchesOwnAddress(header.origin);
}

bool toSysopHit(const LowerCaseHeader& text, const MessageHeader& header) {
    SysopName = SysopName.lowerCase();
    // The to name counts as the sysop's when it is SysopName, "sysop" or "coordinator".
    bool toSysop = text.toName == SysopName || text.toName == "sysop" || text.toName == "coordinator";
    return toSysop && matchesOwnAddress(header.destination);
}

// Lower-cases `text` in place, replacing it only when it holds a capital.
void lowerCaseInPlace(IString& text) {
    // Scans first, so a text without capitals is kept as it is and no new string is built.
    for (char c : text.str()) {
        if (asciiLower(c) != c) {
            text = text.lowerCase();
            return;
        }
    }
}

// The header field `field` of `size` bytes, up to its NUL, lower-cased into
// `lower` (room for `size` bytes); returns its length.
std::size_t lowerCaseField(const char* field, std::size_t size, char* lower) {
    std::size_t length = strnlen(field, size);
    for (std::size_t i = 0; i < length; ++i) lower[i] = asciiLower(field[i]);
    return length;
}

// The subject is taken as the longest header field, so the stack buffers below hold any field;
// larger sizes are cut to it.
constexpr std::size_t LONGEST_FIELD = sizeof MessageHeader::subject;

bool isAnyPattern(const IString& pattern) { return pattern.length() == 1 && pattern.str()[0] == '*'; }

// Writes `part` in decimal as an unsigned 16-bit number; returns the end.
char* appendNumber(char* text, std::int16_t part) {
    char digits[8];
    std::size_t count = 0;
    // Parts are stored signed; the cast prints -2 as 65534, at most five digits.
    auto value = static_cast<std::uint16_t>(part);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value = static_cast<std::uint16_t>(value / 10);
    } while (value != 0);
    while (count > 0) *text++ = digits[--count];
    return text;
}

}  // namespace

namespace selection_detail {

bool namePatternMatches(IString& pattern, const IString& text) {
    lowerCaseInPlace(pattern);
    // Exact match only; the whole pattern "*" is the one wildcard.
    return pattern == "*" || pattern == text;
}

bool namePatternMatchesField(IString& pattern, const char* field, std::size_t size) {
    lowerCaseInPlace(pattern);
    if (isAnyPattern(pattern)) return true;
    char lower[LONGEST_FIELD];
    std::size_t length = lowerCaseField(field, std::min(size, LONGEST_FIELD), lower);
    // Equal length and bytes give exact equality; an empty pattern matches only an empty field.
    return pattern.length() == length && std::memcmp(pattern.c_str(), lower, length) == 0;
}

bool subjectPatternMatchesField(IString& pattern, const char* field, std::size_t size) {
    lowerCaseInPlace(pattern);
    if (isAnyPattern(pattern)) return true;
    // An empty subject pattern never matches, though find would accept it anywhere.
    if (pattern.isEmpty()) return false;
    char lower[LONGEST_FIELD];
    std::size_t length = lowerCaseField(field, std::min(size, LONGEST_FIELD), lower);
    // Subjects match as substrings: pattern "meet" hits "re: meeting".
    return std::string_view(lower, length).find(pattern.str()) != std::string_view::npos;
}

}  // namespace selection_detail

int matchAddress(const FidoAddress& pattern, const FidoAddress& address) {
    const std::int16_t patternParts[] = {pattern.zone, pattern.net, pattern.node, pattern.point};
    const std::int16_t addressParts[] = {address.zone, address.net, address.node, address.point};
    // Pattern {2,-1,-1,-1} matches any address in zone 2.
    for (int i = 0; i < 4; ++i)
        if (patternParts[i] != -1 && patternParts[i] != addressParts[i]) return 0;
    return 1;
}

IString formatAddress(const FidoAddress& address, bool noPoint) {
    // Five-digit parts, three separators and the NUL need exactly these 24 bytes.
    char text[ADDRESS_TEXT_SIZE];
    return IString(text, formatAddressInto(address, noPoint, text));
}

std::size_t formatAddressInto(const FidoAddress& address, bool noPoint, char* text) {
    char* end = text;
    auto finish = [&](const char* tail) {
        while (*tail) *end++ = *tail++;
        *end = '\0';
        return static_cast<std::size_t>(end - text);
    };
    if (address.zone == -1) return finish("*");
    end = appendNumber(end, address.zone);
    *end++ = ':';
    if (address.net == -1) return finish("*");
    end = appendNumber(end, address.net);
    *end++ = '/';
    if (address.node == -1) return finish("*");
    end = appendNumber(end, address.node);
    if (noPoint) return finish("");
    *end++ = '.';
    if (address.point == -1) return finish("*");
    end = appendNumber(end, address.point);
    return finish("");
}

int matchesException(JobException* first, JobException* end, const MessageHeader& header) {
    // An empty list matches nothing and skips lower-casing the header.
    if (first == end) return 0;
    LowerCaseHeader text{headerText(header.fromName).lowerCase(), headerText(header.toName).lowerCase(),
                         headerText(header.subject).lowerCase()};
    for (JobException* exception = first; exception != end; exception = exception->next) {
        // An exception with a sysop flag is tested only by its sysop checks, never by its fields.
        bool sysopTest = exception->fromSysop || exception->toSysop;
        if (!sysopTest && ordinaryHit(*exception, text, header)) return 1;
        if (exception->fromSysop && fromSysopHit(text, header)) return 1;
        if (exception->toSysop && toSysopHit(text, header)) return 1;
    }
    return 0;
}
