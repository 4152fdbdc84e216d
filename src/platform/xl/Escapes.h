#pragma once

#include <QString>

// The "_xHHHH_" escapes Office Open XML uses in strings for characters XML cannot carry
// (control characters) and for a literal "_xHHHH_" ("_x005F_" stands for "_").
namespace xl
{

QString decodeEscapes(QStringView text);
bool hasEscapes(QStringView text);
// The text as it goes to the writing library, to read back unchanged: the characters XML
// cannot carry that the library does not escape itself (U+0000, which it would take for the
// end of the text, U+FFFE, U+FFFF) as "_xHHHH_", and the "_" of anything that would read as
// an escape once written (the library's escapes of control characters included) as "_x005F_".
QString encodeEscapes(const QString& text);

} // namespace xl
