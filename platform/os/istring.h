// IString: the text type of both programs. A value over std::string that holds
// bytes as they are (no character-set conversion). Where a position is asked
// for or given, it counts from 1, and 0 means "not found".
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

class IString {
public:
    IString() = default;
    IString(const char* text) : text_(text ? text : "") {}
    IString(const char* data, std::size_t length) : text_(data, length) {}
    IString(std::string text) : text_(std::move(text)) {}
    IString(char c) : text_(1, c) {}

    // Decimal text of a number.
    static IString number(long long value);

    std::size_t length() const { return text_.size(); }
    bool isEmpty() const { return text_.empty(); }
    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    operator const char*() const { return text_.c_str(); }

    // The byte at position `position` (1-based); 0 outside the text.
    char charAt(std::size_t position) const;
    // Up to `count` bytes from `position` (1-based); the rest of the text by default.
    IString subString(std::size_t position, std::size_t count = std::string::npos) const;
    // Position (1-based) of the first occurrence of `what` at or after `from`; 0 when absent.
    std::size_t indexOf(const IString& what, std::size_t from = 1) const;
    bool includes(const IString& what) const { return indexOf(what) != 0; }

    // Copies with the ASCII letters A-Z / a-z changed; other bytes stay.
    IString lowerCase() const;
    IString upperCase() const;
    // Whole-text comparison ignoring the case of ASCII letters only.
    bool equalsIgnoringCase(const IString& other) const;
    // The text up to its first NUL byte.
    IString upToNul() const;

    IString& operator+=(const IString& other) {
        text_ += other.text_;
        return *this;
    }
    IString& operator+=(char c) {
        text_ += c;
        return *this;
    }

    friend IString operator+(IString a, const IString& b) { return a += b; }
    friend IString operator+(IString a, const char* b) { return a += IString(b); }
    friend IString operator+(const char* a, const IString& b) { return IString(a) += b; }
    friend bool operator==(const IString& a, const IString& b) { return a.text_ == b.text_; }
    friend bool operator!=(const IString& a, const IString& b) { return a.text_ != b.text_; }
    friend bool operator==(const IString& a, const char* b) { return a.text_ == b; }
    friend bool operator!=(const IString& a, const char* b) { return a.text_ != b; }
    friend bool operator<(const IString& a, const IString& b) { return a.text_ < b.text_; }
    friend std::ostream& operator<<(std::ostream& out, const IString& s) { return out << s.text_; }

private:
    std::string text_;
};

// ASCII case folding of one byte; other bytes are returned unchanged.
char asciiLower(char c);
char asciiUpper(char c);
