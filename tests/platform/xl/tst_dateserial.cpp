/*
 * Checks the serial date helpers. unpackDate turns a day count with a fraction of a day into a
 * date-time in the 1900 or 1904 system, giving none for out-of-range input, and packDate must be
 * its inverse. isDateFormatCode, dateKindOf, showsSeconds and isBuiltinDateFormat classify format
 * codes and ids, and formatDuration renders elapsed-time codes. Each check pairs a _data function
 * listing named rows with a test function that fetches and compares one row at a time.
 */
#include "platform/xl/DateSerial.h"

#include <QtTest>

using namespace xl;

class TestDateSerial : public QObject
{
    Q_OBJECT

private slots:
    void unpack_data();
    void unpack();
    void packIsInverse_data();
    void packIsInverse();
    void dateFormatCode_data();
    void dateFormatCode();
    void builtinIds();
    void dateKind_data();
    void dateKind();
    void duration_data();
    void duration();
};

void TestDateSerial::unpack_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("expected"); // "" for none

    // In the 1900 system 45292 is 2024-01-01, and the fraction is the part of a day elapsed, so .5
    // is noon.
    QTest::addRow("new-year-2024") << 45292.0 << false << "2024-01-01 00:00:00";
    QTest::addRow("noon") << 45292.5 << false << "2024-01-01 12:00:00";
    // 0.999999 of a day is 86399.9136 seconds, which rounds up to the next whole second and so
    // into the next day. 0.0000057 is about 0.49 seconds and rounds down.
    QTest::addRow("rounds-into-next-day") << 45292.999999 << false << "2024-01-02 00:00:00";
    QTest::addRow("rounds-to-whole-second") << 45292.0000057 << false << "2024-01-01 00:00:00";
    QTest::addRow("day-1") << 1.0 << false << "1900-01-01 00:00:00";
    QTest::addRow("day-59") << 59.0 << false << "1900-02-28 00:00:00";
    // The 1900 system counts a 29 February 1900 that the calendar lacks. Serial 60 unpacks to the
    // same 28 February as 59, and 61 to 1 March.
    QTest::addRow("phantom-29-february") << 60.0 << false << "1900-02-28 00:00:00";
    QTest::addRow("day-61") << 61.0 << false << "1900-03-01 00:00:00";
    QTest::addRow("zero-1904") << 0.0 << true << "1904-01-01 00:00:00";
    // In the 1904 system serial 0 is 1904-01-01. 43830 days later is 2024-01-01 (120 years of 365
    // days plus 30 leap days), and the .25 adds 06:00.
    QTest::addRow("1904-system") << 43830.25 << true << "2024-01-01 06:00:00";
    // 2958465 is the last accepted serial. Anything after it, including a fraction that rounds
    // past midnight of that day, gives no value, as do negatives and NaN.
    QTest::addRow("last-day") << 2958465.0 << false << "9999-12-31 00:00:00";
    QTest::addRow("negative") << -1.0 << false << "";
    QTest::addRow("beyond-9999") << 2958466.0 << false << "";
    QTest::addRow("last-day-rounding-beyond") << 2958465.9999999 << false << "";
    QTest::addRow("not-a-number") << std::nan("") << false << "";
}

void TestDateSerial::unpack()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QString, expected);
    const auto dt = unpackDate(serial, date1904);
    if (expected.isEmpty()) {
        QVERIFY(!dt);
        return;
    }
    QVERIFY(dt);
    QCOMPARE(dt->toString("yyyy-MM-dd HH:mm:ss"), expected);
}

void TestDateSerial::packIsInverse_data()
{
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<bool>("date1904");
    // The rows fall on both sides of 1 March 1900, where the counted 29 February shifts the
    // serials, and one row uses the 1904 system.
    QTest::addRow("2024") << QDateTime(QDate(2024, 1, 1), QTime(12, 0)) << false;
    QTest::addRow("early-1900") << QDateTime(QDate(1900, 2, 1), QTime(0, 0)) << false;
    QTest::addRow("march-1900") << QDateTime(QDate(1900, 3, 1), QTime(23, 59, 59)) << false;
    QTest::addRow("1904") << QDateTime(QDate(1999, 12, 31), QTime(6, 30)) << true;
}

void TestDateSerial::packIsInverse()
{
    QFETCH(QDateTime, dt);
    QFETCH(bool, date1904);
    // Date and time are compared separately after a full pack and unpack round trip.
    const auto back = unpackDate(packDate(dt.date(), dt.time(), date1904), date1904);
    QVERIFY(back);
    QCOMPARE(back->date(), dt.date());
    QCOMPARE(back->time(), dt.time());
}

void TestDateSerial::dateFormatCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("isDate");
    // A code must count as a date only through date or time letters outside quotes, escapes and
    // colour brackets. Elapsed brackets such as [h] and [ss] count, and a locale bracket before
    // real date letters still leaves a date.
    QTest::addRow("dd/mm/yy") << "dd/mm/yy" << true;
    QTest::addRow("elapsed-hours") << "[h]:mm" << true;
    QTest::addRow("elapsed-seconds-only") << "[ss]" << true;
    QTest::addRow("escaped-space-and-text-section") << "m/d/yyyy\\ h:mm:ss;@" << true;
    QTest::addRow("locale-prefix") << "[$-407]DD.MM.YYYY" << true;
    QTest::addRow("decimals") << "0.00" << false;
    QTest::addRow("quoted-d") << "\"d\"0" << false;
    QTest::addRow("colour") << "[Red]0" << false;
    QTest::addRow("general") << "General" << false;
    QTest::addRow("escaped-letters") << "0\\h\\s" << false;
    QTest::addRow("currency-locale") << "[$EUR-407]#,##0.00" << false;
    QTest::addRow("empty") << "" << false;
}

void TestDateSerial::dateFormatCode()
{
    QFETCH(QString, code);
    QFETCH(bool, isDate);
    QCOMPARE(isDateFormatCode(code), isDate);
}

void TestDateSerial::builtinIds()
{
    QList<int> dates;
    // Ids 0 to 163 are scanned, and the expected list leaves 164 and above out entirely.
    for (int id = 0; id < 164; ++id)
        if (isBuiltinDateFormat(id))
            dates << id;
    QList<int> expected;
    // Four inclusive ranges of built-in date ids.
    for (auto [from, to] : { std::pair { 14, 22 }, { 27, 36 }, { 45, 47 }, { 50, 58 } })
        for (int id = from; id <= to; ++id)
            expected << id;
    QCOMPARE(dates, expected);
}

void TestDateSerial::dateKind_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("seconds");
    // The enum values are stored as int so they fit the int column and compare with
    // int(dateKindOf(code)).
    const int none = int(DateKind::None), date = int(DateKind::Date),
              dateTime = int(DateKind::DateTime), time = int(DateKind::Time),
              duration = int(DateKind::Duration);
    QTest::addRow("day-month-year") << "dd.mm.yyyy" << date << false;
    QTest::addRow("month-name") << "d-mmm-yy" << date << false;
    QTest::addRow("date-and-time") << "m/d/yyyy h:mm" << dateTime << false;
    // An m after h, or before s, means minutes, so these are Time rather than Date. The M of AM/PM
    // is not a month either.
    QTest::addRow("time-minutes-after-hour") << "hh:mm" << time << false;
    QTest::addRow("time-minutes-before-seconds") << "mm:ss" << time << true;
    QTest::addRow("time-am-pm-is-no-month") << "h:mm:ss AM/PM" << time << true;
    QTest::addRow("time-a-p") << "h:mm A/P" << time << false;
    QTest::addRow("elapsed-hours") << "[h]:mm:ss" << duration << true;
    QTest::addRow("elapsed-minutes") << "[mm]:ss" << duration << true;
    QTest::addRow("elapsed-seconds") << "[ss].00" << duration << true;
    // Only the first section decides, so the text section after the semicolon is ignored.
    QTest::addRow("first-section-decides") << "hh:mm;@" << time << false;
    QTest::addRow("colour-and-locale") << "[$-409][Blue]h:mm" << time << false;
    // Quoted letters such as the d and s in "days" are literal text, not date parts.
    QTest::addRow("quoted-letters") << "0 \"days\"" << none << false;
    QTest::addRow("general") << "General" << none << false;
    QTest::addRow("number") << "#,##0.00" << none << false;
}

void TestDateSerial::dateKind()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    QFETCH(bool, seconds);
    QCOMPARE(int(dateKindOf(code)), kind);
    QCOMPARE(showsSeconds(code), seconds);
}

void TestDateSerial::duration_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // 10 days plus 15:10:10 as a fraction of 86400 seconds. In [h] that is 10*24+15 = 255 hours,
    // and in [mm] it is 255*60+10 = 15310 minutes.
    const double tenDays = 10 + (15 * 3600 + 10 * 60 + 10) / 86400.0;
    QTest::addRow("hours-beyond-a-day") << tenDays << "[h]:mm:ss"
                                        << "255:10:10";
    // [hh] pads the hours to two digits: a quarter day is 06:00.
    QTest::addRow("two-digit-hours") << 0.25 << "[hh]:mm"
                                     << "06:00";
    QTest::addRow("minutes") << tenDays << "[mm]:ss"
                             << "15310:10";
    // 90.5 seconds as a serial. [ss].0 keeps one decimal of the seconds.
    QTest::addRow("seconds") << 1.0 / 86400 * 90.5 << "[ss].0"
                             << "90.5";
    // 59.6 seconds rounds to 60, which carries into one whole minute.
    QTest::addRow("rounds-to-the-second") << (59.6 / 86400) << "[h]:mm:ss"
                                          << "0:01:00";
    // A negative duration puts one minus sign before the hours.
    QTest::addRow("negative") << -0.5 << "[h]:mm"
                              << "-12:00";
    QTest::addRow("literal-text") << 1.5 << "[h] \"hours\""
                                  << "36 hours";
    // A value too large to render as a duration comes back as the plain number.
    QTest::addRow("too-large-is-a-number") << 1e12 << "[h]:mm"
                                           << "1000000000000";
}

void TestDateSerial::duration()
{
    QFETCH(double, serial);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(formatDuration(serial, code), expected);
}

QTEST_GUILESS_MAIN(TestDateSerial)
#include "tst_dateserial.moc"
