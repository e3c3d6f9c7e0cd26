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
        if (descriptor_ == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[256];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(descriptor_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            if (!skipUnconvertible || (errno != EILSEQ && errno != EINVAL)) return false;
            skipCharacter(in, inLeft);
        }
        return true;
    }

private:
    // Steps over one UTF-8 character.
    static void skipCharacter(char*& in, std::size_t& left) {
        std::size_t length = 1;
        while (length < left && (static_cast<unsigned char>(in[length]) & 0xC0) == 0x80) ++length;
        in += length;
        left -= length;
    }

    iconv_t descriptor_;
};

const Conversion& fromCodePage() {
    static const Conversion conversion(UNICODE_BYTES, CODE_PAGE);
    return conversion;
}

const Conversion& toCodePage() {
    static const Conversion conversion(CODE_PAGE, UNICODE_BYTES);
    return conversion;
}

}  // namespace

QString unicodeText(const IString& bytes, ITextEncoding encoding) {
    if (encoding == ITextEncoding::fileName)
        return QString::fromUtf8(bytes.c_str(), static_cast<qsizetype>(bytes.length()));
    std::string unicode;
    fromCodePage().convert(bytes.str(), unicode, true);
    return QString::fromUtf8(unicode.data(), static_cast<qsizetype>(unicode.size()));
}

bool isEncodable(const QString& text, ITextEncoding encoding) {
    if (encoding == ITextEncoding::fileName) return true;
    std::string bytes;
    return toCodePage().convert(text.toStdString(), bytes, false);
}

IString encodedText(const QString& text, ITextEncoding encoding) {
    if (encoding == ITextEncoding::fileName) return IString(text.toStdString());
    std::string bytes;
    toCodePage().convert(text.toStdString(), bytes, true);
    return IString(bytes);
}

ITextEncoding textEncodingOf(const QWidget* widget) {
    const QVariant value = widget ? widget->property(ENCODING_PROPERTY) : QVariant();
    return value.isValid() ? static_cast<ITextEncoding>(value.toInt()) : ITextEncoding::codePage437;
}

void setTextEncodingOf(QWidget* widget, ITextEncoding encoding) {
    widget->setProperty(ENCODING_PROPERTY, static_cast<int>(encoding));
}
