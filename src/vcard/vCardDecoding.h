#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// Undoes the escapes \\ \; \, \n \N in one pass from the left (\n and \N become CR LF). A
// backslash before any other character, or at the end, stays as written.
QString unescape(QStringView value);
// The same; a value without a backslash comes back shared, not copied.
QString unescape(const QString& value);

// Cuts a structured value (N, ORG, ADR) at every ";" that no backslash escapes, and unescapes
// each component. An empty value gives one empty component.
QStringList components(QStringView value);

// ASCII case-insensitive tests on bytes (vCard names and parameters are ASCII).
bool containsIgnoringCase(QByteArrayView haystack, QByteArrayView needle);
bool startsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix);
bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b);
QByteArrayView trimmed(QByteArrayView text);

} // namespace vCardDecoding
