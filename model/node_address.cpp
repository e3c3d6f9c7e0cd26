/*
 * Converts node addresses between text of the form zone:net/node.point and FidoAddress, where -1
 * in a part stands for "*". parseAddress turns ':', '/' and '.' into spaces, then takes the parts
 * as whitespace-separated words through getWord. addressText writes the parts back with their
 * separators and stops with "*" at the first -1 part.
 */
#include "node_address.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* skipWhiteSpace(const char* p) {
    while (*p && isWhiteSpace(*p)) ++p;
    return p;
}

const char* skipWord(const char* p) {
    while (*p && !isWhiteSpace(*p)) ++p;
    return p;
}

// Word k of `text`, or the empty text when there is none.
std::string wordOf(const std::string& text, int k) {
    // The buffer is as long as the whole text plus a terminator, so any single word fits. A
    // nonzero getWord means fewer than k words.
    std::vector<char> buffer(text.size() + 1, '\0');
    if (getWord(text.c_str(), k, buffer.data()) != 0) return std::string();
    return std::string(buffer.data());
}

// The decimal number of a word as a long, cut to its low 16 bits.
std::int16_t numberOf(const std::string& word) {
    // strtol turns a non-number into 0. The cast keeps the low 16 bits, so 70000 becomes 4464.
    long value = std::strtol(word.c_str(), nullptr, 10);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void appendPart(IString& text, std::int16_t part) { text += IString::number(part); }

}  // namespace

FidoAddress parseAddress(const IString& text) {
    std::string words = text.str();
    for (char& c : words)
        if (c == ':' || c == '/' || c == '.') c = ' ';

    // A "*" word ends parsing with the later parts left at -1, so "2:*" gives 2,-1,-1,-1. A
    // missing word parses as 0, so "2" gives 2,0,0,0.
    FidoAddress address{-1, -1, -1, -1};
    std::string word = wordOf(words, 1);
    if (word == "*") return address;
    address.zone = numberOf(word);

    word = wordOf(words, 2);
    if (word == "*") return address;
    address.net = numberOf(word);

    word = wordOf(words, 3);
    if (word == "*") return address;
    address.node = numberOf(word);

    // Without a '.' the point is 0, so "2:5020/100" gives point 0, while "2:5020/100.*" keeps it
    // at -1.
    if (text.str().find('.') == std::string::npos) {
        address.point = 0;
        return address;
    }
    word = wordOf(words, 4);
    if (word != "*") address.point = numberOf(word);
    return address;
}

IString addressText(const FidoAddress& address) {
    // Later parts are dropped after a -1, so 2,-1,7,7 prints "2:*". The '.' is always written
    // after a node, so 2,5020,100,0 prints "2:5020/100.0".
    if (address.zone == -1) return IString("*");
    IString text;
    appendPart(text, address.zone);
    text += ':';
    if (address.net == -1) return text + "*";
    appendPart(text, address.net);
    text += '/';
    if (address.node == -1) return text + "*";
    appendPart(text, address.node);
    text += '.';
    if (address.point == -1) return text + "*";
    appendPart(text, address.point);
    return text;
}

void setAddress(FidoAddress& target, const FidoAddress& value) {
    target.zone = value.zone;
    target.net = value.net;
    target.node = value.node;
    target.point = value.point;
}

// Copies word n, counting from 1, into buffer and returns 0. It returns 1 when the text has fewer
// words, and any n up to 1 gives the first word. The buffer must hold the word plus its
// terminator.
int getWord(const char* text, int n, char* buffer) {
    const char* p = skipWhiteSpace(text);
    if (!*p) return 1;
    for (int skipped = 1; skipped < n; ++skipped) {
        p = skipWhiteSpace(skipWord(p));
        if (!*p) return 1;
    }
    const char* wordEnd = skipWord(p);
    std::memcpy(buffer, p, static_cast<std::size_t>(wordEnd - p));
    buffer[wordEnd - p] = '\0';
    return 0;
}
