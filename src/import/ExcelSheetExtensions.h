#pragma once

#include "platform/xl/NumberFormat.h"
#include "platform/xl/Sheet.h"

#include <QString>
#include <functional>

// Free functions on a workbook sheet, called as if they were members of it.
namespace ExcelSheetExtensions
{

// The text a workbook cell shows in the grid, as Excel shows it; a formula shows its cached
// result. Numbers by their format: General with up to eleven significant digits, every other
// number format by its code; dates in the user's short date form with the short time when
// the serial has one, times of day in the short time form (with the date from the second
// day on), durations as elapsed time. Booleans "true"/"false"; "Error: ..." for the known
// error codes; "" for anything else.
QString readCell(const xl::Sheet& sheet, int row, int column);
// The same; a text of millions of characters is made a piece at a time, between called after
// each (it may throw).
QString readCell(const xl::Sheet& sheet, int row, int column, const std::function<void()>& between);
inline QString readCell(const xl::Sheet* sheet, int row, int column)
{
    return sheet ? readCell(*sheet, row, column) : QString();
}

// A number cell's text as readCell gives it, by the section of the cell's number format that
// shows value; isDate when the cell counts as a date (Sheet::isDate), date1904 for the
// workbook's date system.
QString numberText(double value, const xl::NumberFormat& format, bool isDate, bool date1904);
// An error cell's text as readCell gives it; "" for a code that names no error.
QString errorText(int code);

// The column's letters: 0 "A", 25 "Z", 26 "AA", 254 "IU".
QString colName(const xl::Sheet& sheet, int column);
inline QString colName(const xl::Sheet* sheet, int column)
{
    return sheet ? colName(*sheet, column) : QString();
}

} // namespace ExcelSheetExtensions
