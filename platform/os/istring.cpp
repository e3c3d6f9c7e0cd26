/*
 * Maps IString's 1-based positions onto std::string's 0-based indexes, and supplies ASCII-only
 * case folding that the case-changing and case-ignoring methods share.
 */
#include "istring.h"

#include <algorithm>

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

IString IString::number(long long value) { return IString(std::to_string(value)); }

char IString::charAt(std::size_t position) const {
    // Position 0 and anything past the end give NUL; "abc" at 3 gives 'c'.
    return (position >= 1 && position <= text_.size()) ? text_[position - 1] : '\0';
}

IString IString::subString(std::size_t position, std::size_t count) const {
    // Unlike std::string::substr, a start past the end yields empty text instead of throwing;
    // count may run past the end.
    if (position < 1 || position > text_.size()) return IString();
    return IString(text_.substr(position - 1, count));
}

std::size_t IString::indexOf(const IString& what, std::size_t from) const {
    if (from < 1) from = 1;
    // from may equal length + 1 so that an empty `what` is found there: "abc".indexOf("", 4) gives
    // 4.
    if (from > text_.size() + 1) return 0;
    std::size_t found = text_.find(what.text_, from - 1);
    // Converts the 0-based hit back, so "abcabc".indexOf("c", 4) returns 6.
    return found == std::string::npos ? 0 : found + 1;
}

IString IString::lowerCase() const {
    std::string out(text_);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return IString(std::move(out));
}

IString IString::upperCase() const {
    std::string out(text_);
    std::transform(out.begin(), out.end(), out.begin(), asciiUpper);
    return IString(std::move(out));
}

bool IString::equalsIgnoringCase(const IString& other) const {
    if (text_.size() != other.text_.size()) return false;
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (asciiLower(text_[i]) != asciiLower(other.text_[i])) return false;
    return true;
}

// The text is held by length and may contain NUL bytes; this keeps only what precedes the first
// one.
IString IString::upToNul() const {
    std::size_t nul = text_.find('\0');
    return nul == std::string::npos ? *this : IString(text_.substr(0, nul));
}
