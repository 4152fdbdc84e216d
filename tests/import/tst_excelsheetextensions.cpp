#include "TestSupport.h"
#include "import/ExcelSheetExtensions.h"
#include "platform/xl/Book.h"

#include <QDir>
#include <QtTest>

using namespace ExcelSheetExtensions;

class TestExcelSheetExtensions : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<xl::Book> mBook;

private slots:
    void initTestCase();
    void readCell_data();
    void readCell();
    void colName_data();
    void colName();
    void corpusCellsReadable();
};

void TestExcelSheetExtensions::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    mBook = xl::Book::create(true);
    QVERIFY2(
        mBook->load(TestSupport::dataPath("xl/readcell.xlsx")), qPrintable(mBook->errorMessage()));
}

void TestExcelSheetExtensions::readCell_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");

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
    QTest::addRow("error-unknown") << "B8"
                                   << "";
    QTest::addRow("general-rounds-up") << "C1"
                                       << "13";
    QTest::addRow("negative-half-away-from-zero") << "C2"
                                                  << "-13";
    QTest::addRow("zero") << "C3"
                          << "0";
    QTest::addRow("phone-number") << "C4"
                                  << "491761234567";
    QTest::addRow("builtin-decimals-still-whole") << "C5"
                                                  << "13";
    QTest::addRow("date") << "D1"
                          << "1/1/24";
    QTest::addRow("date-and-time") << "D2"
                                   << "1/1/24 " + sixPm;
    QTest::addRow("date-before-epoch-is-plain") << "D6"
                                                << "-1";
    QTest::addRow("custom-165") << "E1"
                                << "2.3";
    QTest::addRow("custom-169-is-whole") << "E2"
                                         << "2";
    QTest::addRow("bracket-section-cut") << "E3"
                                         << "3.14";
    QTest::addRow("line-end-becomes-space") << "E4"
                                            << "7 x";
    QTest::addRow("undefined-custom-id") << "E5"
                                         << "13";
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
    const int col = cell.at(0).unicode() - 'A';
    const int row = cell.mid(1).toInt() - 1;
    QCOMPARE(ExcelSheetExtensions::readCell(mBook->sheet(0), row, col), expected);
}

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
    const QFileInfoList files
        = QDir(TestSupport::corpusPath("xlsx")).entryInfoList(QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("no corpus workbooks here");
    for (const QFileInfo& fi : files) {
        auto book = xl::Book::create(
            !fi.suffix().startsWith("xls", Qt::CaseInsensitive) || fi.suffix().size() > 3);
        if (!book->load(fi.filePath())) {
            QVERIFY2(!book->errorMessage().isEmpty(), qPrintable(fi.fileName()));
            continue;
        }
        for (xl::Sheet* sheet : book->sheets())
            for (int r = sheet->firstRow(); r < sheet->lastRow(); ++r)
                for (int c = sheet->firstCol(); c < std::min(sheet->lastCol(), 255); ++c)
                    QVERIFY(!ExcelSheetExtensions::readCell(sheet, r, c).contains("_x000D_"));
        if (fi.fileName() == "roo__boolean-from-google-sheets.xlsx") {
            QCOMPARE(ExcelSheetExtensions::readCell(book->sheet(0), 0, 0), QStringLiteral("true"));
            QCOMPARE(ExcelSheetExtensions::readCell(book->sheet(0), 1, 0), QStringLiteral("false"));
        }
    }
}

QTEST_MAIN(TestExcelSheetExtensions)
#include "tst_excelsheetextensions.moc"
