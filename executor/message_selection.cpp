#include "message_selection.h"

#include "executor_globals.h"

namespace {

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

bool ordinaryHit(JobException& exception, const LowerCaseHeader& text, const MessageHeader& header) {
    using selection_detail::namePatternMatches;
    if (!namePatternMatches(exception.fromName, text.fromName)) return false;
    if (!matchAddress(exception.fromAddress, header.origin)) return false;
    if (!namePatternMatches(exception.toName, text.toName)) return false;
    if (!matchAddress(exception.toAddress, header.destination)) return false;
    return namePatternMatches(exception.subject, text.subject);
}

bool fromSysopHit(const LowerCaseHeader& text, const MessageHeader& header) {
    SysopName = SysopName.lowerCase();
    return SysopName == text.fromName && matchesOwnAddress(header.origin);
}

bool toSysopHit(const LowerCaseHeader& text, const MessageHeader& header) {
    SysopName = SysopName.lowerCase();
    bool toSysop = text.toName == SysopName || text.toName == "sysop" || text.toName == "coordinator";
    return toSysop && matchesOwnAddress(header.destination);
}

void appendNumber(IString& text, std::int16_t part) {
    text += IString::number(static_cast<std::uint16_t>(part));
}

}  // namespace

namespace selection_detail {

bool namePatternMatches(IString& pattern, const IString& text) {
    pattern = pattern.lowerCase();
    return pattern == "*" || pattern == text;
}

}  // namespace selection_detail

int matchAddress(const FidoAddress& pattern, const FidoAddress& address) {
    const std::int16_t patternParts[] = {pattern.zone, pattern.net, pattern.node, pattern.point};
    const std::int16_t addressParts[] = {address.zone, address.net, address.node, address.point};
    for (int i = 0; i < 4; ++i)
        if (patternParts[i] != -1 && patternParts[i] != addressParts[i]) return 0;
    return 1;
}

IString formatAddress(const FidoAddress& address, bool noPoint) {
    if (address.zone == -1) return "*";
    IString text;
    appendNumber(text, address.zone);
    text += ':';
    if (address.net == -1) return text + "*";
    appendNumber(text, address.net);
    text += '/';
    if (address.node == -1) return text + "*";
    appendNumber(text, address.node);
    if (noPoint) return text;
    text += '.';
    if (address.point == -1) return text + "*";
    appendNumber(text, address.point);
    return text;
}

int matchesException(JobException* first, JobException* end, const MessageHeader& header) {
    if (first == end) return 0;
    LowerCaseHeader text{headerText(header.fromName).lowerCase(), headerText(header.toName).lowerCase(),
                         headerText(header.subject).lowerCase()};
    for (JobException* exception = first; exception != end; exception = exception->next) {
        bool sysopTest = exception->fromSysop || exception->toSysop;
        if (!sysopTest && ordinaryHit(*exception, text, header)) return 1;
        if (exception->fromSysop && fromSysopHit(text, header)) return 1;
        if (exception->toSysop && toSysopHit(text, header)) return 1;
    }
    return 0;
}
