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

namespace
{
// Characters XML cannot carry that the writing library does not escape: U+0000 (it would
// take it for the end of the text), U+FFFE and U+FFFF.
bool needsEscape(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == 0 || c == 0xFFFE || c == 0xFFFF;
}

} // namespace

bool writtenAsEscape(char16_t c)
{
    return needsEscape(QChar(c)) || (c < 0x20 && c != u'\t' && c != u'\n');
}

// "_x", four hexadecimal digits, then a "_" or a character that is written as an escape.
bool underscoreReadsAsEscape(QStringView text, qsizetype i)
{
    if (i + 7 > text.size() || (text[i + 1] != u'x' && text[i + 1] != u'X'))
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (hexValue(text[k]) < 0)
            return false;
    if (text[i + 6] == u'_' || writtenAsEscape(text[i + 6].unicode()))
        return true;
    // A surrogate without its other half is written as an escape too.
    const char16_t next = text[i + 6].unicode();
    if (QChar::isHighSurrogate(next))
        return i + 7 >= text.size() || !QChar::isLowSurrogate(text[i + 7].unicode());
    return QChar::isLowSurrogate(next);
}

QString encodeEscapes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (needsEscape(c))
            out += QLatin1String("_x")
                + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')
                + QLatin1Char('_');
        else if (c == u'_' && underscoreReadsAsEscape(text, i))
            out += QLatin1String("_x005F_");
        else
            out += c;
    }
    return out;
}

} // namespace xl
