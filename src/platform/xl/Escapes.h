#pragma once

#include <QString>

// The "_xHHHH_" escapes Office Open XML uses in strings for characters XML cannot carry
// (control characters) and for a literal "_xHHHH_" ("_x005F_" stands for "_").
namespace xl
{

QString decodeEscapes(QStringView text);
bool hasEscapes(QStringView text);
// The text with U+0000, U+FFFE and U+FFFF as "_xHHHH_" and the "_" of anything that would
// read as an escape once written as "_x005F_"; its length is what the length limits of cells
// and sheet names count.
QString encodeEscapes(const QString& text);
// Whether the character goes into the file as an escape: the control characters but tab and
// line feed (a carriage return would read back as a line feed), U+0000, U+FFFE and U+FFFF.
bool writtenAsEscape(char16_t c);
// Whether the "_" at i would read as the start of an escape once the text is written, and so
// goes into the file as "_x005F_".
bool underscoreReadsAsEscape(QStringView text, qsizetype i);

} // namespace xl
