#pragma once

#include <QString>

// The "_xHHHH_" escapes Office Open XML uses in strings for characters XML cannot carry
// (control characters) and for a literal "_xHHHH_" ("_x005F_" stands for "_").
namespace xl
{

QString decodeEscapes(QStringView text);
bool hasEscapes(QStringView text);
// Escapes control characters (but tab, line feed, carriage return) and every "_x" that
// would read as an escape, so the text reads back unchanged.
QString encodeEscapes(const QString& text);

} // namespace xl
