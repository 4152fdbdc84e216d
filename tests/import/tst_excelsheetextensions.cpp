/*
 * Checks ExcelSheetExtensions::readCell, which turns a sheet cell into the text a spreadsheet
 * shows, and colName, which turns a column index into letters. Cells come from three sources: the
 * stored readcell.xlsx loaded once for the test case, single-cell .xls files built record by
 * record with BiffWriter, and single-cell .xlsx files written with libxlsxwriter. A Case describes
 * one cell's kind, value and number format, and both writers turn it into row 0, column A. The
 * same expected text is required from both formats wherever the .xlsx writer can express the cell.
 * Expectations assume an English (United States) default locale, set before any data rows are
 * built.
 */
#include "BiffWriter.h"
#include "TestSupport.h"
#include "app/DateReader.h"
#include "import/ExcelSheetExtensions.h"
#include "platform/xl/Book.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>

using namespace ExcelSheetExtensions;

class TestExcelSheetExtensions : public QObject
{
    Q_OBJECT

private:
    // Loaded from readcell.xlsx in initTestCase and shared by readCell and colName.
    std::shared_ptr<xl::Book> mBook;

private slots:
    void initTestCase();
    void readCell_data();
    void readCell();
    void asExcelShowsIt_data();
    void asExcelShowsIt();
    void sectionDecidesDateAndText_data();
    void sectionDecidesDateAndText();
    void colName_data();
    void colName();
    void corpusCellsReadable();
};

void TestExcelSheetExtensions::initTestCase()
{
    // Dates, times and grouping in the expectations follow this locale; the data functions read
    // QLocale() after it is set.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The true argument selects the .xlsx reader, as in asExcelShowsIt, where false loads BIFF
    // data.
    mBook = xl::Book::create(true);
    QVERIFY2(
        mBook->load(TestSupport::dataPath("xl/readcell.xlsx")), qPrintable(mBook->errorMessage()));
}

void TestExcelSheetExtensions::readCell_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");

    // Built from the locale rather than written out, so the time part matches whatever short form
    // the locale uses.
    const QString sixPm = QLocale().toString(QTime(18, 0), QLocale::ShortFormat);
    QTest::addRow("boolean-true") << "A1"
                                  << "true";
    QTest::addRow("boolean-false") << "A2"
                                   << "false";
    QTest::addRow("error-null") << "B1"
                                << "Error: Null";
    QTest::addRow("error-div0") << "B2"
                                << "Error: Div/0";
    QTest::addRow("error-value") << "B3"
                                 << "Error: Value";
    QTest::addRow("error-ref") << "B4"
                               << "Error: Ref";
    QTest::addRow("error-name") << "B5"
                                << "Error: Name";
    QTest::addRow("error-num") << "B6"
                               << "Error: Num";
    QTest::addRow("error-na") << "B7"
                              << "Error: N/A";
    // An error code with no known name reads as an empty string, not as "Error: ...".
    QTest::addRow("error-unknown") << "B8"
                                   << "";
    QTest::addRow("general-keeps-fraction") << "C1"
                                            << "12.7";
    QTest::addRow("general-negative") << "C2"
                                      << "-12.5";
    QTest::addRow("zero") << "C3"
                          << "0";
    QTest::addRow("phone-number") << "C4"
                                  << "491761234567";
    // A built-in format keeps its fixed decimals: "12.70", where General gives "12.7".
    QTest::addRow("builtin-keeps-decimals") << "C5"
                                            << "12.70";
    QTest::addRow("date") << "D1"
                          << "1/1/2024";
    QTest::addRow("date-and-time") << "D2"
                                   << "1/1/2024 " + sixPm;
    // A date format on a value before the first serial day falls back to the plain number.
    QTest::addRow("date-before-epoch-is-plain") << "D6"
                                                << "-1";
    QTest::addRow("custom-165") << "E1"
                                << "2.3";
    QTest::addRow("custom-169-keeps-decimals") << "E2"
                                               << "2.3";
    QTest::addRow("colour-bracket") << "E3"
                                    << "3.14";
    QTest::addRow("line-end-becomes-space") << "E4"
                                            << "7 x";
    QTest::addRow("undefined-custom-id-is-general") << "E5"
                                                    << "12.7";
    QTest::addRow("string-line-break-kept") << "F1"
                                            << "line1\nline2";
    QTest::addRow("styled-blank") << "F2"
                                  << "";
    QTest::addRow("formula-string") << "F3"
                                    << "abc";
    QTest::addRow("formula-number") << "F4"
                                    << "12.7";
    QTest::addRow("missing-cell") << "A8"
                                  << "";
}

void TestExcelSheetExtensions::readCell()
{
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    // Splits a reference such as "C4" into column 2 and row 3 (both zero-based). Only
    // single-letter columns work here.
    const int col = cell.at(0).unicode() - 'A';
    const int row = cell.mid(1).toInt() - 1;
    QCOMPARE(ExcelSheetExtensions::readCell(mBook->sheet(0), row, col), expected);
}

namespace
{

// One cell of the table below: what it holds and how it is formatted.
struct Case {
    // Selects which writer call is used. Kinds a writer does not handle leave the row empty in
    // that file.
    QString kind; // number, text, boolean, formula-number, formula-text, formula-boolean,
                  // formula-error, error
    double number;
    QString text;
    // Takes precedence over code in both writers when it is zero or more.
    int builtin; // a built-in format id, or -1
    QString code; // a format code of the workbook's own, or ""
};

// Builds a spreadsheet serial value: whole days plus the time as a fraction of 86400 seconds. For
// example, serial(10, 15, 10, 10) = 10 + 54610/86400 ≈ 10.632.
double serial(int days, int h, int m, int s)
{
    return days + (h * 3600 + m * 60 + s) / 86400.0;
}

// The cases as an .xlsx made by libxlsxwriter, one per row in column A.
QString writeXlsx(const QString& path, const QList<Case>& cases)
{
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Cells");
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        lxw_format* format = nullptr;
        // A cell with neither a built-in id nor a code gets no format, so it reads as General.
        if (c.builtin >= 0 || !c.code.isEmpty()) {
            format = workbook_add_format(wb);
            if (c.builtin >= 0)
                format_set_num_format_index(format, uint8_t(c.builtin));
            else
                format_set_num_format(format, c.code.toUtf8().constData());
        }
        const lxw_row_t row = lxw_row_t(i);
        if (c.kind == QLatin1String("number"))
            worksheet_write_number(ws, row, 0, c.number, format);
        else if (c.kind == QLatin1String("text"))
            worksheet_write_string(ws, row, 0, c.text.toUtf8().constData(), format);
        else if (c.kind == QLatin1String("boolean"))
            worksheet_write_boolean(ws, row, 0, c.number != 0, format);
        else if (c.kind == QLatin1String("formula-number"))
            worksheet_write_formula_num(ws, row, 0, "=B1", format, c.number);
        else if (c.kind == QLatin1String("formula-text"))
            worksheet_write_formula_str(ws, row, 0, "=B1", format, c.text.toUtf8().constData());
    }
    // An empty path tells the caller that the workbook could not be written.
    return workbook_close(wb) == LXW_NO_ERROR ? path : QString();
}

// The same cases as an .xls, record by record.
QByteArray writeXls(const QList<Case>& cases)
{
    BiffWriter w;
    const int sheet = w.addSheet(QStringLiteral("Cells"));
    // Each workbook-defined code gets the next free number format id from 164 upward, and a cell
    // format that points to it. Built-in ids are used directly.
    int nextCustom = 164;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        // Cell format 0 is used when the case has no format.
        int xf = 0;
        if (c.builtin >= 0) {
            xf = w.addCellFormat(c.builtin);
        } else if (!c.code.isEmpty()) {
            w.addFormat(nextCustom, c.code);
            xf = w.addCellFormat(nextCustom++);
        }
        const int row = int(i);
        if (c.kind == QLatin1String("number"))
            w.number(sheet, row, 0, c.number, xf);
        else if (c.kind == QLatin1String("text"))
            w.labelSst(sheet, row, 0, w.addSharedString(c.text), xf);
        else if (c.kind == QLatin1String("boolean"))
            w.boolErr(sheet, row, 0, c.number != 0, false, xf);
        else if (c.kind == QLatin1String("error"))
            w.boolErr(sheet, row, 0, int(c.number), true, xf);
        else if (c.kind == QLatin1String("formula-number"))
            w.formulaNumber(sheet, row, 0, c.number, xf);
        else if (c.kind == QLatin1String("formula-text"))
            w.formulaText(sheet, row, 0, c.text, xf);
        else if (c.kind == QLatin1String("formula-boolean"))
            w.formulaSpecial(sheet, row, 0, 1, int(c.number), xf);
        else if (c.kind == QLatin1String("formula-error"))
            w.formulaSpecial(sheet, row, 0, 2, int(c.number), xf);
    }
    // The whole file as bytes, loaded by the caller with loadData rather than from disk.
    return w.file();
}

} // namespace

Q_DECLARE_METATYPE(Case)

void TestExcelSheetExtensions::asExcelShowsIt_data()
{
    QTest::addColumn<Case>("cell");
    QTest::addColumn<QString>("expected");
    // number(v) is a General number; number(v, id) uses a built-in format; number(v, -1, code)
    // uses a code of the workbook's own.
    auto number = [](double v, int builtin = -1, const QString& code = {}) {
        return Case { QStringLiteral("number"), v, {}, builtin, code };
    };
    auto of = [](const char* kind, double v, const QString& text = {}, int builtin = -1,
                  const QString& code = {}) {
        return Case { QString::fromLatin1(kind), v, text, builtin, code };
    };
    const QLocale l;
    // A span of 10 days, 15:10:10, used to test date, time and duration formats.
    const double tenDays = serial(10, 15, 10, 10);
    const QString threeTen = l.toString(QTime(15, 10, 10), QStringLiteral("h:mm:ss AP"));

    QTest::addRow("general-fraction") << number(1.23) << "1.23";
    QTest::addRow("general-half") << number(0.5) << "0.5";
    QTest::addRow("general-tiny") << number(3.45e-6) << "3.45E-06";
    QTest::addRow("general-large") << number(1.2345678901234e20) << "1.23457E+20";
    // General shows at most 11 significant digits: 1234567.891234 becomes "1234567.891". The large
    // value in the row above is shortened to six digits with an exponent.
    QTest::addRow("general-eleven-digits") << number(1234567.891234) << "1234567.891";
    QTest::addRow("general-phone-number") << number(491761234567) << "491761234567";
    QTest::addRow("general-negative") << number(-12.5, 0) << "-12.5";
    QTest::addRow("builtin-two-decimals") << number(1.234, 2) << "1.23";
    QTest::addRow("builtin-grouped") << number(1234567.891, 4) << "1,234,567.89";
    QTest::addRow("builtin-percent") << number(0.256, 10) << "25.60%";
    QTest::addRow("builtin-scientific") << number(12345, 11) << "1.23E+04";
    QTest::addRow("builtin-fraction") << number(1.25, 12) << "1 1/4";
    QTest::addRow("builtin-accounting") << number(1234.5, 44) << "$1,234.50";
    QTest::addRow("builtin-text") << number(42, 49) << "42";
    QTest::addRow("custom-decimals") << number(2.5, -1, "#,##0.000") << "2.500";
    QTest::addRow("custom-currency")
        << number(1234.5, -1, "[$\u20ac-407] #,##0.00") << "\u20ac 1,234.50";
    // The second section is chosen for the negative value and supplies the minus itself. The
    // colour tag leaves no text.
    QTest::addRow("custom-negative-section") << number(-2.26, -1, "0.0;[Red]-0.0") << "-2.3";
    QTest::addRow("custom-literal") << number(75, -1, "0\" kg\"") << "75 kg";
    // The line break in the literal becomes a space in the result.
    QTest::addRow("custom-line-end") << number(7, -1, "0\"\n\"0") << "0 7";
    QTest::addRow("date") << number(45292, 14)
                          << l.toString(QDate(2024, 1, 1), DateReader::shortDateForm(l));
    QTest::addRow("date-with-time")
        << number(45292.75, 14) << "1/1/2024 " + l.toString(QTime(18, 0), QLocale::ShortFormat);
    // A date code of the workbook's own is shown in the user's short date form, not in its own
    // day.month order.
    QTest::addRow("custom-date-in-the-users-form") << number(45292, -1, "dd.mm.yyyy") << "1/1/2024";
    QTest::addRow("date-time-with-seconds")
        << number(serial(45292, 15, 10, 10), -1, "yyyy-mm-dd hh:mm:ss") << "1/1/2024 " + threeTen;
    QTest::addRow("time-of-day") << number(serial(0, 15, 10, 10), -1, "hh:mm:ss") << threeTen;
    // Without a day part in the code, the day count still shows: day 10 comes out as 1/10/1900.
    QTest::addRow("time-keeps-its-day")
        << number(tenDays, -1, "hh:mm:ss") << "1/10/1900 " + threeTen;
    QTest::addRow("time-builtin") << number(0.75, 20)
                                  << l.toString(QTime(18, 0), QLocale::ShortFormat);
    // Elapsed hours count the whole span: 10 × 24 + 15 = 255. In minutes, the next row gives 255 ×
    // 60 + 10 = 15310.
    QTest::addRow("duration-hours") << number(tenDays, 46) << "255:10:10";
    QTest::addRow("duration-minutes") << number(tenDays, -1, "[mm]:ss") << "15310:10";
    QTest::addRow("date-before-epoch") << number(-1, 14) << "-1";
    QTest::addRow("text-line-break") << of("text", 0, "line1\nline2") << "line1\nline2";
    QTest::addRow("text-spaces-kept") << of("text", 0, "  Anna ") << "  Anna ";
    QTest::addRow("boolean-true") << of("boolean", 1) << "true";
    QTest::addRow("boolean-false") << of("boolean", 0) << "false";
    QTest::addRow("formula-number-formatted") << of("formula-number", 468, {}, 2) << "468.00";
    QTest::addRow("formula-number-general") << of("formula-number", -20.998) << "-20.998";
    QTest::addRow("formula-date") << of("formula-number", 45292, {}, 14) << "1/1/2024";
    QTest::addRow("formula-text") << of("formula-text", 0, "Anna Berg") << "Anna Berg";
    // What libxlsxwriter cannot write: the .xls alone (readcell.xlsx has the .xlsx cells).
    QTest::addRow("formula-boolean") << of("formula-boolean", 1) << "true";
    QTest::addRow("formula-error") << of("formula-error", 7) << "Error: Div/0";
    // Pairs each error code with its expected text. Code 43 has no name and reads as empty, like
    // B8 in readcell.xlsx.
    const QList<QPair<int, QString>> errors { { 0, "Error: Null" }, { 7, "Error: Div/0" },
        { 15, "Error: Value" }, { 23, "Error: Ref" }, { 29, "Error: Name" }, { 36, "Error: Num" },
        { 42, "Error: N/A" }, { 43, "" } };
    for (const auto& [code, text] : errors)
        QTest::addRow("error-%d", code) << of("error", code) << text;
}

void TestExcelSheetExtensions::asExcelShowsIt()
{
    QFETCH(Case, cell);
    QFETCH(QString, expected);
    auto xls = xl::Book::create(false);
    // The .xls check runs for every case.
    QVERIFY2(xls->loadData(writeXls({ cell })), qPrintable(xls->errorMessage()));
    QCOMPARE(ExcelSheetExtensions::readCell(xls->sheet(0), 0, 0), expected);

    // libxlsxwriter has no calls for error cells or boolean formula results, so these cases stop
    // after the .xls check.
    if (cell.kind.contains(QLatin1String("error")) || cell.kind == QLatin1String("formula-boolean"))
        return;
    QTemporaryDir dir;
    const QString path = writeXlsx(dir.filePath(QStringLiteral("cell.xlsx")), { cell });
    QVERIFY(!path.isEmpty());
    auto xlsx = xl::Book::create(true);
    QVERIFY2(xlsx->load(path), qPrintable(xlsx->errorMessage()));
    QCOMPARE(ExcelSheetExtensions::readCell(xlsx->sheet(0), 0, 0), expected);
}

// The section of a format that shows a value decides both whether the cell counts as a date
// and its text: a later section may be the only one for dates or elapsed time.
void TestExcelSheetExtensions::sectionDecidesDateAndText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isDate");
    // Zero goes to its own section, whose "?" leaves nothing. Values below 4.17 go to the second
    // section, and larger values to the third. So 1/48 of a day shows as 00:30:00, and 5 days
    // shows as 120:00 hours.
    const QString elapsed = QStringLiteral("[=0]?;[<4.17][hh]:mm:ss;[hh]:mm");
    QTest::addRow("zero-in-its-own-section") << 0.0 << elapsed << "" << false;
    QTest::addRow("half-an-hour-in-the-second") << 1.0 / 48 << elapsed << "00:30:00" << true;
    QTest::addRow("five-days-in-the-third") << 5.0 << elapsed << "120:00" << true;
    // The first section applies only from 1 upward: 45292 is shown as a date, and 0.5 falls to
    // "0.00", giving "0.50".
    const QString dateAbove = QStringLiteral("[>=1]m/d/yyyy;0.00");
    QTest::addRow("date-section-by-condition") << 45292.0 << dateAbove << "1/1/2024" << true;
    QTest::addRow("number-section-by-condition") << 0.5 << dateAbove << "0.50" << false;
    QTest::addRow("first-condition-fails") << 5.0 << "[<1]0.00;0"
                                           << "5" << false;
    QTest::addRow("first-condition-holds") << 0.25 << "[<1]0.00;0"
                                           << "0.25" << false;
    // An explicit condition section supplies no automatic minus: -3 shows as "minus 3".
    QTest::addRow("negative-section-shows-no-minus") << -3.0 << "[<0]\"minus \"0;0"
                                                     << "minus 3" << false;
    // A positive value uses the first section, so a date code in the second section does not make
    // the cell a date.
    QTest::addRow("date-in-negative-section-only") << 45292.0 << "0.00;m/d/yyyy"
                                                   << "45292.00" << false;
}

void TestExcelSheetExtensions::sectionDecidesDateAndText()
{
    QFETCH(double, value);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QFETCH(bool, isDate);
    const Case cell { QStringLiteral("number"), value, {}, -1, code };
    auto xls = xl::Book::create(false);
    QVERIFY2(xls->loadData(writeXls({ cell })), qPrintable(xls->errorMessage()));
    QTemporaryDir dir;
    const QString path = writeXlsx(dir.filePath(QStringLiteral("cell.xlsx")), { cell });
    QVERIFY(!path.isEmpty());
    auto xlsx = xl::Book::create(true);
    QVERIFY2(xlsx->load(path), qPrintable(xlsx->errorMessage()));
    // Both readers must agree on both the text and isDate.
    for (const auto& book : { xls, xlsx }) {
        QCOMPARE(ExcelSheetExtensions::readCell(book->sheet(0), 0, 0), expected);
        QCOMPARE(book->sheet(0)->isDate(0, 0), isDate);
    }
}

// Letters count in base 26 without a zero digit: 26 → AA, 52 → BA. The last row covers 16383,
// which is three letters.
void TestExcelSheetExtensions::colName_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::addRow("first") << 0 << "A";
    QTest::addRow("z") << 25 << "Z";
    QTest::addRow("aa") << 26 << "AA";
    QTest::addRow("ab") << 27 << "AB";
    QTest::addRow("az") << 51 << "AZ";
    QTest::addRow("ba") << 52 << "BA";
    QTest::addRow("iu") << 254 << "IU";
    QTest::addRow("last-excel-column") << 16383 << "XFD";
}

void TestExcelSheetExtensions::colName()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    QCOMPARE(ExcelSheetExtensions::colName(mBook->sheet(0), column), letters);
}

void TestExcelSheetExtensions::corpusCellsReadable()
{
    TOLVANE_SKIP_WITHOUT_CORPUS();
    const QFileInfoList files
        = QDir(TestSupport::corpusPath("xlsx")).entryInfoList(QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QFileInfo& fi : files) {
        auto book = xl::Book::create(
            !fi.suffix().startsWith("xls", Qt::CaseInsensitive) || fi.suffix().size() > 3);
        if (!book->load(fi.filePath())) {
            // A file that fails to load must at least explain why. Its cells are then skipped.
            QVERIFY2(!book->errorMessage().isEmpty(), qPrintable(fi.fileName()));
            continue;
        }
        for (xl::Sheet* sheet : book->sheets())
            for (int r = sheet->firstRow(); r < sheet->lastRow(); ++r)
                for (int c = sheet->firstCol(); c < std::min(sheet->lastCol(), 255); ++c)
                    QVERIFY(!ExcelSheetExtensions::readCell(sheet, r, c).contains("_x000D_"));
        // For this one corpus file, the first two cells must read as booleans.
        if (fi.fileName() == "roo__boolean-from-google-sheets.xlsx") {
            QCOMPARE(ExcelSheetExtensions::readCell(book->sheet(0), 0, 0), QStringLiteral("true"));
            QCOMPARE(ExcelSheetExtensions::readCell(book->sheet(0), 1, 0), QStringLiteral("false"));
        }
    }
}

QTEST_MAIN(TestExcelSheetExtensions)
#include "tst_excelsheetextensions.moc"
