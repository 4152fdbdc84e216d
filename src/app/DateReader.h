#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

// The one tolerant reader for dates written as text (cells, card properties, Outlook
// values). It accepts, in this order: the locale's short and long date forms (a form with a
// two-digit year is also tried with a four-digit one, so "5/17/1980" reads under en_US),
// yyyy-MM-dd, yyyyMMdd and d.M.yyyy. A time may follow after a blank or a "T": the locale's
// short and long time forms (the long one also without its zone name), H:mm, H:mm:ss(.zzz),
// HHmmss, HHmm, h:mm(:ss) AP, each with an optional "Z" or UTC offset ("+02:00", "-0500"); the
// time is taken as written, with no zone shift.
//
// Numeric forms are matched by our own small matcher (this runs once per card when vCards
// are written); only forms with month or day names go through QLocale.
namespace DateReader
{

enum class TimePart {
    Read, // a trailing time sets the result's time
    Ignore, // a trailing time is accepted but the result stays at midnight
};

// The date (and time) the text holds, or nothing. Leading and trailing blanks are ignored;
// a two-digit year in a numeric form is read in the century that puts it at most at the
// current year ("5/17/80" is 1980, "1/2/05" is 2005).
std::optional<QDateTime> read(
    const QString& text, TimePart timePart = TimePart::Read, const QLocale& locale = QLocale());

// Only the calendar day; a trailing time is accepted and dropped.
std::optional<QDate> readDate(const QString& text, const QLocale& locale = QLocale());

// The locale's short date form with a four-digit year: dates shown in it read back as the
// same day, whatever their century.
QString shortDateForm(const QLocale& locale = QLocale());

// Where a time of day that ends the text begins: the position of the blank or "T" before it,
// with a digit somewhere before that. -1 when the text ends in no time. What comes before is
// not read: a date a locale does not know still loses its time ("17.05.80 00:00:00").
qsizetype timeOfDayStart(const QString& text, const QLocale& locale = QLocale());

// Whether the text is a numeric date whose day and month are zero ("0/0/00", "0.0.00",
// "00.00.0000", "0000-00-00"), with or without a time: what Outlook writes for a contact without
// a birthday, and databases for no date. It stands for no date at all.
bool isZeroDate(const QString& text);
bool isZeroDate(const QString& text, const QLocale& locale);

// A time on its own in one of the forms above.
std::optional<QTime> readTime(const QString& text, const QLocale& locale = QLocale());

// A birthday without a year: a month and a day.
struct MonthDay {
    int month = 0;
    int day = 0;
    bool operator==(const MonthDay&) const = default;
};

// The month and day of a text that states them without a year, as vCard writes it: "--0615"
// or "--06-15", blanks around allowed. A day that no year has (--0230) is none. 29 February is
// one: a leap year's child has a birthday.
std::optional<MonthDay> readMonthDay(QStringView text);

// The one form in which a birthday without a year is shown and kept: "--06-15".
QString monthDayText(MonthDay monthDay);

} // namespace DateReader
