#pragma once

#include "platform/xl/Sheet.h"

#include <QString>

// Free functions on a workbook sheet, called as if they were members of it.
namespace ExcelSheetExtensions
{

// The text a workbook cell shows in the grid: a formula's text result; numbers by their
// format (dates in the user's short date and time forms, the workbook's first five custom
// formats by their pattern, every other format as a whole number); "true"/"false";
// "Error: ..." for the known error codes; "" for anything else.
QString readCell(const xl::Sheet& sheet, int row, int column);
inline QString readCell(const xl::Sheet* sheet, int row, int column)
{
    return sheet ? readCell(*sheet, row, column) : QString();
}

// The column's letters: 0 "A", 25 "Z", 26 "AA", 254 "IU".
QString colName(const xl::Sheet& sheet, int column);
inline QString colName(const xl::Sheet* sheet, int column)
{
    return sheet ? colName(*sheet, column) : QString();
}

} // namespace ExcelSheetExtensions
