// The shared tolerant date reader, in the locales the program meets most.

#include <QtTest>

#include "app/DateReader.h"

class TestDateReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void ignoresTime();
    void defaultLocaleIsUsed();
    void timeOnly_data();
    void timeOnly();
    void timeOfDayStart_data();
    void timeOfDayStart();
    void zeroDate_data();
    void zeroDate();
    void monthDay_data();
    void monthDay();
    void shortFormReadsBack_data();
    void shortFormReadsBack();
};

void TestDateReader::reads_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // An invalid expected value marks a text that must be rejected.
    QTest::addColumn<QDateTime>("expected"); // invalid: rejected

    const QDateTime may17(QDate(1980, 5, 17), QTime(0, 0));
    const QDateTime may17at1030(QDate(1980, 5, 17), QTime(10, 30));
    const QDateTime none;
    // "80" completes to 1980, since 2080 lies after the current year.
    QTest::addRow("us-short-two-digit") << "en_US"
                                        << "5/17/80" << may17;
    // Two digits name the latest year up to this one, as the century completion of birth
    // dates has it: a year of this century stays in it.
    QTest::addRow("us-short-two-digit-this-century")
        << "en_US"
        << "1/2/05" << QDateTime(QDate(2005, 1, 2), QTime(0, 0));
    // By the same rule "99" completes to 1999, not 2099.
    QTest::addRow("de-short-two-digit-last-century")
        << "de_DE"
        << "31.12.99" << QDateTime(QDate(1999, 12, 31), QTime(0, 0));
    QTest::addRow("us-short-four-digit") << "en_US"
                                         << "5/17/1980" << may17;
    QTest::addRow("us-long") << "en_US"
                             << "Saturday, May 17, 1980" << may17;
    QTest::addRow("us-short-with-pm")
        << "en_US"
        << "5/17/1980 1:05 PM" << QDateTime(QDate(1980, 5, 17), QTime(13, 5));
    // en_US reads the month first, so 17 cannot be a month. A dotted day-first form is still
    // accepted in en_US, as "dotted-in-us" shows.
    QTest::addRow("us-day-first-rejected") << "en_US"
                                           << "17/5/1980" << none;
    QTest::addRow("de-short") << "de_DE"
                              << "17.05.80" << may17;
    QTest::addRow("de-short-four-digit") << "de_DE"
                                         << "17.05.1980" << may17;
    QTest::addRow("de-single-digits") << "de_DE"
                                      << "7.5.1980" << QDateTime(QDate(1980, 5, 7), QTime(0, 0));
    QTest::addRow("de-long") << "de_DE"
                             << "Samstag, 17. Mai 1980" << may17;
    QTest::addRow("de-with-time") << "de_DE"
                                  << "17.05.1980 10:30" << may17at1030;
    QTest::addRow("de-with-seconds")
        << "de_DE"
        << "17.05.1980 10:30:15" << QDateTime(QDate(1980, 5, 17), QTime(10, 30, 15));
    QTest::addRow("iso") << "en_US"
                         << "1980-05-17" << may17;
    QTest::addRow("iso-blank-time") << "de_DE"
                                    << "1980-05-17 10:30" << may17at1030;
    // The clock time is kept as written. A trailing Z or offset does not shift 10:30 to another
    // hour.
    QTest::addRow("iso-t-time-zulu") << "en_US"
                                     << "1980-05-17T10:30:00Z" << may17at1030;
    QTest::addRow("iso-seconds-blank-midnight") << "de_DE"
                                                << "1980-05-17 00:00:00" << may17;
    QTest::addRow("iso-t-time-offset") << "de_DE"
                                       << "1980-05-17T10:30:00+02:00" << may17at1030;
    QTest::addRow("iso-t-time-compact-offset") << "en_US"
                                               << "1980-05-17T10:30:00-0500" << may17at1030;
    QTest::addRow("iso-fraction-zulu") << "de_DE"
                                       << "1980-05-17T00:00:00.000Z" << may17;
    QTest::addRow("us-seconds-am") << "en_US"
                                   << "5/17/1980 12:00:00 AM" << may17;
    QTest::addRow("us-seconds-pm")
        << "en_US"
        << "5/17/1980 10:30:00 PM" << QDateTime(QDate(1980, 5, 17), QTime(22, 30));
    QTest::addRow("de-minutes-midnight") << "de_DE"
                                         << "17.05.1980 00:00" << may17;
    // An offset with no time before it makes the text invalid.
    QTest::addRow("offset-without-time") << "de_DE"
                                         << "17.05.1980 +02:00" << none;
    QTest::addRow("basic") << "en_US"
                           << "19800517" << may17;
    QTest::addRow("basic-t-time") << "en_US"
                                  << "19800517T103000Z" << may17at1030;
    QTest::addRow("dotted-in-us") << "en_US"
                                  << "17.5.1980" << may17;
    QTest::addRow("c-locale-short") << "C"
                                    << "17 May 1980" << may17;
    QTest::addRow("surrounding-blanks") << "en_US"
                                        << "  1980-05-17  " << may17;
    QTest::addRow("empty") << "en_US"
                           << "" << none;
    QTest::addRow("word") << "en_US"
                          << "soon" << none;
    // A year-less month-day is rejected here. Only readMonthDay reads that form.
    QTest::addRow("month-day-only") << "en_US"
                                    << "--0203" << none;
    // February 31 is rejected rather than rolled over into March.
    QTest::addRow("impossible-day") << "de_DE"
                                    << "31.02.1980" << none;
    QTest::addRow("impossible-time") << "de_DE"
                                     << "17.05.1980 25:00" << none;
    QTest::addRow("trailing-garbage") << "de_DE"
                                      << "17.05.1980 abc" << none;
    QTest::addRow("too-many-digits") << "en_US"
                                     << "1980-05-177" << none;
    // A cell of 400,000 characters of "1 " before a valid date is rejected as a whole.
    QTest::addRow("long-cell") << "en_US" << QString("1 ").repeated(200000) + "1980-05-17" << none;
}

void TestDateReader::reads()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto result = DateReader::read(text, DateReader::TimePart::Read, QLocale(locale));
    if (!expected.isValid()) {
        // When a text is wrongly accepted, the failure message shows what was read.
        QVERIFY2(!result.has_value(), qPrintable(result ? result->toString(Qt::ISODate) : ""));
        return;
    }
    QVERIFY(result.has_value());
    QCOMPARE(*result, expected);
}

void TestDateReader::ignoresTime()
{
    const QLocale de("de_DE");
    // With TimePart::Ignore, the time is checked but the result is set to midnight of the date.
    const auto moment = DateReader::read("17.05.1980 10:30", DateReader::TimePart::Ignore, de);
    QVERIFY(moment.has_value());
    QCOMPARE(*moment, QDateTime(QDate(1980, 5, 17), QTime(0, 0)));
    QCOMPARE(DateReader::readDate("17.05.1980 10:30", de), QDate(1980, 5, 17));
    // Ignored still means it must be a time.
    QVERIFY(!DateReader::readDate("17.05.1980 later", de).has_value());
}

void TestDateReader::defaultLocaleIsUsed()
{
    // readDate without a locale uses the default one. Results are kept in variables so the default
    // can be reset to C before any comparison returns early.
    QLocale::setDefault(QLocale("de_DE"));
    const auto german = DateReader::readDate("3.4.2001");
    QLocale::setDefault(QLocale("en_US"));
    const auto american = DateReader::readDate("3/4/2001");
    // Under en_US, a slash form that switches to a dot for the year is rejected.
    const auto americanRejectsDots = DateReader::readDate("3/4.2001");
    QLocale::setDefault(QLocale::c());
    QCOMPARE(german, QDate(2001, 4, 3));
    QCOMPARE(american, QDate(2001, 3, 4));
    QVERIFY(!americanRejectsDots.has_value());
}

void TestDateReader::timeOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("expected");
    QTest::addRow("short") << "10:30" << QTime(10, 30);
    QTest::addRow("single-hour") << "9:05" << QTime(9, 5);
    QTest::addRow("seconds") << "10:30:15" << QTime(10, 30, 15);
    QTest::addRow("millis") << "10:30:15.250" << QTime(10, 30, 15, 250);
    // A run of six digits reads as hhmmss, and a trailing Z is accepted.
    QTest::addRow("compact") << "103015" << QTime(10, 30, 15);
    QTest::addRow("zulu") << "1030Z" << QTime(10, 30);
    // A minute of 75 makes the time invalid.
    QTest::addRow("bad-minute") << "10:75" << QTime();
    QTest::addRow("empty") << "" << QTime();
}

void TestDateReader::timeOnly()
{
    QFETCH(QString, text);
    QFETCH(QTime, expected);
    const auto time = DateReader::readTime(text, QLocale("de_DE"));
    if (!expected.isValid()) {
        QVERIFY(!time.has_value());
        return;
    }
    QVERIFY(time.has_value());
    QCOMPARE(*time, expected);
}

void TestDateReader::timeOfDayStart_data()
{
    QTest::addColumn<QString>("text");
    // When the "before" text equals the whole text, timeOfDayStart reports no time with a negative
    // result.
    QTest::addColumn<QString>("before"); // what comes before the time; the text: no time
    QTest::addRow("database") << "1980-05-17 00:00:00"
                              << "1980-05-17";
    QTest::addRow("iso-t") << "1980-05-17T10:00:00"
                           << "1980-05-17";
    QTest::addRow("iso-t-offset") << "1980-05-17T00:00:00+02:00"
                                  << "1980-05-17";
    QTest::addRow("basic-t") << "19800517T000000"
                             << "19800517";
    QTest::addRow("us-am") << "5/17/1980 12:00:00 AM"
                           << "5/17/1980";
    QTest::addRow("unknown-date-form") << "17/05/80 00:00"
                                       << "17/05/80";
    QTest::addRow("long-date") << "Samstag, 17. Mai 1980 10:30"
                               << "Samstag, 17. Mai 1980";
    QTest::addRow("date-only") << "1980-05-17"
                               << "1980-05-17";
    // A digit group after a blank is not taken as a time, so this text has no time part.
    QTest::addRow("number-after-blank") << "17 05 1230"
                                        << "17 05 1230";
    // A time is only found after a date part: "um 10:30" has no digit before the time, so nothing
    // is found.
    QTest::addRow("no-digit-before") << "um 10:30"
                                     << "um 10:30";
    QTest::addRow("words-after") << "17.05.1980 abends"
                                 << "17.05.1980 abends";
}

void TestDateReader::timeOfDayStart()
{
    QFETCH(QString, text);
    QFETCH(QString, before);
    const qsizetype start = DateReader::timeOfDayStart(text, QLocale("de_DE"));
    // A negative start stands for the whole text; otherwise the text before the time is compared.
    QCOMPARE(start < 0 ? text : text.left(start), before);
}

// Day and month zero, as Outlook writes for a contact without a birthday and databases for no
// date, stand for no date; a real day with zeros in it does not.
void TestDateReader::zeroDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("zero");
    QTest::addRow("outlook") << "0/0/00" << true;
    QTest::addRow("outlook-dots") << "0.0.00" << true;
    QTest::addRow("two-digit-zeros") << "00.00.0000" << true;
    QTest::addRow("four-digit-year") << "0/0/0000" << true;
    QTest::addRow("year-only") << "0/0/1980" << true;
    QTest::addRow("database") << "0000-00-00" << true;
    QTest::addRow("database-with-time") << "0000-00-00 00:00:00" << true;
    QTest::addRow("with-time") << "00/00/0000 00:00" << true;
    QTest::addRow("blanks-around") << " 0/0/00 " << true;
    // Only day and month both zero mean no date. One zero with a real other part does not.
    QTest::addRow("a-day") << "1/1/00" << false;
    QTest::addRow("day-zero-only") << "0/5/80" << false;
    QTest::addRow("month-zero-only") << "5/0/80" << false;
    QTest::addRow("year-first-month-given") << "1980-05-00" << false;
    // The separators must agree: mixing "/" and "." is not a zero date.
    QTest::addRow("mixed-separators") << "0/0.00" << false;
    QTest::addRow("two-parts") << "0/0" << false;
    QTest::addRow("four-parts") << "0/0/0/0" << false;
    QTest::addRow("zero") << "0" << false;
    QTest::addRow("letters") << "o/o/oo" << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("first-day") << "0001-01-01" << false;
    // A zero date may be followed only by a time. Trailing digits, words or a letter make it not
    // zero.
    QTest::addRow("number-after") << "0/0/00 1230" << false;
    QTest::addRow("words-after") << "0/0/00 abends" << false;
    // An ISO T time after the zero date still counts, and so do extra blanks before a time.
    QTest::addRow("iso-t-time") << "0000-00-00T00:00:00" << true;
    QTest::addRow("blanks-before-time") << "0/0/00   12:00 AM" << true;
    // A run of five zeros is longer than any part allows.
    QTest::addRow("run-too-long") << "00000/0/0" << false;
    QTest::addRow("letter-after") << "0/0/00x" << false;
}

void TestDateReader::zeroDate()
{
    QFETCH(QString, text);
    QFETCH(bool, zero);
    // Zero dates are tested under US English only.
    QCOMPARE(DateReader::isZeroDate(text, QLocale(QStringLiteral("en_US"))), zero);
}

// A birthday without a year as vCard writes it, in either form, and only a day some year has.
void TestDateReader::monthDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("month"); // 0: none
    QTest::addColumn<int>("day");
    QTest::addRow("basic") << "--0615" << 6 << 15;
    QTest::addRow("extended") << "--06-15" << 6 << 15;
    QTest::addRow("blanks-around") << " --1231 " << 12 << 31;
    // February 29 is accepted because leap years have it. February 30, month 13 and day 0 are not.
    QTest::addRow("leap-day") << "--02-29" << 2 << 29;
    QTest::addRow("no-such-day") << "--0230" << 0 << 0;
    QTest::addRow("month-13") << "--1301" << 0 << 0;
    QTest::addRow("day-zero") << "--06-00" << 0 << 0;
    // Month and day must be two digits each, with an optional hyphen only between them.
    QTest::addRow("one-digit-month") << "--6-15" << 0 << 0;
    QTest::addRow("day-only") << "---15" << 0 << 0;
    QTest::addRow("month-only") << "--06" << 0 << 0;
    QTest::addRow("with-year") << "1980-06-15" << 0 << 0;
    QTest::addRow("misplaced-hyphen") << "--061-5" << 0 << 0;
    QTest::addRow("letters") << "--o6l5" << 0 << 0;
    // Digits outside ASCII are rejected.
    QTest::addRow("wide-digits") << QStringLiteral("--\uFF10\uFF16\uFF11\uFF15") << 0 << 0;
    QTest::addRow("time-after") << "--0615T10:00" << 0 << 0;
    QTest::addRow("empty") << "" << 0 << 0;
}

void TestDateReader::monthDay()
{
    QFETCH(QString, text);
    QFETCH(int, month);
    QFETCH(int, day);
    const std::optional<DateReader::MonthDay> read = DateReader::readMonthDay(text);
    if (month == 0) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    QCOMPARE(read->month, month);
    QCOMPARE(read->day, day);
    // Shown in one form, which reads back as itself.
    const QString shown = DateReader::monthDayText(*read);
    QCOMPARE(shown,
        QStringLiteral("--%1-%2")
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(day, 2, 10, QLatin1Char('0')));
    QCOMPARE(DateReader::readMonthDay(shown), read);
}

// Dates the program shows (workbook cells, birth dates) are read again for an export: shown in
// the short form, every day comes back as itself, whatever its century.
void TestDateReader::shortFormReadsBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("day");
    // Five locales, each with three dates across two centuries.
    for (const char* name : { "en_US", "de_DE", "fr_FR", "en_GB", "ja_JP" }) {
        QTest::addRow("%s-1905", name) << name << QDate(1905, 3, 4);
        QTest::addRow("%s-2024", name) << name << QDate(2024, 1, 1);
        QTest::addRow("%s-1999", name) << name << QDate(1999, 12, 31);
    }
}

void TestDateReader::shortFormReadsBack()
{
    QFETCH(QString, locale);
    QFETCH(QDate, day);
    const QLocale l(locale);
    // The short form must carry a four-digit year. A two-digit "05" for 1905 would be completed to
    // 2005 by the century rule and not come back as itself.
    const QString form = DateReader::shortDateForm(l);
    QVERIFY2(form.contains(QLatin1String("yyyy")), qPrintable(form));
    const QString shown = l.toString(day, form);
    QCOMPARE(DateReader::readDate(shown, l), std::optional<QDate>(day));
}

// Runs the date-reader tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestDateReader)
#include "tst_date_reader.moc"
