#include "import/ExcelSheetExtensions.h"

#include "app/DateReader.h"

#include "platform/xl/Book.h"
#include "platform/xl/DateSerial.h"
#include "platform/xl/NumberFormat.h"

#include <QLocale>

namespace ExcelSheetExtensions
{

namespace
{

// The user's short time form, with seconds when the cell's format shows them.
QString timeText(const QTime& time, bool seconds, const QLocale& locale)
{
    QString form = locale.timeFormat(QLocale::ShortFormat);
    if (seconds && !form.contains(QLatin1Char('s'))) {
        const qsizetype minutes = form.lastIndexOf(QLatin1Char('m'));
        if (minutes >= 0) {
            const qsizetype first
                = form.lastIndexOf(QLatin1String("mm")) == minutes - 1 ? minutes - 1 : minutes;
            const QChar separator = first > 0 && !form.at(first - 1).isLetter() ? form.at(first - 1)
                                                                                : QLatin1Char(':');
            form.insert(minutes + 1, separator + QStringLiteral("ss"));
        }
    }
    return locale.toString(time, form);
}

QString dateText(double x, const xl::NumberFormat& format, bool date1904)
{
    const QLocale locale;
    // The section that shows x: a later one may be the date or time.
    const xl::DateKind kind = format.dateKind(x);
    if (kind == xl::DateKind::Duration)
        return xl::formatDuration(x, format.sectionCode(x));
    const auto d = xl::unpackDate(x, date1904);
    if (!d)
        return xl::formatGeneral(x, locale);
    const QString time = timeText(d->time(), format.showsSeconds(x), locale);
    // A time of day alone shows no day; a time beyond the first day keeps it.
    if (kind == xl::DateKind::Time && x < 1)
        return time;
    // With all four digits of the year: "1/1/24" would be read back as some other century.
    const QString date = locale.toString(d->date(), DateReader::shortDateForm(locale));
    if (kind != xl::DateKind::Time && d->time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + time;
}

QString numberText(const xl::Sheet& sheet, int row, int column)
{
    const double x = sheet.readNumber(row, column);
    const xl::Format* format = sheet.cellFormat(row, column);
    if (!format)
        return xl::formatGeneral(x, QLocale());
    const xl::Book& book = *sheet.book();
    return ExcelSheetExtensions::numberText(
        x, book.numberFormat(format->numFormat()), sheet.isDate(row, column), book.isDate1904());
}

} // namespace

QString numberText(double x, const xl::NumberFormat& numberFormat, bool isDate, bool date1904)
{
    if (numberFormat.showsDate(x, isDate))
        return dateText(x, numberFormat, date1904);
    // A cell pointing at a custom id the workbook never defined has no code: General.
    if (numberFormat.code().isEmpty())
        return xl::formatGeneral(x, QLocale());
    QString text = numberFormat.format(x, QLocale());
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Padding that only aligns columns ("_)", "* ") is no part of the value.
    return text.trimmed();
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

QString readCell(const xl::Sheet& sheet, int row, int column)
{
    return readCell(sheet, row, column, {});
}

QString readCell(const xl::Sheet& sheet, int row, int column, const std::function<void()>& between)
{
    // A formula cell's type is that of its cached result, which shows like any other value.
    switch (sheet.cellType(row, column)) {
    case xl::CellNumber:
        return numberText(sheet, row, column);
    case xl::CellString:
        return sheet.readString(row, column, between);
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
