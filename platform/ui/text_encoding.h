// The encodings of texts. Texts are bytes: those of the configuration (names,
// subjects, comments, appended texts, the resources) are in IBM code page 437,
// as FidoNet software writes them; file names are in the file system's
// encoding, UTF-8. Here both are turned into the desktop's Unicode and back,
// code page 437 through the C library's iconv. Code page 437 gives every byte
// a character, so its texts come back byte for byte. So do file names: a byte
// that is no part of a UTF-8 character stands for itself as one of the
// characters U+DC80 to U+DCFF, which no UTF-8 text holds.
#pragma once

#include "istring.h"

class QString;
class QWidget;

enum class ITextEncoding { codePage437, fileName };

QString unicodeText(const IString& bytes, ITextEncoding encoding);
// Whether every character of `text` has bytes in the encoding.
bool isEncodable(const QString& text, ITextEncoding encoding);
// The bytes of `text`; a character that has none in the encoding is left out
// (never replaced by another).
IString encodedText(const QString& text, ITextEncoding encoding);

// The encoding of the texts that a widget of the library shows (codePage437
// unless its window was told otherwise).
ITextEncoding textEncodingOf(const QWidget* widget);
void setTextEncodingOf(QWidget* widget, ITextEncoding encoding);
