// The control lines that carry a *.MSG message's zones and points:
// "INTL <dest zone:net/node> <orig zone:net/node>", "FMPT <orig point>" and
// "TOPT <dest point>". Control text is a run of items, each introduced by ^A.
#pragma once

#include "msgapi.h"

#include <cstdint>
#include <string>
#include <vector>

struct AddressLines {
    bool hasIntl = false;
    FidoAddress intlDestination = {0, 0, 0, 0};
    FidoAddress intlOrigin = {0, 0, 0, 0};
    bool hasFmpt = false;
    std::int16_t fmpt = 0;
    bool hasTopt = false;
    std::int16_t topt = 0;
};

// The items of a control text (up to its first NUL), each without its ^A and
// without any line end; empty items are dropped.
std::vector<std::string> controlItems(const std::string& control);

// The first well-formed INTL, FMPT and TOPT items of a control text.
AddressLines parseAddressLines(const std::string& control);

// The INTL, FMPT and TOPT items that `header`'s addresses need (a zone other
// than `defaultZone`, a point other than 0) and `items` do not already hold.
std::vector<std::string> neededAddressLines(const MessageHeader& header, const std::vector<std::string>& items,
                                            std::uint16_t defaultZone);
