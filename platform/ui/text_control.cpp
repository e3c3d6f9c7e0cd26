/*
 * Wraps the text encoding conversions for controls; mnemonicText escapes each "&" as "&&" before
 * turning "~" into "&", so "~A&B" shows "&A&&B".
 */
#include "text_control.h"

#include <QString>

QString qtText(const IString& text, ITextEncoding encoding) { return unicodeText(text, encoding); }

IString textOf(const QString& text, ITextEncoding encoding) { return encodedText(text, encoding); }

QString mnemonicText(const IString& text, ITextEncoding encoding) {
    QString result = qtText(text, encoding);
    result.replace('&', "&&");
    result.replace('~', '&');
    return result;
}
