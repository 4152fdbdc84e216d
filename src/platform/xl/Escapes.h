#pragma once

#include <QString>

// The "_xHHHH_" escapes Office Open XML uses in strings for characters XML cannot carry
// (control characters) and for a literal "_xHHHH_" ("_x005F_" stands for "_").
namespace xl
{

QString decodeEscapes(QStringView text);
bool hasEscapes(QStringView text);
// Escapes the "_" of every "_xHHHH_" in the text, so the text reads back unchanged.
// (libxlsxwriter escapes control characters itself.)
QString encodeEscapes(const QString& text);

} // namespace xl
