#pragma once

#include <QLocale>
#include <QString>

namespace xl
{

// Formats a number with a spreadsheet number-format pattern: sections "pos;neg;zero", the
// placeholders 0 # ?, decimal point, "," grouping (and a trailing "," dividing by 1000), %,
// E+00, quoted literals, backslash escapes, "_x" as a space, "*x" dropped, bracket sections
// dropped, "General". Decimal point and group separator come from the locale.
QString formatNumber(double value, const QString& pattern, const QLocale& locale);

// The number rounded half away from zero to a whole number, plain digits without grouping
// or exponent; 0 gives "0".
QString formatWholeNumber(double value);

} // namespace xl
