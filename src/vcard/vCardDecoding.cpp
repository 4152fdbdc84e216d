#include "vcard/vCardDecoding.h"

#include "platform/base/LineEnd.h"

#include <array>

namespace vCardDecoding
{

namespace
{

constexpr std::array<signed char, 256> makeBase64Table()
{
    std::array<signed char, 256> table {};
    for (auto& v : table)
        v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr std::array<signed char, 256> kBase64 = makeBase64Table();

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

inline char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

} // namespace

QByteArray decodeBase64(QByteArrayView encoded)
{
    QByteArray out;
    out.resize(encoded.size() / 4 * 3 + 3);
    char* dst = out.data();
    quint32 acc = 0;
    int sextets = 0;
    for (char c : encoded) {
        const int v = kBase64[static_cast<unsigned char>(c)];
        if (v < 0)
            continue;
        acc = (acc << 6) | quint32(v);
        if (++sextets == 4) {
            *dst++ = char(acc >> 16);
            *dst++ = char(acc >> 8);
            *dst++ = char(acc);
            acc = 0;
            sextets = 0;
        }
    }
    if (sextets == 2) {
        *dst++ = char(acc >> 4);
    } else if (sextets == 3) {
        *dst++ = char(acc >> 10);
        *dst++ = char(acc >> 2);
    }
    out.truncate(dst - out.constData());
    return out;
}

QByteArray decodeQuotedPrintable(QByteArrayView encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    const qsizetype n = encoded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = encoded[i];
        if (c == '=' && i + 1 == n)
            break; // a soft line break with no line after it
        if (c == '=' && i + 2 < n) {
            const int hi = hexValue(encoded[i + 1]);
            const int lo = hexValue(encoded[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QString unescape(QStringView value)
{
    if (!value.contains(u'\\'))
        return value.toString();
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < n) {
            const QChar next = value[i + 1];
            if (next == u'\\' || next == u';' || next == u',') {
                out.append(next);
                ++i;
                continue;
            }
            if (next == u'n' || next == u'N') {
                out.append(LineEnd::text());
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QString unescape(const QString& value)
{
    return value.contains(u'\\') ? unescape(QStringView(value)) : value;
}

QStringList components(QStringView value)
{
    QStringList parts;
    parts.reserve(value.count(u';') + 1);
    qsizetype start = 0;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (c == u'\\') {
            ++i; // the escaped character never separates
        } else if (c == u';') {
            parts.append(unescape(value.sliced(start, i - start)));
            start = i + 1;
        }
    }
    parts.append(unescape(value.sliced(qMin(start, n))));
    return parts;
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool startsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase(text.first(prefix.size()), prefix);
}

bool containsIgnoringCase(QByteArrayView haystack, QByteArrayView needle)
{
    if (needle.isEmpty() || haystack.size() < needle.size())
        return false;
    const char first = lowerAscii(needle[0]);
    const qsizetype last = haystack.size() - needle.size();
    for (qsizetype i = 0; i <= last; ++i) {
        if (lowerAscii(haystack[i]) == first
            && equalsIgnoringCase(haystack.sliced(i, needle.size()), needle))
            return true;
    }
    return false;
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (b < e && isSpace(text[b]))
        ++b;
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

} // namespace vCardDecoding
