#include "platform/xl/Escapes.h"

namespace xl
{

namespace
{
int hexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The code unit of an escape starting at i, or -1.
int escapeAt(QStringView text, qsizetype i)
{
    if (i + 7 > text.size() || text[i] != u'_' || (text[i + 1] != u'x' && text[i + 1] != u'X')
        || text[i + 6] != u'_')
        return -1;
    int value = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(text[k]);
        if (h < 0)
            return -1;
        value = value * 16 + h;
    }
    return value;
}
} // namespace

bool hasEscapes(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 6 < n; ++i)
        if (text[i] == u'_' && escapeAt(text, i) >= 0)
            return true;
    return false;
}

QString decodeEscapes(QStringView text)
{
    if (!hasEscapes(text))
        return text.toString();
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int value = text[i] == u'_' ? escapeAt(text, i) : -1;
        if (value >= 0) {
            out += QChar(char16_t(value));
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString encodeEscapes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) == u'_' && escapeAt(text, i) >= 0)
            out += QLatin1String("_x005F_");
        else
            out += text.at(i);
    }
    return out;
}

} // namespace xl
