#include "platform/xl/NumberFormat.h"

#include <QtTest>

using namespace xl;

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void wholeNumber_data();
    void wholeNumber();
};

void TestNumberFormat::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    QTest::addRow("grouping-en") << 1234.567 << "#,##0.00"
                                 << "en_US"
                                 << "1,234.57";
    QTest::addRow("grouping-de") << 1234.567 << "#,##0.00"
                                 << "de_DE"
                                 << "1.234,57";
    QTest::addRow("grouping-millions") << 1234567.0 << "#,##0"
                                       << "en_US"
                                       << "1,234,567";
    QTest::addRow("grouping-small") << 12.0 << "#,##0"
                                    << "en_US"
                                    << "12";
    QTest::addRow("percent") << 0.256 << "0%"
                             << "en_US"
                             << "26%";
    QTest::addRow("percent-decimals") << 0.12345 << "0.00%"
                                      << "en_US"
                                      << "12.35%";
    QTest::addRow("scientific") << 12345.0 << "0.00E+00"
                                << "en_US"
                                << "1.23E+04";
    QTest::addRow("scientific-small") << 0.000123 << "0.00E+00"
                                      << "en_US"
                                      << "1.23E-04";
    QTest::addRow("scientific-carry") << 99999.0 << "0.00E+00"
                                      << "en_US"
                                      << "1.00E+05";
    QTest::addRow("negative-section") << -2.0 << "0.00;(0.00)"
                                      << "en_US"
                                      << "(2.00)";
    QTest::addRow("zero-section") << 0.0 << "0.00;(0.00);\"nil\""
                                  << "en_US"
                                  << "nil";
    QTest::addRow("single-section-negative") << -1234.5 << "#,##0.0"
                                             << "en_US"
                                             << "-1,234.5";
    QTest::addRow("negative-rounds-to-zero") << -0.001 << "0.00"
                                             << "en_US"
                                             << "0.00";
    QTest::addRow("quoted-literal") << 5.0 << "\"Tel. \"0"
                                    << "en_US"
                                    << "Tel. 5";
    QTest::addRow("backslash-escape") << 5.0 << "0\\ \\k\\g"
                                      << "en_US"
                                      << "5 kg";
    QTest::addRow("underscore-space-and-fill") << 5.0 << "0_)*-"
                                               << "en_US"
                                               << "5 ";
    QTest::addRow("empty-brackets") << 3.14159 << "[]0.00"
                                    << "en_US"
                                    << "3.14";
    QTest::addRow("colour-bracket") << 3.14159 << "[Red]0.00"
                                    << "en_US"
                                    << "3.14";
    QTest::addRow("one-decimal") << 2.26 << "0.0"
                                 << "en_US"
                                 << "2.3";
    QTest::addRow("half-away-from-zero") << 2.25 << "0.0"
                                         << "en_US"
                                         << "2.3";
    QTest::addRow("binary-fraction") << 1.005 << "0.00"
                                     << "en_US"
                                     << "1.01";
    QTest::addRow("hash-fraction-drops-zeros") << 1.5 << "#.##"
                                               << "en_US"
                                               << "1.5";
    QTest::addRow("question-pads") << 1.5 << "0.0?"
                                   << "en_US"
                                   << "1.5 ";
    QTest::addRow("leading-zeros") << 42.0 << "00000"
                                   << "en_US"
                                   << "00042";
    QTest::addRow("phone-pattern") << 5551234.0 << "000-0000"
                                   << "en_US"
                                   << "555-1234";
    QTest::addRow("thousands-scaling") << 1234567.0 << "#,##0,"
                                       << "en_US"
                                       << "1,235";
    QTest::addRow("no-integer-placeholder") << 1.5 << ".00"
                                            << "en_US"
                                            << "1.50";
    QTest::addRow("general") << 1234.5 << "General"
                             << "de_DE"
                             << "1234,5";
    QTest::addRow("digits-beyond-placeholders") << 123456.0 << "0"
                                                << "en_US"
                                                << "123456";
    QTest::addRow("line-end-in-literal") << 7.0 << "0\"\r\n\"0"
                                         << "en_US"
                                         << "0\r\n7";
}

void TestNumberFormat::format()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(formatNumber(value, pattern, QLocale(locale)), expected);
}

void TestNumberFormat::wholeNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("rounds-up") << 12.7 << "13";
    QTest::addRow("negative-half-away") << -12.5 << "-13";
    QTest::addRow("positive-half-away") << 0.5 << "1";
    QTest::addRow("zero") << 0.0 << "0";
    QTest::addRow("small-negative") << -0.4 << "0";
    QTest::addRow("phone-number") << 491761234567.0 << "491761234567";
    QTest::addRow("no-exponent") << 1e20 << "100000000000000000000";
}

void TestNumberFormat::wholeNumber()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatWholeNumber(value), expected);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
