#include "text_control.h"

#include <QString>

QString qtText(const IString& text) { return QString::fromLatin1(text.c_str(), static_cast<int>(text.length())); }

IString textOf(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return IString(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString mnemonicText(const IString& text)
{
    QString result = qtText(text);
    result.replace('&', "&&");
    result.replace('~', '&');
    return result;
}
