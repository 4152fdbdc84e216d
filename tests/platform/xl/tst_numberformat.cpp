/*
 * Checks the number formatter against exact expected strings. formatNumber applies a format code
 * with a QLocale, formatGeneral gives the General layout, builtinFormatCode maps built-in ids to
 * codes, and NumberFormat parses a code once for repeated use and reports its date kind. format
 * and general are data-driven: each row holds a value, a code or a locale, and the text expected.
 * Together the rows fix rounding, section choice, scaling by commas, fractions, literals and
 * locale separators.
 */
#include "platform/xl/NumberFormat.h"

#include <QtTest>

using namespace xl;

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void general_data();
    void general();
    void builtinCodes();
    void formatIsReadOnce();
};

void TestNumberFormat::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    // Only the separators follow the locale: the same code gives 1,234.57 for en_US and 1.234,57
    // for de_DE. Rounding to two decimals turns .567 into .57.
    QTest::addRow("grouping-en") << 1234.567 << "#,##0.00"
                                 << "en_US"
                                 << "1,234.57";
    QTest::addRow("grouping-de") << 1234.567 << "#,##0.00"
                                 << "de_DE"
                                 << "1.234,57";
    QTest::addRow("grouping-millions") << 1234567.0 << "#,##0"
                                       << "en_US"
                                       << "1,234,567";
    // Grouping adds no separator to a number below one thousand.
    QTest::addRow("grouping-small") << 12.0 << "#,##0"
                                    << "en_US"
                                    << "12";
    // A percent sign multiplies by 100: 0.256 becomes 25.6, shown as 26%.
    QTest::addRow("percent") << 0.256 << "0%"
                             << "en_US"
                             << "26%";
    QTest::addRow("percent-decimals") << 0.12345 << "0.00%"
                                      << "en_US"
                                      << "12.35%";
    // The mantissa keeps the placeholder decimals. 99999 is 9.9999E+04, whose mantissa rounds to
    // 10.00 and must carry into 1.00E+05.
    QTest::addRow("scientific") << 12345.0 << "0.00E+00"
                                << "en_US"
                                << "1.23E+04";
    QTest::addRow("scientific-small") << 0.000123 << "0.00E+00"
                                      << "en_US"
                                      << "1.23E-04";
    QTest::addRow("scientific-carry") << 99999.0 << "0.00E+00"
                                      << "en_US"
                                      << "1.00E+05";
    // The second section serves negatives and shows the absolute value, with the parentheses
    // coming from the code.
    QTest::addRow("negative-section") << -2.0 << "0.00;(0.00)"
                                      << "en_US"
                                      << "(2.00)";
    // Sections picked by their conditions, as Excel shows them.
    QTest::addRow("condition-first") << 50.0 << "[<100]\"low\";\"high\""
                                     << "en_US"
                                     << "low";
    QTest::addRow("condition-else") << 150.0 << "[<100]\"low\";\"high\""
                                    << "en_US"
                                    << "high";
    // The trailing comma divides 1500 by 1000 to give 1.5, which rounds to 2 with no decimals. 999
    // fails the condition and falls to the second section.
    QTest::addRow("condition-thousands") << 1500.0 << "[>=1000]#,##0,\"K\";0"
                                         << "en_US"
                                         << "2K";
    QTest::addRow("condition-below") << 999.0 << "[>=1000]#,##0,\"K\";0"
                                     << "en_US"
                                     << "999";
    // Both sections carry conditions, and the colour brackets add nothing to the text.
    QTest::addRow("condition-colour") << 150.0 << "[Red][<=100]0;[Blue][>100]0"
                                      << "en_US"
                                      << "150";
    // A third section serves the value zero.
    QTest::addRow("zero-section") << 0.0 << "0.00;(0.00);\"nil\""
                                  << "en_US"
                                  << "nil";
    // With one section, the formatter adds the minus sign itself.
    QTest::addRow("single-section-negative") << -1234.5 << "#,##0.0"
                                             << "en_US"
                                             << "-1,234.5";
    // -0.001 rounds to zero and must not show as -0.00.
    QTest::addRow("negative-rounds-to-zero") << -0.001 << "0.00"
                                             << "en_US"
                                             << "0.00";
    QTest::addRow("quoted-literal") << 5.0 << "\"Tel. \"0"
                                    << "en_US"
                                    << "Tel. 5";
    QTest::addRow("backslash-escape") << 5.0 << "0\\ \\k\\g"
                                      << "en_US"
                                      << "5 kg";
    // _) leaves one space, and the *- fill adds nothing to plain text, so the output is 5 followed
    // by one space.
    QTest::addRow("underscore-space-and-fill") << 5.0 << "0_)*-"
                                               << "en_US"
                                               << "5 ";
    // Empty brackets and colour brackets are dropped from the output.
    QTest::addRow("empty-brackets") << 3.14159 << "[]0.00"
                                    << "en_US"
                                    << "3.14";
    QTest::addRow("colour-bracket") << 3.14159 << "[Red]0.00"
                                    << "en_US"
                                    << "3.14";
    QTest::addRow("one-decimal") << 2.26 << "0.0"
                                 << "en_US"
                                 << "2.3";
    // 2.25 is exact in binary, so this row fixes halves rounding away from zero.
    QTest::addRow("half-away-from-zero") << 2.25 << "0.0"
                                         << "en_US"
                                         << "2.3";
    // The double nearest 1.005 lies slightly below it, so the expected 1.01 rules out rounding the
    // raw binary value.
    QTest::addRow("binary-fraction") << 1.005 << "0.00"
                                     << "en_US"
                                     << "1.01";
    // # drops trailing zeros of the fraction, while ? pads each unused place with a space.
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
    // 1234567 / 1000 = 1234.567, which shows as 1,235.
    QTest::addRow("thousands-scaling") << 1234567.0 << "#,##0,"
                                       << "en_US"
                                       << "1,235";
    // The integer digit still shows when the code has no integer placeholder.
    QTest::addRow("no-integer-placeholder") << 1.5 << ".00"
                                            << "en_US"
                                            << "1.50";
    QTest::addRow("general") << 1234.5 << "General"
                             << "de_DE"
                             << "1234,5";
    // Digits beyond the placeholders are all shown.
    QTest::addRow("digits-beyond-placeholders") << 123456.0 << "0"
                                                << "en_US"
                                                << "123456";
    // The two 0 placeholders form one two-digit integer, 07, and the quoted line end sits between
    // its digits.
    QTest::addRow("line-end-in-literal") << 7.0 << "0\"\r\n\"0"
                                         << "en_US"
                                         << "0\r\n7";
    // Whole numbers: half away from zero, no grouping, no exponent, no "-0".
    QTest::addRow("whole-rounds-up") << 12.7 << "0"
                                     << "en_US"
                                     << "13";
    // Halves round away from zero for negatives too: -12.5 becomes -13, and -0.4 becomes 0 with no
    // minus.
    QTest::addRow("whole-negative-half-away") << -12.5 << "0"
                                              << "en_US"
                                              << "-13";
    QTest::addRow("whole-positive-half-away") << 0.5 << "0"
                                              << "en_US"
                                              << "1";
    QTest::addRow("whole-small-negative") << -0.4 << "0"
                                          << "en_US"
                                          << "0";
    // Large whole values print every digit rather than switching to an exponent.
    QTest::addRow("whole-no-exponent") << 1e20 << "0"
                                       << "en_US"
                                       << "100000000000000000000";
    // A lone # prints nothing for zero.
    QTest::addRow("hash-zero-is-empty") << 0.0 << "#"
                                        << "en_US"
                                        << "";
    // Fractions, with a whole part or without, by placeholders or a fixed denominator.
    QTest::addRow("fraction-quarter") << 1.25 << "# ?/?"
                                      << "en_US"
                                      << "1 1/4";
    QTest::addRow("fraction-two-digits") << 3.14159
                                         << "# ?"
                                            "?/??"
                                         << "en_US"
                                         << "3 14/99";
    // A whole value keeps the space after the whole part and drops the fraction. Below one, the
    // whole part is empty but its space stays.
    QTest::addRow("fraction-whole-only") << 2.0 << "# ?/?"
                                         << "en_US"
                                         << "2 ";
    QTest::addRow("fraction-below-one") << 0.5 << "# ?/?"
                                        << "en_US"
                                        << " 1/2";
    // Without #, the whole value goes into an improper fraction: 1.5 is 3/2.
    QTest::addRow("fraction-improper") << 1.5 << "?/?"
                                       << "en_US"
                                       << "3/2";
    // A fixed denominator is not reduced: 0.3 * 8 = 2.4 rounds to 2/8.
    QTest::addRow("fraction-fixed-eighths") << 2.3 << "# ?/8"
                                            << "en_US"
                                            << "2 2/8";
    QTest::addRow("fraction-negative") << -1.75 << "# ?/?"
                                       << "en_US"
                                       << "-1 3/4";
    // Zero under a fraction-only code shows as 0.
    QTest::addRow("fraction-zero") << 0.0 << "?/?"
                                   << "en_US"
                                   << "0";
    // Currency and locale brackets, General and @ inside a section, the text section.
    QTest::addRow("currency-bracket") << 1234.5 << "[$€-407] #,##0.00"
                                      << "en_US"
                                      << "€ 1,234.50";
    QTest::addRow("locale-only-bracket") << 5.0 << "[$-409]0.0"
                                         << "en_US"
                                         << "5.0";
    QTest::addRow("general-with-text") << 5.5 << "\"Tel. \"General"
                                       << "en_US"
                                       << "Tel. 5.5";
    // A code that is only @ shows the number as General would.
    QTest::addRow("text-section-only") << 1.5 << "@"
                                       << "en_US"
                                       << "1.5";
    // A section holding only @ is not taken as the negative section, so -2 uses the first section
    // with a minus.
    QTest::addRow("text-section-is-not-negative") << -2.0 << "0.00;@"
                                                  << "en_US"
                                                  << "-2.00";
    // An empty third section shows zero as nothing.
    QTest::addRow("empty-zero-section") << 0.0 << "0;-0;;@"
                                        << "en_US"
                                        << "";
    // Each _ adds one space and the * fill adds nothing, which leaves the leading and trailing
    // spaces around $1,234.50.
    QTest::addRow("accounting")
        << 1234.5 << "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"
        << "en_US"
        << " $1,234.50 ";
    QTest::addRow("accounting-negative")
        << -1234.5 << "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"
        << "en_US"
        << " (1,234.50)";
    // 9999.6 rounds its mantissa up to 10, which carries into 1E+4.
    QTest::addRow("scaled-exponent-carry") << 9999.6 << "0E+0"
                                           << "en_US"
                                           << "1E+4";
    // As Excel shows them: each comma after the last placeholder, also after the decimals,
    // divides by 1,000; digits past the 15th significant one show as zeros.
    QTest::addRow("scaled-after-decimals") << 1021.02 << "#.000,\"K\""
                                           << "en_US"
                                           << "1.021K";
    QTest::addRow("scaled-twice-after-decimals") << 1021021.02 << "#.000,,\"M\""
                                                 << "en_US"
                                                 << "1.021M";
    QTest::addRow("scaled-twice-plain") << 12200000.0 << "0.0,,"
                                        << "en_US"
                                        << "12.2";
    QTest::addRow("scaled-twice-grouped") << 12200000.0 << "#,##0.0,,\"M\""
                                          << "en_US"
                                          << "12.2M";
    QTest::addRow("scaled-negative") << -1021.02 << "#.000,\"K\""
                                     << "de_DE"
                                     << "-1,021K";
    // Only 15 significant digits, 123456789012346, are kept; the remaining decimal places print as
    // zeros.
    QTest::addRow("fifteen-significant-digits") << 1234567890.12345678 << "0.0000000000"
                                                << "en_US"
                                                << "1234567890.1234600000";
    // 0.1 + 0.2 is 0.30000000000000004 as a double, but with 15 significant digits the extra
    // decimals show as zeros.
    QTest::addRow("fifteen-digits-binary-noise") << 0.1 + 0.2 << "0.00000000000000000"
                                                 << "en_US"
                                                 << "0.30000000000000000";
}

void TestNumberFormat::format()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(formatNumber(value, pattern, QLocale(locale)), expected);
}

void TestNumberFormat::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::addRow("fraction") << 1.23 << "en_US"
                              << "1.23";
    QTest::addRow("half") << 0.5 << "en_US"
                          << "0.5";
    QTest::addRow("decimal-comma") << 0.5 << "de_DE"
                                   << "0,5";
    QTest::addRow("zero") << 0.0 << "en_US"
                          << "0";
    QTest::addRow("negative") << -12.5 << "en_US"
                              << "-12.5";
    // General switches to an exponent at 0.00001 but not at 0.0001.
    QTest::addRow("tiny-exponent") << 3.45e-6 << "en_US"
                                   << "3.45E-06";
    QTest::addRow("ten-thousandth-fixed") << 0.0001 << "en_US"
                                          << "0.0001";
    QTest::addRow("hundred-thousandth-exponent") << 0.00001 << "en_US"
                                                 << "1E-05";
    // General output is held to 11 characters: 0.000123456789 becomes 0.000123457, and a third
    // becomes 0.333333333.
    QTest::addRow("small-eleven-characters") << 0.000123456789 << "en_US"
                                             << "0.000123457";
    QTest::addRow("third") << 1.0 / 3 << "en_US"
                           << "0.333333333";
    QTest::addRow("ten-significant") << 20.0 / 3 << "en_US"
                                     << "6.666666667";
    QTest::addRow("long-fraction") << 1234567.891234 << "en_US"
                                   << "1234567.891";
    QTest::addRow("binary-noise") << 0.1 + 0.2 << "en_US"
                                  << "0.3";
    // With 11 integer digits the fraction rounds away: 12345678901.5 becomes 12345678902. With 12
    // integer digits plus a fraction, the exponent form is used instead.
    QTest::addRow("eleven-digit-fraction-rounds") << 12345678901.5 << "en_US"
                                                  << "12345678902";
    QTest::addRow("large-fraction-exponent") << 123456789012.5 << "en_US"
                                             << "1.23457E+11";
    // Whole numbers of up to 15 digits stay as plain digits, even past 11 characters.
    QTest::addRow("phone-number-whole") << 491761234567.0 << "en_US"
                                        << "491761234567";
    QTest::addRow("fifteen-digit-whole") << 999999999999999.0 << "en_US"
                                         << "999999999999999";
    QTest::addRow("huge-exponent") << 1e20 << "en_US"
                                   << "1E+20";
    QTest::addRow("huge-negative") << -1.5e300 << "en_US"
                                   << "-1.5E+300";
}

void TestNumberFormat::general()
{
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(formatGeneral(value, QLocale(locale)), expected);
    // The code "General" and its own sections read the same.
    QCOMPARE(formatNumber(value, QStringLiteral("General"), QLocale(locale)), expected);
}

void TestNumberFormat::builtinCodes()
{
    QCOMPARE(builtinFormatCode(0), QStringLiteral("General"));
    QCOMPARE(builtinFormatCode(2), QStringLiteral("0.00"));
    QCOMPARE(builtinFormatCode(46), QStringLiteral("[h]:mm:ss"));
    QCOMPARE(builtinFormatCode(49), QStringLiteral("@"));
    // East Asian dates have no fixed code; custom ids are the workbook's.
    QCOMPARE(builtinFormatCode(30), QString());
    QCOMPARE(builtinFormatCode(164), QString());
    QCOMPARE(builtinFormatCode(-1), QString());
    const QLocale en(QStringLiteral("en_US"));
    // Built-in codes fed back into formatNumber must give the same texts as the written-out codes
    // above.
    QCOMPARE(formatNumber(1234.5, builtinFormatCode(4), en), QStringLiteral("1,234.50"));
    QCOMPARE(formatNumber(-5, builtinFormatCode(38), en), QStringLiteral("(5)"));
    QCOMPARE(formatNumber(0.256, builtinFormatCode(10), en), QStringLiteral("25.60%"));
    QCOMPARE(formatNumber(1.25, builtinFormatCode(12), en), QStringLiteral("1 1/4"));
    // The expected 12.3E+3 keeps the exponent a multiple of three.
    QCOMPARE(formatNumber(12345, builtinFormatCode(48), en), QStringLiteral("12.3E+3"));
}

void TestNumberFormat::formatIsReadOnce()
{
    // One object serves all three sections, so the code is parsed once and reused across calls.
    const NumberFormat format(QStringLiteral("#,##0.00;[Red]-#,##0.00;\"zero\""));
    const QLocale en(QStringLiteral("en_US"));
    QCOMPARE(format.format(1234.567, en), QStringLiteral("1,234.57"));
    // The second section writes its own minus, so -2 shows one minus sign, not two.
    QCOMPARE(format.format(-2, en), QStringLiteral("-2.00"));
    QCOMPARE(format.format(0, en), QStringLiteral("zero"));
    QCOMPARE(format.dateKind(), DateKind::None);
    // An elapsed-hours code reports Duration, not Time.
    QCOMPARE(NumberFormat(QStringLiteral("[h]:mm:ss")).dateKind(), DateKind::Duration);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
