#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <functional>
#include <optional>

class vCardTextArena;

// The text layer of vCard values, apart from any mapping onto a contact: the two transfer
// encodings, backslash escapes and the ";"-separated components of structured values.
namespace vCardDecoding
{

// Base64 (RFC 4648 alphabet). Every character outside the alphabet (line breaks, blanks, "=",
// stray text) is skipped rather than ending the value, because producers fold and pad photos in
// many ways. A last group of one sextet carries no whole byte and is dropped.
QByteArray decodeBase64(QByteArrayView encoded);

// Quoted-printable (RFC 2045). "=XX" with two hex digits (either case) becomes that byte; an "="
// not followed by two hex digits is kept as written, so a value with a stray "=" loses nothing.
// Soft line breaks are joined before values get here; a last "=" is a soft break with nothing
// after it and is dropped.
QByteArray decodeQuotedPrintable(QByteArrayView encoded);

// Undoes the escapes \\ \; \, \n \N in one pass from the left (\n and \N become CR LF), and
// \: and \" which Apple and Google write ("http\://"). A backslash before any other
// character, or at the end, stays as written.
QString unescape(QStringView value);
// The same; a value without a backslash comes back shared, not copied.
QString unescape(const QString& value);

// Cuts a structured value (N, ORG, ADR) at every ";" that no backslash escapes, and unescapes
// each component. An empty value gives one empty component.
QStringList components(QStringView value);

// The byte-level forms of unescape() and components() for values that are UTF-8 (every escape
// is ASCII, and no byte of a multi-byte sequence is a backslash or ";"). They give what the
// text forms give on the decoded text, when the bytes are well-formed UTF-8 without a
// byte-order mark anywhere (see isPlainUtf8), at one allocation per text.
bool isPlainUtf8(QByteArrayView bytes);
QString unescapeUtf8(QByteArrayView value);
// The same, the text made in arena (a string of its own when long).
QString unescapeUtf8(QByteArrayView value, vCardTextArena& arena);
// The same for a value of any size, decoded a piece at a time: between two pieces keepGoing is
// asked, so a value of many megabytes does not hold the window for the whole of it. Nothing
// when an answer is false.
std::optional<QString> unescapeUtf8(QByteArrayView value, const std::function<bool()>& keepGoing);
constexpr qsizetype kValuePieceBytes = qsizetype(1) << 20;
using ComponentViews = QVarLengthArray<QByteArrayView, 8>;
// The ";"-separated parts at every unescaped ";", escapes still in; an empty value gives one empty
// part.
void componentBytes(QByteArrayView value, ComponentViews& parts);

// The position of the colon that ends a content line's label: the first one outside double
// quotes, since a quoted parameter value may hold colons (GEO="geo:51.5,0.1"). The first colon
// of all when quotes leave none outside them; -1 when the line holds no colon.
qsizetype labelColon(QByteArrayView line);

// ASCII case-insensitive tests on bytes (vCard names and parameters are ASCII).
// The small searches below run several times on every line of a card, so they are inline
// and plain loops: the texts are short, and Qt's general searches cost more per call.
bool containsIgnoringCase(QByteArrayView haystack, QByteArrayView needle);

inline qsizetype indexOfByte(QByteArrayView text, char c, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i] == c)
            return i;
    return -1;
}

inline qsizetype lastIndexOfByte(QByteArrayView text, char c)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i] == c)
            return i;
    return -1;
}

inline char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

inline bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

inline bool startsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase(text.first(prefix.size()), prefix);
}

inline bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isAsciiSpace(text[b]))
        ++b;
    while (e > b && isAsciiSpace(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

} // namespace vCardDecoding
