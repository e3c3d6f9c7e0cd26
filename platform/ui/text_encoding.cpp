/*
 * Converts between the bytes the program keeps and the QString a widget shows, in one of two
 * encodings per widget. Code page 437 goes through two iconv conversions opened on first use and
 * kept for the run; a character the code page lacks is dropped by encodedText and makes
 * isEncodable false. File names are read as UTF-8, but each byte that starts no valid UTF-8
 * character becomes one character from U+DC80 to U+DCFF, so fileNameBytes can give the same bytes
 * back. The encoding is kept as an int property on the widget, and code page 437 is assumed where
 * none is set.
 */
#include "text_encoding.h"

#include <cerrno>
#include <iconv.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace {

const char* const CODE_PAGE = "IBM437";
const char* const UNICODE_BYTES = "UTF-8";
const char* const ENCODING_PROPERTY = "tulmTextEncoding";

// One iconv conversion, opened once for the program's run.
class Conversion {
public:
    Conversion(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Conversion() {
        if (descriptor_ != reinterpret_cast<iconv_t>(-1)) iconv_close(descriptor_);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    // Converts `input`; a character without bytes in the target is skipped
    // when `skipUnconvertible`, else the conversion fails. False on failure.
    bool convert(const std::string& input, std::string& output, bool skipUnconvertible) const {
        output.clear();
        // If iconv_open failed, every conversion fails with empty output, so unicodeText then
        // shows nothing.
        if (descriptor_ == reinterpret_cast<iconv_t>(-1)) return false;
        // Resets the shared descriptor's state, since an earlier conversion may have stopped
        // partway.
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[256];
        while (inLeft > 0) {
            char* out = buffer;
            // The output is collected in 256-byte pieces; E2BIG only means the piece is full, so
            // the loop goes on.
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(descriptor_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            // EILSEQ is a character without bytes in the target and EINVAL an input cut short at
            // its end; any other error, or either one without skipping, fails with the output
            // converted so far.
            if (!skipUnconvertible || (errno != EILSEQ && errno != EINVAL)) return false;
            skipCharacter(in, inLeft);
        }
        return true;
    }

private:
    // Steps over one UTF-8 character.
    static void skipCharacter(char*& in, std::size_t& left) {
        // The first byte is always skipped, then every following continuation byte of the form
        // 10xxxxxx.
        std::size_t length = 1;
        while (length < left && (static_cast<unsigned char>(in[length]) & 0xC0) == 0x80) ++length;
        in += length;
        left -= length;
    }

    iconv_t descriptor_;
};

// The character that stands for a byte that is no part of a UTF-8 character.
constexpr char16_t STRAY_BYTE_BASE = 0xDC00;

// Only bytes 0x80 to 0xFF ever become stray, because a byte below 0x80 is always a whole
// character.
bool isStrayByteCharacter(char16_t unit) { return unit >= STRAY_BYTE_BASE + 0x80 && unit <= STRAY_BYTE_BASE + 0xFF; }

// The length of the UTF-8 character that starts at `at`, or 0 when none does
// (a stray byte, a character cut short, an overlong or surrogate form).
std::size_t utf8CharacterLength(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return 1;
    // Lead bytes 0xC2 to 0xDF start two bytes, 0xE0 to 0xEF three and 0xF0 to 0xF4 four; 0x80 to
    // 0xC1 start none, which also rules out two-byte overlong forms.
    std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || first > 0xF4 || at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    const unsigned char second = byte(at + 1);
    // The second byte rules out three- and four-byte overlong forms, encoded surrogates (0xED 0xA0
    // and up) and values past U+10FFFF (0xF4 0x90 and up).
    if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second >= 0xA0) || (first == 0xF0 && second < 0x90) ||
        (first == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

QString fileNameText(const std::string& bytes) {
    QString text;
    for (std::size_t at = 0; at < bytes.size();) {
        if (const std::size_t length = utf8CharacterLength(bytes, at)) {
            text += QString::fromUtf8(bytes.data() + at, static_cast<qsizetype>(length));
            at += length;
        } else {
            // Each bad byte becomes its own character: 0xED 0xA0 0x80 gives U+DCED, U+DCA0,
            // U+DC80, since the later two are not lead bytes either.
            text += QChar(static_cast<char16_t>(STRAY_BYTE_BASE + static_cast<unsigned char>(bytes[at++])));
        }
    }
    return text;
}

// The bytes of a file name; a surrogate that stands for no byte has none.
std::string fileNameBytes(const QString& text) {
    std::string bytes;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        // A surrogate pair is one character outside the basic plane and goes out as its four UTF-8
        // bytes.
        if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            bytes += text.mid(at, 2).toStdString();
            ++at;
        } else if (isStrayByteCharacter(c.unicode())) {
            bytes += static_cast<char>(c.unicode() - STRAY_BYTE_BASE);
        } else if (!c.isSurrogate()) {
            // A lone surrogate outside the stray range is left out and yields no bytes.
            bytes += QString(c).toStdString();
        }
    }
    return bytes;
}

bool isFileNameEncodable(const QString& text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        // A pair is stepped over whole; only a surrogate that is neither paired nor in the stray
        // range makes the text unencodable.
        if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            ++at;
        else if (c.isSurrogate() && !isStrayByteCharacter(c.unicode()))
            return false;
    }
    return true;
}

const Conversion& fromCodePage() {
    // Opened on first call and closed at program exit.
    static const Conversion conversion(UNICODE_BYTES, CODE_PAGE);
    return conversion;
}

const Conversion& toCodePage() {
    static const Conversion conversion(CODE_PAGE, UNICODE_BYTES);
    return conversion;
}

}  // namespace

QString unicodeText(const IString& bytes, ITextEncoding encoding) {
    if (encoding == ITextEncoding::fileName) return fileNameText(bytes.str());
    std::string unicode;
    // Bytes the code page conversion cannot take are skipped, not reported.
    fromCodePage().convert(bytes.str(), unicode, true);
    return QString::fromUtf8(unicode.data(), static_cast<qsizetype>(unicode.size()));
}

bool isEncodable(const QString& text, ITextEncoding encoding) {
    if (encoding == ITextEncoding::fileName) return isFileNameEncodable(text);
    std::string bytes;
    // Only success matters here; the partial bytes are discarded.
    return toCodePage().convert(text.toStdString(), bytes, false);
}

IString encodedText(const QString& text, ITextEncoding encoding) {
    if (encoding == ITextEncoding::fileName) return IString(fileNameBytes(text));
    std::string bytes;
    toCodePage().convert(text.toStdString(), bytes, true);
    return IString(bytes);
}

ITextEncoding textEncodingOf(const QWidget* widget) {
    const QVariant value = widget ? widget->property(ENCODING_PROPERTY) : QVariant();
    // A null widget or one without the property counts as code page 437.
    return value.isValid() ? static_cast<ITextEncoding>(value.toInt()) : ITextEncoding::codePage437;
}

void setTextEncodingOf(QWidget* widget, ITextEncoding encoding) {
    widget->setProperty(ENCODING_PROPERTY, static_cast<int>(encoding));
}
