#include "import/ExcelSheetExtensions.h"

#include "app/StringExtensions.h"
#include "platform/xl/Book.h"
#include "platform/xl/NumberFormat.h"

#include <QLocale>

namespace ExcelSheetExtensions
{

namespace
{

QString generalNumber(double x)
{
    return QString::number(x, 'g', 15);
}

QString errorText(int code)
{
    switch (code) {
    case xl::ErrorNull:
        return QStringLiteral("Error: Null");
    case xl::ErrorDiv0:
        return QStringLiteral("Error: Div/0");
    case xl::ErrorValue:
        return QStringLiteral("Error: Value");
    case xl::ErrorRef:
        return QStringLiteral("Error: Ref");
    case xl::ErrorName:
        return QStringLiteral("Error: Name");
    case xl::ErrorNum:
        return QStringLiteral("Error: Num");
    case xl::ErrorNA:
        return QStringLiteral("Error: N/A");
    default:
        return {};
    }
}

QString numberText(const xl::Sheet& sheet, int row, int column)
{
    const double x = sheet.readNumber(row, column);
    const xl::Format* format = sheet.cellFormat(row, column);
    if (!format)
        return generalNumber(x);
    const int id = format->numFormat();
    QString formatText = sheet.book()->customNumFormat(id);
    if (StringExtensions::contains(formatText, QStringLiteral("[")))
        formatText = StringExtensions::replaceBetween(
            formatText, QStringLiteral("["), QStringLiteral("]"), true, true, QString());

    const QLocale locale;
    if (sheet.isDate(row, column)) {
        const auto d = sheet.book()->unpackDate(x);
        if (!d)
            return generalNumber(x);
        const QString date = locale.toString(d->date(), QLocale::ShortFormat);
        if (d->time() == QTime(0, 0))
            return date;
        return date + QLatin1Char(' ') + locale.toString(d->time(), QLocale::ShortFormat);
    }
    // A cell pointing at a custom id the workbook never defined has no pattern to show it
    // by; the whole-number form keeps its value visible.
    if (id >= 164 && id <= 168 && !formatText.isEmpty()) {
        QString text = xl::formatNumber(x, formatText, locale);
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    }
    // Built-in formats and later custom ones: a whole number (phone numbers, postcodes).
    return xl::formatWholeNumber(x);
}

} // namespace

QString readCell(const xl::Sheet& sheet, int row, int column)
{
    if (sheet.isFormula(row, column))
        return sheet.readString(row, column);
    switch (sheet.cellType(row, column)) {
    case xl::CellNumber:
        return numberText(sheet, row, column);
    case xl::CellString:
        return sheet.readString(row, column);
    case xl::CellBoolean:
        return sheet.readBoolean(row, column) ? QStringLiteral("true") : QStringLiteral("false");
    case xl::CellError:
        return errorText(sheet.readError(row, column));
    default:
        return {};
    }
}

QString colName(const xl::Sheet& sheet, int column)
{
    // "$AB$1" -> "AB"
    return sheet.rowColToAddr(0, column, false, false).split(QLatin1Char('$')).value(1);
}

} // namespace ExcelSheetExtensions
