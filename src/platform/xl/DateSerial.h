#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Excel serial numbers: whole days since the epoch of the book's date system plus the time of
// day as a fraction.
namespace xl
{

// The date-time a serial stands for, as a wall-clock value (UTC, no zone shift); none for a
// serial below 0 or beyond 9999-12-31.
std::optional<QDateTime> unpackDate(double serial, bool date1904);

// The serial of a wall-clock date and time; the inverse of unpackDate.
double packDate(const QDate& date, const QTime& time, bool date1904);

// Built-in number formats that show a date or a time.
bool isBuiltinDateFormat(int id);

// True when a format code shows a date or time: once quoted text, escaped characters and
// bracket sections (all but the elapsed-time ones) are gone, a y, m, d, h or s remains.
bool isDateFormatCode(const QString& code);

// What a date or time format code shows of a serial, by its first section.
enum class DateKind {
    None, // no date or time
    Date, // a day, perhaps with a time of day
    DateTime,
    Time, // a time of day only
    Duration, // elapsed hours, minutes or seconds: [h], [mm], [ss]
};
DateKind dateKindOf(const QString& code);
// True when the code's first section shows seconds.
bool showsSeconds(const QString& code);
// A serial as the elapsed time a duration code shows: "[h]:mm:ss" gives 255:10:10 for 10.632.
QString formatDuration(double serial, const QString& code);

} // namespace xl
