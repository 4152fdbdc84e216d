/*
 * Exercises the spreadsheet reader end to end: it builds packages in memory through XlsxFixture,
 * or writes them to temporary files with libzip, then loads them into a Book and checks what its
 * sheets, cells, formats and error reports return. Most tests pair a _data function that adds
 * named rows with a test function that QFETCHes the row's columns in the same order and types.
 * initTestCase loads one shared book that cells() and formats() read, and every other test builds
 * and loads its own. LeftOutRows flattens a book into string lists so whole results compare at
 * once. GeneratedPart streams very large parts into libzip piece by piece, so the cap and
 * large-part tests never hold a whole part in memory.
 */
#include "LeftOutRows.h"
#include "XlsxFixture.h"
#include "platform/xl/Book.h"
#include "platform/xl/ZipArchive.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <zip.h>

using namespace xl;

// The private slots run in declaration order, and each foo_data slot feeds the foo slot right
// after it. initTestCase runs before all of them.
class TestXlsxReader : public QObject
{
    Q_OBJECT

private:
    // Set by initTestCase. cells() and formats() read sheet 0 of this book without checking it, so
    // they depend on initTestCase having loaded exactly one sheet.
    std::shared_ptr<Book> mCells; // the cell-kinds fixture, loaded once

    // Loads bytes into a fresh book and returns it whether or not loading succeeded. A failure
    // only prints a warning, so each caller compares errorMessage() itself when it needs a clean
    // load.
    static std::shared_ptr<Book> loaded(const QByteArray& bytes)
    {
        auto book = Book::create(true);
        if (!book->loadData(bytes))
            qWarning() << book->errorMessage();
        return book;
    }

private slots:
    void initTestCase();
    void usedRange_data();
    void usedRange();
    void roomFollowsTheFile_data();
    void roomFollowsTheFile();
    void cells_data();
    void cells();
    void readError_data();
    void readError();
    void formats();
    void workbookVariants();
    void damaged_data();
    void damaged();
    void readOnPastBadEntries_data();
    void readOnPastBadEntries();
    void damagedSheetPart_data();
    void damagedSheetPart();
    void partFailsCheck_data();
    void partFailsCheck();
    void bookPartFailsCheckAndBreaks_data();
    void bookPartFailsCheckAndBreaks();
    void zipBombStopsAtCap_data();
    void zipBombStopsAtCap();
    void largePartAtAnOrdinaryRatioIsRead();
    void partEncodings_data();
    void partEncodings();
    void carriageReturns_data();
    void carriageReturns();
    void texts_data();
    void texts();
    void loadFromFile();
    void hugeCell_data();
    void hugeCell();
};

// Builds the one sheet that cells() and formats() look up by zero-based row and column. The style
// table maps cellXfs index 2 to built-in format 14, index 3 to custom 164 and index 4 to custom
// 165. So s="2", s="3" and s="4" in row 3 select those formats, and s="99" points past the table.
void TestXlsxReader::initTestCase()
{
    // Shared string 0 is plain. String 1 is rich text whose phonetic run "ZZ" must not reach the
    // cell text, so D1 reads "Rich Text". String 2 keeps an embedded line feed for H2.
    const QByteArray sst
        = "<si><t>shared</t></si>"
          "<si><r><t>Rich</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> Text</t></r>"
          "<rPh sb=\"0\" eb=\"1\"><t>ZZ</t></rPh></si>"
          "<si><t>line1\nline2</t></si>";
    const QByteArray styles
        = "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"[Red]0.00\"/>"
          "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yy\"/></numFmts>"
          "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
          "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
          "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>";
    // Column H of row 1 is left out on purpose, so (0,7) is the missing cell. B2 only points at a
    // shared formula and carries its cached value. G2 holds _x000D_, which decodes to a carriage
    // return, and _x005F_x0041_, whose escaped underscore leaves the text "_x0041_".
    const QByteArray data
        = "<row r=\"1\">"
          "<c r=\"A1\"><v>12.7</v></c>"
          "<c r=\"B1\" t=\"s\"><v>0</v></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
          "<c r=\"D1\" t=\"s\"><v>1</v></c>"
          "<c r=\"E1\" t=\"b\"><v>1</v></c>"
          "<c r=\"F1\" t=\"e\"><v>#DIV/0!</v></c>"
          "<c r=\"G1\" s=\"1\"/>"
          "<c r=\"I1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>rich</t></r></is></c>"
          "</row><row r=\"2\">"
          "<c r=\"A2\" t=\"str\"><f>CONCAT(\"a\",\"bc\")</f><v>abc</v></c>"
          "<c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>3</v></c>"
          "<c r=\"C2\"><f>A1*1</f><v>12.7</v></c>"
          "<c r=\"D2\" t=\"b\"><f>TRUE()</f><v>1</v></c>"
          "<c r=\"E2\" t=\"e\"><f>NA()</f><v>#N/A</v></c>"
          "<c r=\"F2\" t=\"d\"><v>2024-01-01T12:00:00</v></c>"
          "<c r=\"G2\" t=\"inlineStr\"><is><t>a_x000D_b _x005F_x0041_</t></is></c>"
          "<c r=\"H2\" t=\"s\"><v>2</v></c>"
          "</row><row r=\"3\">"
          "<c r=\"A3\" s=\"2\"><v>45292</v></c>"
          "<c r=\"B3\" s=\"3\"><v>3.14159</v></c>"
          "<c r=\"C3\" s=\"4\"><v>45292</v></c>"
          "<c r=\"D3\" s=\"99\"><v>7</v></c>"
          "</row>";
    // The fixture wraps the row XML, the shared strings and the styles into a one-sheet package.
    // An empty error message means a clean load.
    mCells = loaded(XlsxFixture::sheet(data, sst, styles));
    QCOMPARE(mCells->errorMessage(), QString());
    QCOMPARE(mCells->sheetCount(), 1);
}

void TestXlsxReader::usedRange_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    // The first row and column are zero-based, and the last ones are one past the end. So a sheet
    // holding A1 and D10 gives {0, 10, 0, 4}.
    QTest::addColumn<QList<int>>("range"); // firstRow, lastRow, firstCol, lastCol

    QTest::addRow("a1-d10") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                          "<row r=\"10\"><c r=\"D10\"><v>1</v></c></row>")
                            << QList<int> { 0, 10, 0, 4 };
    QTest::addRow("b3-c4") << QByteArray("<row r=\"3\"><c r=\"B3\"><v>1</v></c></row>"
                                         "<row r=\"4\"><c r=\"C4\"><v>1</v></c></row>")
                           << QList<int> { 2, 4, 1, 3 };
    // A sheet with no cells has an empty range, reported as all zeros.
    QTest::addRow("empty-sheet") << QByteArray() << QList<int> { 0, 0, 0, 0 };
    // Row elements with no cells do not widen the range, even when they carry row numbers.
    QTest::addRow("empty-rows-only")
        << QByteArray("<row r=\"5\"/><row r=\"9\"/>") << QList<int> { 0, 0, 0, 0 };
    // A styled cell with no value still counts: E12 pushes lastRow to 12 and lastCol to 5.
    QTest::addRow("styled-blank-widens") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                       "<row r=\"12\"><c r=\"E12\" s=\"0\"/></row>")
                                         << QList<int> { 0, 12, 0, 5 };
    // A cell without r takes the column after the previous cell, and a row without r follows the
    // previous row. Row 2 holds A2, then D2, then E2, which gives lastCol 5.
    QTest::addRow("cells-and-rows-without-r") << QByteArray(
        "<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c><c r=\"D2\"><v>4</v></c>"
        "<c><v>5</v></c></row>") << QList<int> { 0, 2, 0, 5 };
    // The unnumbered row after row 4 becomes row 5, so the range is rows 3 to 5 (half-open),
    // column 0 only.
    QTest::addRow("row-without-r-follows-numbered-row")
        << QByteArray("<row r=\"4\"><c><v>1</v></c></row><row><c><v>2</v></c></row>")
        << QList<int> { 3, 5, 0, 1 };
    // The data closes the fixture's sheetData, adds a dimension and reopens it. The claimed
    // A1:Z100 must not replace the range that B2 alone gives.
    QTest::addRow("dimension-is-not-trusted") << QByteArray(
        "</sheetData><dimension ref=\"A1:Z100\"/><sheetData><row r=\"2\"><c "
        "r=\"B2\"><v>1</v></c></row>") << QList<int> { 1, 2, 1, 2 };
    // XFD1048576 is the last cell the reader accepts. Row 1048577 and column XFE are rejected in
    // damaged_data.
    QTest::addRow("last-cell-of-the-sheet")
        << QByteArray("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")
        << QList<int> { 1048575, 1048576, 16383, 16384 };
}

void TestXlsxReader::usedRange()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QList<int>, range);
    auto book = loaded(XlsxFixture::sheet(sheetData));
    QCOMPARE(book->errorMessage(), QString());
    Sheet* sheet = book->sheet(0);
    QVERIFY(sheet);
    // The braces need the extra parentheses so the macro does not split its arguments at the
    // commas inside the list.
    QCOMPARE(
        (QList<int> { sheet->firstRow(), sheet->lastRow(), sheet->firstCol(), sheet->lastCol() }),
        range);
}

// A sheet's declared dimension sizes its cell store up front, but never past what the file
// can hold: a few hundred bytes claiming the whole sheet reserve no room for millions of cells.
void TestXlsxReader::roomFollowsTheFile_data()
{
    // cells is the product of the range's row and column counts. leastRoom and mostRoom bound
    // cellRoom(), the room reserved in the sheet's cell store.
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<qsizetype>("cells");
    QTest::addColumn<qsizetype>("leastRoom");
    QTest::addColumn<qsizetype>("mostRoom");

    // The claim closes the fixture's sheetData, declares the largest possible range, then reopens
    // sheetData so the row after it still parses.
    const QByteArray claim = "</sheetData><dimension ref=\"A1:XFD1048576\"/><sheetData>";
    // The claim covers every cell, but with one real cell the reserved room must stay between 1
    // and 1024.
    QTest::addRow("tiny-file-claims-the-whole-sheet")
        << claim + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" << qsizetype(1) << qsizetype(1)
        << qsizetype(1024);
    // Corners given last-first must be bounded the same way and must not yield a negative or huge
    // size.
    QTest::addRow("reversed-claim") << QByteArray("</sheetData><dimension ref=\"XFD1048576:A1\"/>"
                                                  "<sheetData><row><c><v>1</v></c></row>")
                                    << qsizetype(1) << qsizetype(1) << qsizetype(1024);
    // A true dimension is taken whole: the cells fit without the store growing.
    QByteArray rows = "</sheetData><dimension ref=\"A1:T1000\"/><sheetData>";
    // 1000 rows of 20 unnumbered cells fill A1:T1000, exactly what the dimension declares, so the
    // expected room is exactly 20000. The values r * 20 + c only need to be numbers.
    for (int r = 1; r <= 1000; ++r) {
        rows += "<row>";
        for (int c = 0; c < 20; ++c)
            rows += "<c><v>" + QByteArray::number(r * 20 + c) + "</v></c>";
        rows += "</row>";
    }
    QTest::addRow("true-dimension-reserved-whole")
        << rows << qsizetype(20000) << qsizetype(20000) << qsizetype(20000);
}

void TestXlsxReader::roomFollowsTheFile()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(qsizetype, cells);
    QFETCH(qsizetype, leastRoom);
    QFETCH(qsizetype, mostRoom);
    auto book = loaded(XlsxFixture::sheet(sheetData));
    QCOMPARE(book->errorMessage(), QString());
    const Sheet* sheet = book->sheet(0);
    QVERIFY(sheet);
    // This checks the cell count from the half-open range: for the tiny file, (1 - 0) * (1 - 0) =
    // 1.
    QCOMPARE(
        qsizetype(sheet->lastRow() - sheet->firstRow()) * (sheet->lastCol() - sheet->firstCol()),
        cells);
    const auto room = qsizetype(sheet->cellRoom());
    // The actual room is printed when it falls outside the row's bounds.
    QVERIFY2(room >= leastRoom && room <= mostRoom, qPrintable(QString::number(room)));
}

void TestXlsxReader::cells_data()
{
    // type uses the codes these rows show: 0 for a missing cell, 1 number, 2 text, 3 boolean, 4
    // styled blank, 5 error. text is what readString returns and number what readNumber returns.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("formula");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("date");

    // A plain number reads as an empty string. A formula's number result, by contrast, also reads
    // as text ("12.7" further down).
    QTest::addRow("number") << 0 << 0 << 1 << false << "" << 12.7 << false;
    QTest::addRow("shared-string") << 0 << 1 << 2 << false << "shared" << 0.0 << false;
    QTest::addRow("inline-string") << 0 << 2 << 2 << false << "inline" << 0.0 << false;
    QTest::addRow("rich-text-without-phonetic")
        << 0 << 3 << 2 << false << "Rich Text" << 0.0 << false;
    QTest::addRow("boolean") << 0 << 4 << 3 << false << "" << 1.0 << false;
    // The error text "#DIV/0!" reads neither as a string nor as a number. Its code is checked in
    // readError.
    QTest::addRow("error") << 0 << 5 << 5 << false << "" << 0.0 << false;
    QTest::addRow("styled-blank") << 0 << 6 << 4 << false << "" << 0.0 << false;
    QTest::addRow("missing-cell") << 0 << 7 << 0 << false << "" << 0.0 << false;
    QTest::addRow("inline-rich-runs") << 0 << 8 << 2 << false << "inrich" << 0.0 << false;
    QTest::addRow("formula-string-result") << 1 << 0 << 2 << true << "abc" << 0.0 << false;
    // The shared-formula child counts as a formula and gives its cached 3 both as text and as
    // number.
    QTest::addRow("shared-formula-child") << 1 << 1 << 1 << true << "3" << 3.0 << false;
    QTest::addRow("formula-number-result") << 1 << 2 << 1 << true << "12.7" << 12.7 << false;
    QTest::addRow("formula-boolean-result") << 1 << 3 << 3 << true << "TRUE" << 1.0 << false;
    QTest::addRow("formula-error-result") << 1 << 4 << 5 << true << "#N/A" << 0.0 << false;
    // The ISO timestamp is stored as a day serial with noon as the .5, and the cell counts as a
    // date even without a date style.
    QTest::addRow("iso-date-cell") << 1 << 5 << 1 << false << "" << 45292.5 << true;
    // "_x000D_" becomes "\r", while the escaped underscore "_x005F_" leaves the following
    // "_x0041_" undecoded.
    QTest::addRow("escapes-decoded") << 1 << 6 << 2 << false << "a\rb _x0041_" << 0.0 << false;
    QTest::addRow("line-break-kept") << 1 << 7 << 2 << false << "line1\nline2" << 0.0 << false;
    // Built-in format 14, set through s="2", makes the cell a date. Custom 165 ("dd/mm/yy") does
    // too, but custom 164 ("[Red]0.00") does not.
    QTest::addRow("builtin-date-format") << 2 << 0 << 1 << false << "" << 45292.0 << true;
    QTest::addRow("custom-number-format") << 2 << 1 << 1 << false << "" << 3.14159 << false;
    QTest::addRow("custom-date-format") << 2 << 2 << 1 << false << "" << 45292.0 << true;
    // A style index past cellXfs still gives a number cell with a format and no date.
    QTest::addRow("style-index-out-of-range") << 2 << 3 << 1 << false << "" << 7.0 << false;
    // Coordinates outside the sheet, negative ones included, behave like a missing cell instead of
    // failing.
    QTest::addRow("outside-the-sheet") << -1 << 99999 << 0 << false << "" << 0.0 << false;
}

void TestXlsxReader::cells()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, type);
    QFETCH(bool, formula);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, date);
    const Sheet* sheet = mCells->sheet(0);
    QCOMPARE(sheet->cellType(row, col), type);
    QCOMPARE(sheet->isFormula(row, col), formula);
    QCOMPARE(sheet->readString(row, col), text);
    QCOMPARE(sheet->readNumber(row, col), number);
    QCOMPARE(sheet->isDate(row, col), date);
    // Every cell that exists has a format; a missing one has none.
    QCOMPARE(sheet->cellFormat(row, col) != nullptr, type != 0);
}

void TestXlsxReader::readError_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    // The codes are the values readError is expected to return for each error text. Any text not
    // in the list maps to 255.
    QTest::addRow("null") << QByteArray("#NULL!") << 0;
    QTest::addRow("div0") << QByteArray("#DIV/0!") << 7;
    QTest::addRow("value") << QByteArray("#VALUE!") << 15;
    QTest::addRow("ref") << QByteArray("#REF!") << 23;
    QTest::addRow("name") << QByteArray("#NAME?") << 29;
    QTest::addRow("num") << QByteArray("#NUM!") << 36;
    QTest::addRow("na") << QByteArray("#N/A") << 42;
    QTest::addRow("unknown") << QByteArray("#GETTING_DATA") << 255;
}

void TestXlsxReader::readError()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    // With no r attributes, the one cell lands at (0, 0).
    auto book = loaded(XlsxFixture::sheet("<row><c t=\"e\"><v>" + text + "</v></c></row>"));
    QCOMPARE(book->sheet(0)->cellType(0, 0), 5);
    QCOMPARE(book->sheet(0)->readError(0, 0), code);
}

void TestXlsxReader::formats()
{
    const Sheet* sheet = mCells->sheet(0);
    // cellFormat reports the number format id that the cell's s index selects through cellXfs:
    // index 2 gives 14 and index 3 gives 164.
    QCOMPARE(sheet->cellFormat(2, 0)->numFormat(), 14);
    QCOMPARE(sheet->cellFormat(2, 1)->numFormat(), 164);
    QCOMPARE(sheet->cellFormat(0, 0)->numFormat(), 0);
    QCOMPARE(mCells->customNumFormat(164), QStringLiteral("[Red]0.00"));
    QCOMPARE(mCells->customNumFormat(165), QStringLiteral("dd/mm/yy"));
    // customNumFormat only knows ids defined in the styles part. Built-in 14 and the undefined 170
    // give an empty string.
    QCOMPARE(mCells->customNumFormat(14), QString());
    QCOMPARE(mCells->customNumFormat(170), QString());
    QCOMPARE(sheet->book(), mCells.get());
    // Column 27 is AB (A to Z cover 0 to 25, then AA is 26). With both flags false the address
    // comes out absolute, and with both true it comes out relative.
    QCOMPARE(sheet->rowColToAddr(0, 27, false, false), QStringLiteral("$AB$1"));
    QCOMPARE(sheet->rowColToAddr(9, 0, true, true), QStringLiteral("A10"));

    // Without a styles part every cell still has the default format.
    auto plain = loaded(XlsxFixture::sheet("<row><c><v>1</v></c></row>"));
    QVERIFY(plain->sheet(0)->cellFormat(0, 0));
    QCOMPARE(plain->sheet(0)->cellFormat(0, 0)->numFormat(), 0);
}

void TestXlsxReader::workbookVariants()
{
    XlsxFixture::Parts parts;
    // Three sheets, the middle one empty. date1904 and strict switch the workbook's date system
    // and the package variant the fixture writes.
    parts.sheetData = { "<row><c><v>0</v></c></row>", "",
        "<row><c t=\"inlineStr\"><is><t>x</t></is></c></row>" };
    parts.date1904 = true;
    parts.strict = true;
    auto book = loaded(XlsxFixture::workbook(parts));
    QCOMPARE(book->errorMessage(), QString());
    QCOMPARE(book->sheetCount(), 3);
    QStringList names;
    for (Sheet* s : book->sheets())
        names << s->name();
    QCOMPARE(names, (QStringList { "Sheet1", "Sheet2", "Sheet3" }));
    QVERIFY(book->isDate1904());
    // In the 1904 date system, serial 0 unpacks to 1904-01-01.
    QCOMPARE(book->unpackDate(book->sheet(0)->readNumber(0, 0))->date(), QDate(1904, 1, 1));
    QCOMPARE(book->sheet(2)->readString(0, 0), QStringLiteral("x"));

    // Loading again replaces everything, also after a failure.
    QVERIFY(!book->loadData("not a zip"));
    QCOMPARE(book->sheetCount(), 0);
    QVERIFY(!book->isDate1904());
}

void TestXlsxReader::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("messagePart");

    // good is a valid one-sheet package, and entries is the same workbook as a list of (name,
    // bytes) that the rows below edit before zipping. The workbook has one sheet, so losing that
    // sheet fails the whole load.
    const QByteArray good = XlsxFixture::sheet("<row><c><v>1</v></c></row>");
    auto entries
        = XlsxFixture::workbookEntries({ { "<row><c><v>1</v></c></row>" }, {}, {}, false, false });

    QTest::addRow("not-a-zip") << QByteArray("hello, this is plain text") << "zip";
    QTest::addRow("empty-file") << QByteArray() << "the file is empty";
    // Half of a valid archive: the message must still name the zip layer.
    QTest::addRow("truncated-zip") << good.left(good.size() / 2) << "zip";
    QTest::addRow("no-workbook-part")
        << XlsxFixture::zip({ { "readme.txt", "hi" } }) << "no workbook part";

    auto broken = entries;
    for (auto& e : broken)
        if (e.first == "xl/worksheets/sheet1.xml")
            e.second = "<?xml version=\"1.0\"?>\n<worksheet>\n<sheetData><row><c><v>1</v>";
    QTest::addRow("broken-sheet-xml") << XlsxFixture::zip(
        broken) << "xl/worksheets/sheet1.xml: premature end of document, line 3";

    auto mismatched = entries;
    for (auto& e : mismatched)
        if (e.first == "xl/worksheets/sheet1.xml")
            e.second = "<worksheet><sheetData><row></sheetData></worksheet>";
    QTest::addRow("mismatched-tags")
        << XlsxFixture::zip(mismatched) << "xl/worksheets/sheet1.xml: ";

    auto doctype = entries;
    for (auto& e : doctype)
        if (e.first == "xl/sharedStrings.xml" || e.first == "xl/worksheets/sheet1.xml")
            e.second = "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                       "\"&a;&a;&a;&a;\">]>"
                       "<worksheet><sheetData><row><c "
                       "t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>";
    QTest::addRow("doctype-with-entities") << XlsxFixture::zip(doctype) << "DOCTYPE";

    auto badRef = entries;
    for (auto& e : badRef)
        if (e.first == "xl/worksheets/sheet1.xml")
            e.second = "<worksheet><sheetData><row><c "
                       "r=\"XFE1\"><v>1</v></c></row></sheetData></worksheet>";
    QTest::addRow("column-beyond-excel")
        << XlsxFixture::zip(badRef) << "bad cell reference \"XFE1\"";

    auto badRow = entries;
    for (auto& e : badRow)
        if (e.first == "xl/worksheets/sheet1.xml")
            e.second = "<worksheet><sheetData><row r=\"1048577\"/></sheetData></worksheet>";
    QTest::addRow("row-beyond-excel") << XlsxFixture::zip(badRow) << "bad row number";

    auto missingSheet = entries;
    missingSheet.removeIf([](const auto& e) { return e.first == "xl/worksheets/sheet1.xml"; });
    QTest::addRow("sheet-part-missing")
        << XlsxFixture::zip(missingSheet) << "xl/worksheets/sheet1.xml: part missing";

    // The package root cannot be read and the workbook is not where Excel puts it.
    auto badRoot = entries;
    // Both damages are needed here. With only the relationships broken, the reader still finds
    // xl/workbook.xml, as readOnPastBadEntries shows.
    for (auto& [name, bytes] : badRoot) {
        if (name == "_rels/.rels")
            bytes = "<Relationships><Relationship Id=\"rId1\"";
        if (name == "xl/workbook.xml")
            name = "xl/book.xml";
    }
    QTest::addRow("package-root-damaged-and-no-workbook-part")
        << XlsxFixture::zip(badRoot) << "_rels/.rels: premature end of document";
    // The one sheet names no part: nothing is readable.
    auto noRelId = entries;
    for (auto& [name, bytes] : noRelId)
        if (name == "xl/workbook.xml")
            bytes.replace("r:id=\"rId1\"", "r:id=\"\"");
    QTest::addRow("only-sheet-names-no-part")
        << XlsxFixture::zip(noRelId) << "sheet \"Sheet1\" names no part";

    // An eight-byte signature padded to 512 bytes. The reader must refuse it with a message that
    // mentions encryption instead of a plain zip error.
    QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole += QByteArray(504, '\0');
    QTest::addRow("ole-file-named-xlsx") << ole << "encrypted";

    auto klingon = entries;
    for (auto& [name, bytes] : klingon)
        if (name == QLatin1String("xl/workbook.xml"))
            bytes.replace(
                "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"x-klingon\"?>");
    QTest::addRow("unknown-encoding") << XlsxFixture::zip(
        klingon) << "xl/workbook.xml: the encoding \"x-klingon\" is not supported";

    // Every sheet damaged before its first whole row: nothing is readable.
    auto allDamaged = XlsxFixture::workbookEntries(
        { { "<row><c><v>1</v></c></row>", "<row><c><v>2</v></c></row>" }, {}, {}, false, false });
    // Each sheet is cut before its first "</c>", so neither has a whole row. The message reports
    // the first sheet.
    for (auto& [name, bytes] : allDamaged)
        if (name.startsWith("xl/worksheets/"))
            bytes.truncate(bytes.indexOf("</c>"));
    QTest::addRow("every-sheet-damaged")
        << XlsxFixture::zip(allDamaged) << "xl/worksheets/sheet1.xml: premature end of document";
}

void TestXlsxReader::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, messagePart);
    auto book = Book::create(true);
    QVERIFY(!book->loadData(bytes));
    QVERIFY2(book->errorMessage().contains(messagePart), qPrintable(book->errorMessage()));
    // loadData must leave zero sheets on failure, even when some parts parsed before the error.
    QCOMPARE(book->sheetCount(), 0); // never a half-loaded book
}

// One bad entry costs that cell or that sheet; the rest is read, and the book says what it
// left out (sheet name and cells; 0 cells for the whole sheet).
void TestXlsxReader::readOnPastBadEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("sheets");
    // Each entry joins the first row's A, B and C texts with '|'. An empty text still takes its
    // slot, so "||zero" has A1 and B1 empty.
    QTest::addColumn<QStringList>("rows"); // the first row of each sheet, A1|B1|C1
    // Each entry is a sheet name and the count of its cells left out. A count of 0 means the whole
    // sheet was dropped.
    QTest::addColumn<QStringList>("leftOut"); // "sheet:cells"

    const QByteArray sst = "<si><t>zero</t></si><si><t>one</t></si>";
    const QByteArray two = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c>"
                           "<c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row>";
    // Builds a two-sheet workbook whose first sheet is given and whose second is two. The change
    // lambda then runs over every entry and may edit its bytes, or, when it takes the name by
    // non-const reference, rename the entry.
    auto book = [&](const QByteArray& first, auto change) {
        XlsxFixture::Entries entries
            = XlsxFixture::workbookEntries({ { first, two }, sst, {}, false, false });
        for (auto& [name, bytes] : entries)
            change(name, bytes);
        return XlsxFixture::zip(entries);
    };
    const auto same = [](const QString&, QByteArray&) {};
    const QByteArray good = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                            "<c r=\"B1\" t=\"inlineStr\"><is><t>a</t></is></c></row>";

    // Two real files hold string cells with an empty value: those cells are empty.
    QTest::addRow("shared-string-cell-with-empty-value")
        << book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v/></c>"
                "<c r=\"B1\" t=\"s\"><v> </v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row>",
               same)
        << QStringList { "Sheet1", "Sheet2" } << QStringList { "||zero", "one|b|" }
        << QStringList {};
    // Shared string index 7 is past the two-entry table and "x" is no index. Both cells are left
    // out (count 2) while C1 still reads "zero".
    QTest::addRow("shared-string-index-past-the-table")
        << book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c>"
                "<c r=\"B1\" t=\"s\"><v>x</v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row>",
               same)
        << QStringList { "Sheet1", "Sheet2" } << QStringList { "||zero", "one|b|" }
        << QStringList { "Sheet1:2" };
    // With an empty r:id the first sheet has no part to read. Only Sheet2 loads, and Sheet1 is
    // reported with 0.
    QTest::addRow("sheet-with-empty-relationship-id") << book(good,
        [](const QString& name, QByteArray& bytes) {
            if (name == "xl/workbook.xml")
                bytes.replace("r:id=\"rId1\"", "r:id=\"\"");
        }) << QStringList { "Sheet2" } << QStringList { "one|b|" }
                                                      << QStringList { "Sheet1:0" };
    // rId9 names no relationship, so the second sheet is dropped instead.
    QTest::addRow("sheet-relationship-missing") << book(good,
        [](const QString& name, QByteArray& bytes) {
            if (name == "xl/workbook.xml")
                bytes.replace("r:id=\"rId2\"", "r:id=\"rId9\"");
        }) << QStringList { "Sheet1" } << QStringList { "zero|a|" }
                                                << QStringList { "Sheet2:0" };
    // The workbook still names the part, but no entry has that name any more.
    QTest::addRow("sheet-part-missing") << book(good,
        [](QString& name, QByteArray&) {
            if (name == "xl/worksheets/sheet1.xml")
                name = "xl/worksheets/elsewhere.xml";
        }) << QStringList { "Sheet2" } << QStringList { "one|b|" }
                                        << QStringList { "Sheet1:0" };
    // The package's relationships do not parse: the workbook is where Excel puts it.
    QTest::addRow("package-root-damaged") << book(good,
        [](const QString& name, QByteArray& bytes) {
            // Chopping 10 bytes leaves the package relationships unparseable. The reader still
            // finds the workbook and reads both sheets with nothing left out.
            if (name == "_rels/.rels")
                bytes.chop(10);
        }) << QStringList { "Sheet1", "Sheet2" }
                                          << QStringList { "zero|a|", "one|b|" } << QStringList {};
    // The strings before the damage stand; a cell naming one after it is left out.
    QTest::addRow("shared-strings-damaged") << book(good,
        [](const QString& name, QByteArray& bytes) {
            // The mismatched "</x>" breaks the second string item. String 0 survives, so Sheet1
            // reads "zero", while Sheet2's A1 names index 1 and is left out.
            if (name == "xl/sharedStrings.xml")
                bytes.replace("<si><t>one</t></si>", "<si><t>one</x></si>");
        }) << QStringList { "Sheet1", "Sheet2" }
                                            << QStringList { "zero|a|", "|b|" }
                                            << QStringList { "Sheet2:1" };
}

void TestXlsxReader::readOnPastBadEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, sheets);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, leftOut);
    auto book = Book::create(true);
    // Unlike damaged(), every row here must load. The error message is printed if it does not.
    QVERIFY2(book->loadData(bytes), qPrintable(book->errorMessage()));
    QStringList names;
    for (const Sheet* sheet : book->sheets())
        names << sheet->name();
    QCOMPARE(names, sheets);
    QCOMPARE(LeftOutRows::firstRows(*book), rows);
    QCOMPARE(LeftOutRows::leftOut(*book), leftOut);
}

// A sheet whose part is damaged costs its rows from the damage on, or itself when no row
// before the damage is whole; every other sheet is read, and the book says what it left out.
void TestXlsxReader::damagedSheetPart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each entry is a sheet name, then that row's A, B and C texts joined with '|'.
    QTest::addColumn<QStringList>("rows"); // "sheet: A|B|C" for every row of every sheet
    QTest::addColumn<QStringList>("leftOut"); // "sheet:from row N", "sheet:0" for the sheet

    // Sheet1 holds one row. Sheet2, built by the loop, holds four rows with an inline text "xN" in
    // A and the number N in B.
    const QByteArray first = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>";
    QByteArray second;
    for (int r = 1; r <= 4; ++r) {
        const QByteArray n = QByteArray::number(r);
        second += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>x" + n
            + "</t></is></c><c r=\"B" + n + "\"><v>" + n + "</v></c></row>";
    }
    // Packages the two sheets after applying change to Sheet2's part only, so Sheet1 always reads
    // whole.
    const auto damaged = [&](const std::function<void(QByteArray&)>& change) {
        XlsxFixture::Entries entries
            = XlsxFixture::workbookEntries({ { first, second }, {}, {}, false, false });
        for (auto& [name, bytes] : entries)
            if (name == "xl/worksheets/sheet2.xml")
                change(bytes);
        return XlsxFixture::zip(entries);
    };
    const QStringList firstSheet { "Sheet1: a||" };
    const QStringList twoRows { "Sheet2: x1|1|", "Sheet2: x2|2|" };

    QTest::addRow("cut-short-inside-a-row")
        << damaged([](QByteArray& b) { b.truncate(b.indexOf("<c r=\"B3\"")); })
        << firstSheet + twoRows << QStringList { "Sheet2:from row 3" };
    QTest::addRow("cut-short-inside-a-value")
        << damaged([](QByteArray& b) { b.truncate(b.indexOf("x3<") + 1); }) << firstSheet + twoRows
        << QStringList { "Sheet2:from row 3" };
    QTest::addRow("cut-short-between-rows")
        << damaged([](QByteArray& b) { b.truncate(b.indexOf("<row r=\"3\"")); })
        << firstSheet + twoRows << QStringList { "Sheet2:from row 3" };
    QTest::addRow("cut-short-in-a-row-tag")
        << damaged([](QByteArray& b) { b.truncate(b.indexOf("<row r=\"3\"") + 5); })
        << firstSheet + twoRows << QStringList { "Sheet2:from row 3" };
    QTest::addRow("xml-does-not-parse")
        << damaged([](QByteArray& b) { b.replace("<c r=\"B3\">", "<c r=\"B3\" <>"); })
        << firstSheet + twoRows << QStringList { "Sheet2:from row 3" };
    QTest::addRow("bad-row-number")
        << damaged([](QByteArray& b) { b.replace("<row r=\"3\">", "<row r=\"x\">"); })
        << firstSheet + twoRows << QStringList { "Sheet2:from row 3" };
    // Row 3's cells read outside a row element, then the damage: the row may lack cells.
    QTest::addRow("cells-outside-a-row-before-the-damage")
        << damaged([](QByteArray& b) { b.replace("<row r=\"3\">", "=row r=\"3\">"); })
        << firstSheet + twoRows << QStringList { "Sheet2:from row 3" };
    QTest::addRow("damaged-in-the-first-row")
        << damaged([](QByteArray& b) { b.truncate(b.indexOf("<c r=\"B1\"")); }) << firstSheet
        << QStringList { "Sheet2:0" };
    QTest::addRow("damaged-before-the-rows")
        << damaged([](QByteArray& b) { b.replace("<sheetData>", "<sheetData <"); }) << firstSheet
        << QStringList { "Sheet2:0" };
    // Nothing of what the sheet holds is lost.
    QTest::addRow("damaged-after-the-rows")
        << damaged([](QByteArray& b) { b.replace("</worksheet>", "<pageSetup</worksheet>"); })
        << firstSheet + twoRows + QStringList { "Sheet2: x3|3|", "Sheet2: x4|4|" }
        << QStringList {};
    // The first sheet damaged, the second intact.
    XlsxFixture::Entries entries
        = XlsxFixture::workbookEntries({ { second, first }, {}, {}, false, false });
    // The sheets are swapped, and the first one is cut to "<ro" of row 2, so only Sheet1's row 1
    // remains while Sheet2 reads whole.
    for (auto& [name, bytes] : entries)
        if (name == "xl/worksheets/sheet1.xml")
            bytes.truncate(bytes.indexOf("<row r=\"2\"") + 3);
    QTest::addRow("first-sheet-damaged")
        << XlsxFixture::zip(entries) << QStringList { "Sheet1: x1|1|", "Sheet2: a||" }
        << QStringList { "Sheet1:from row 2" };
}

void TestXlsxReader::damagedSheetPart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, leftOut);
    auto book = Book::create(true);
    QVERIFY2(book->loadData(bytes), qPrintable(book->errorMessage()));
    QCOMPARE(LeftOutRows::rowsOf(*book), rows);
    QCOMPARE(LeftOutRows::leftOut(*book), leftOut);
}

// A part whose bytes fail the package's check (its CRC) is read all the same, and the book
// names each sheet whose values came from it: its own part, or a shared string table that a
// sheet takes texts from. A sheet that takes none from such a table is not named.
void TestXlsxReader::partFailsCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows"); // "sheet: A|B|C" for every row of every sheet
    QTest::addColumn<QStringList>("leftOut"); // "sheet:from row N"
    // Each entry is a sheet name, plus a suffix for what the part supplied to it: none for the
    // sheet's own part, then ":strings", ":formats", ":dates". Workbook-wide entries use an empty
    // name with ":sheets" or ":links".
    QTest::addColumn<QStringList>("failedChecks"); // "sheet", "sheet:strings"

    QByteArray people, strings;
    // Row r of Sheet1 holds shared string r - 1, which is "City " followed by r + 3, and the
    // number 100 followed by r + 3. So the rows read City 4|1004 to City 6|1006.
    for (int r = 1; r <= 3; ++r) {
        const QByteArray n = QByteArray::number(r);
        people += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r - 1)
            + "</v></c><c r=\"B" + n + "\"><v>100" + QByteArray::number(r + 3) + "</v></c></row>";
        strings += "<si><t>City " + QByteArray::number(r + 3) + "</t></si>";
    }
    const QByteArray numbers = "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>";
    const XlsxFixture::Entries entries
        = XlsxFixture::workbookEntries({ { people, numbers }, strings, {}, false, false });
    // Every row packages the same entries, changing only the named part through
    // zipWithChangedPart.
    const auto changed = [&](const char* part, const std::function<void(QByteArray&)>& change) {
        return XlsxFixture::zipWithChangedPart(entries, QString::fromLatin1(part), change);
    };
    const char* sheet1 = "xl/worksheets/sheet1.xml";
    const QStringList asStored { "Sheet1: City 4|1004|", "Sheet1: City 5|1005|",
        "Sheet1: City 6|1006|", "Sheet2: 7||" };
    // Each expected table copies asStored and replaces only the row the change touches: the "1006"
    // row for the digit, the "City 6" row for the string, and the "1005" row for the flipped bit.
    QStringList digit = asStored;
    digit[2] = "Sheet1: City 6|1096|";
    QStringList string = asStored;
    string[2] = "Sheet1: City 9|1006|";
    QStringList bit = asStored;
    bit[1] = "Sheet1: City 5|1007|";

    // An untouched part must report no failed check.
    QTest::addRow("intact") << changed(sheet1, [](QByteArray&) {}) << asStored << QStringList()
                            << QStringList();
    QTest::addRow("sheet-digit-changed")
        << changed(sheet1, [](QByteArray& b) { b.replace("1006", "1096"); }) << digit
        << QStringList() << QStringList { "Sheet1" };
    // '5' is 0x35; with one bit flipped it is '7'.
    QTest::addRow("sheet-bit-flipped")
        << changed(sheet1, [](QByteArray& b) { b[b.indexOf("1005") + 3] ^= 0x02; }) << bit
        << QStringList() << QStringList { "Sheet1" };
    QTest::addRow("shared-string-changed")
        << changed("xl/sharedStrings.xml", [](QByteArray& b) { b.replace("City 6", "City 9"); })
        << string << QStringList() << QStringList { "Sheet1:strings" };
    // The '=' of row 2's r="2" (0x3D) flipped to '<' (0x3C) breaks the XML there: the rows
    // from the damage on are told as left out, and the row before it, read from bytes that
    // fail the check, is named too.
    QTest::addRow("sheet-bit-flipped-breaks-the-xml")
        << changed(sheet1, [](QByteArray& b) { b[b.indexOf("<row r=\"2\"") + 6] ^= 0x01; })
        << QStringList { "Sheet1: City 4|1004|", "Sheet2: 7||" }
        << QStringList { "Sheet1:from row 2" } << QStringList { "Sheet1" };
    // The same in the shared strings: the texts before the damage are kept and named, a cell
    // naming one after it is left out.
    QTest::addRow("shared-strings-bit-flipped-breaks-the-xml")
        << changed(
               "xl/sharedStrings.xml", [](QByteArray& b) { b[b.indexOf("<si><t>City 6")] ^= 0x01; })
        << QStringList { "Sheet1: City 4|1004|", "Sheet1: City 5|1005|", "Sheet1: |1006|",
               "Sheet2: 7||" }
        << QStringList { "Sheet1:1" } << QStringList { "Sheet1:strings" };

    // Parts of the whole book: the styles give every number its format, the workbook part the
    // sheets' names and parts and the date system, the relationships which part is what. A
    // sheet of texts alone shows nothing the styles or the date system decide.
    const QByteArray styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.00\"/>"
                              "</numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/>"
                              "<xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs>";
    const QByteArray dated = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Anna</t></is></c>"
                             "<c r=\"B1\" s=\"1\"><v>12.5</v></c><c r=\"C1\" s=\"2\"><v>31413</v>"
                             "</c></row>";
    const QByteArray texts
        = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>note</t></is></c></row>";
    // The fourth field turns on the 1904 date system, so changing date1904 in the workbook part
    // affects Sheet1's dated cell. The two appended entries are parts the reader does not read.
    XlsxFixture::Entries book
        = XlsxFixture::workbookEntries({ { dated, texts }, {}, styles, true, false });
    book.append(
        { QStringLiteral("docProps/core.xml"), "<?xml version=\"1.0\"?><coreProperties/>" });
    book.append({ QStringLiteral("xl/theme/theme1.xml"), "<?xml version=\"1.0\"?><theme/>" });
    const auto changedPart = [&](const char* part, const std::function<void(QByteArray&)>& change) {
        return XlsxFixture::zipWithChangedPart(book, QString::fromLatin1(part), change);
    };
    // Values are compared as stored, so "12.5" and "31413" stay the same whatever the formats or
    // date system say. Only failedChecks shows that the change happened.
    const QStringList bookAsStored { "Sheet1: Anna|12.5|31413", "Sheet2: note||" };

    QTest::addRow("intact-with-styles") << changedPart("xl/styles.xml", [](QByteArray&) {})
                                        << bookAsStored << QStringList() << QStringList();
    QTest::addRow("styles-number-format-changed")
        << changedPart("xl/styles.xml", [](QByteArray& b) { b.replace("\"0.00\"", "\"0.0%\""); })
        << bookAsStored << QStringList() << QStringList { "Sheet1:formats" };
    QTest::addRow("workbook-date-system-changed") << changedPart(
        "xl/workbook.xml", [](QByteArray& b) { b.replace("date1904=\"1\"", "date1904=\"0\""); })
                                                  << bookAsStored << QStringList()
                                                  << QStringList { ":sheets", "Sheet1:dates" };
    QTest::addRow("workbook-sheet-name-changed")
        << changedPart("xl/workbook.xml",
               [](QByteArray& b) { b.replace("name=\"Sheet2\"", "name=\"Notes!\""); })
        << QStringList { "Sheet1: Anna|12.5|31413", "Notes!: note||" } << QStringList()
        << QStringList { ":sheets", "Sheet1:dates" };
    // The first sheet's relationship now names the second sheet's part.
    QTest::addRow("workbook-relationships-changed")
        << changedPart("xl/_rels/workbook.xml.rels",
               [](QByteArray& b) { b.replace("sheet1.xml", "sheet2.xml"); })
        << QStringList { "Sheet1: note||", "Sheet2: note||" } << QStringList()
        << QStringList { ":links" };
    // rId1 in the package relationships no longer matches. The workbook is still found and the
    // book is named with ":links".
    QTest::addRow("package-relationships-changed")
        << changedPart("_rels/.rels", [](QByteArray& b) { b.replace("rId1", "rId7"); })
        << bookAsStored << QStringList() << QStringList { ":links" };
    // Entries the reader never reads change nothing on show.
    QTest::addRow("content-types-changed")
        << changedPart("[Content_Types].xml", [](QByteArray& b) { b.replace("Types", "Typez"); })
        << bookAsStored << QStringList() << QStringList();
    QTest::addRow("theme-changed")
        << changedPart("xl/theme/theme1.xml", [](QByteArray& b) { b.replace("theme", "thyme"); })
        << bookAsStored << QStringList() << QStringList();
    QTest::addRow("document-properties-changed")
        << changedPart("docProps/core.xml", [](QByteArray& b) { b.replace("core", "corn"); })
        << bookAsStored << QStringList() << QStringList();
    // A relationships part of the package that no longer parses: the workbook is where Excel
    // puts it, and nothing read came from that part.
    QTest::addRow("package-relationships-bit-flipped-breaks-the-xml")
        << changedPart("_rels/.rels", [](QByteArray& b) { b[b.indexOf("<Relationship ")] ^= 0x01; })
        << bookAsStored << QStringList() << QStringList();
}

void TestXlsxReader::partFailsCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, leftOut);
    QFETCH(QStringList, failedChecks);
    // The row's package must have been built. An empty byte array would only test the not-a-zip
    // path.
    QVERIFY(!bytes.isEmpty());
    auto book = Book::create(true);
    QVERIFY2(book->loadData(bytes), qPrintable(book->errorMessage()));
    QCOMPARE(LeftOutRows::rowsOf(*book), rows);
    QCOMPARE(LeftOutRows::leftOut(*book), leftOut);
    QStringList named;
    for (const Book::FailedCheck& entry : book->failedChecks()) {
        // Maps each FailedCheck's what value to the suffix used in the expected lists, by
        // position. The table must stay in the same order as the values failedChecks() returns.
        static const char* const kWhat[]
            = { "", ":strings", ":formats", ":dates", ":sheets", ":links" };
        named << entry.sheet + QLatin1String(kWhat[entry.what]);
    }
    QCOMPARE(named, failedChecks);
}

// A part of the whole book whose bytes fail the check and no longer parse cannot be trusted at
// all: the workbook is refused as for any damage there, and the message says both.
void TestXlsxReader::bookPartFailsCheckAndBreaks_data()
{
    QTest::addColumn<QString>("part");
    // element is the text whose first byte is flipped, so the break falls inside the named
    // book-level part.
    QTest::addColumn<QByteArray>("element");
    QTest::addRow("workbook") << "xl/workbook.xml" << QByteArray("</sheets>");
    QTest::addRow("styles") << "xl/styles.xml" << QByteArray("</cellXfs>");
    QTest::addRow("workbook-relationships")
        << "xl/_rels/workbook.xml.rels" << QByteArray("</Relationships>");
}

void TestXlsxReader::bookPartFailsCheckAndBreaks()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, element);
    const QByteArray cells = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    const XlsxFixture::Entries entries = XlsxFixture::workbookEntries(
        { { cells }, {}, "<cellXfs><xf numFmtId=\"0\"/></cellXfs>", false, false });
    // '<' (0x3C) flipped to '=' (0x3D): the bytes fail the check and the XML breaks there.
    const QByteArray bytes = XlsxFixture::zipWithChangedPart(
        entries, part, [&](QByteArray& b) { b[b.indexOf(element)] ^= 0x01; });
    // As in partFailsCheck, the package must have been produced before its loading is tested.
    QVERIFY(!bytes.isEmpty());
    auto book = Book::create(true);
    QVERIFY(!book->loadData(bytes));
    const QString message = book->errorMessage();
    // The message must lead with the part name and the check failure, and then carry the parser's
    // line.
    QVERIFY2(
        message.startsWith(part + QStringLiteral(": damaged (CRC error): ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral(", line 1")), qPrintable(message));
    QCOMPARE(book->sheetCount(), 0);
}

namespace
{
// A part of `size` bytes made on the fly for libzip, piece after piece as next() gives them
// (the last one cut at size); start() begins it again.
struct GeneratedPart {
    // Total bytes the part produces. The last piece returned by next() is cut so output stops
    // exactly here.
    qint64 size = 0;
    // Resets whatever state next() keeps. It is called on every ZIP_SOURCE_OPEN, so libzip can
    // read the part more than once.
    std::function<void()> start;
    std::function<QByteArray()> next;
    // piece is the current chunk from next(), at is the read offset inside it, and pos is the
    // number of bytes handed to libzip since the last open.
    QByteArray piece;
    qsizetype at = 0;
    qint64 pos = 0;

    // The part added to archive as name, deflated at level; its index, -1 on failure.
    zip_int64_t addTo(zip* archive, const char* name, int level)
    {
        const zip_int64_t index
            = zip_file_add(archive, name, zip_source_function(archive, &callback, this), 0);
        if (index >= 0)
            zip_set_file_compression(
                archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level));
        return index;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* self = static_cast<GeneratedPart*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Opening restarts the stream from byte 0. A fresh piece is fetched on the first read
            // because at then equals piece.size(), which is 0.
            self->pos = 0;
            self->piece.clear();
            self->at = 0;
            self->start();
            return 0;
        case ZIP_SOURCE_READ: {
            char* out = static_cast<char*>(data);
            zip_uint64_t n = 0;
            // Fills up to len bytes, fetching a new piece whenever the current one is used up.
            // Each copy takes the smallest of: the room left in the buffer, what is left of the
            // piece, and what is left of size. For example, with size 10, pieces of 4 bytes and
            // len 8, the first read returns 4 + 4 bytes and the second returns 2.
            while (n < len && self->pos < self->size) {
                if (self->at == self->piece.size()) {
                    self->piece = self->next();
                    self->at = 0;
                }
                const qint64 take = std::min<qint64>(
                    { qint64(len - n), self->piece.size() - self->at, self->size - self->pos });
                memcpy(out + n, self->piece.constData() + self->at, size_t(take));
                n += zip_uint64_t(take);
                self->pos += take;
                self->at += take;
            }
            // Returns 0 once pos reaches size, which ends the part.
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            // Announcing the full size up front lets libzip record it without reading the data.
            // The modification time is fixed at 0.
            st->size = zip_uint64_t(self->size);
            st->mtime = 0;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return 2 * sizeof(int);
        case ZIP_SOURCE_SUPPORTS:
            // The command bitmap tells libzip which commands this source handles. The ones it
            // lists but has no case for, such as FREE, fall to the default and return 0.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return 0;
        }
    }
};

// A sheet of 1 GiB: an open sheetData followed by long comments.
GeneratedPart bombSheet()
{
    auto first = std::make_shared<bool>(true);
    // Each comment block is 4 + 4089 + 3 = 4096 bytes of repeated 'a', which deflates to very
    // little.
    const QByteArray block = "<!--" + QByteArray(4089, 'a') + "-->";
    GeneratedPart part;
    // 2^30 bytes, that is 1 GiB, far beyond the 256 MiB the reader reports as its cap.
    part.size = qint64(1) << 30;
    // The flag sits in a shared_ptr so that the copies of it held by start and next see the same
    // value. start puts the header first again on every reopen.
    part.start = [first] { *first = true; };
    part.next = [first, block] {
        const bool head = *first;
        *first = false;
        // The document never closes. The reader must stop at the cap before it could reach the end
        // and report a parse error instead.
        return head ? QByteArray("<?xml version=\"1.0\"?><worksheet><sheetData>") : block;
    };
    return part;
}
} // namespace

// A part that inflates a thousandfold is refused at the cap, a sheet as well as the shared
// strings (which a damaged table's reading past must not take for damage).
void TestXlsxReader::zipBombStopsAtCap_data()
{
    QTest::addColumn<QString>("part");
    QTest::addRow("sheet") << "xl/worksheets/sheet1.xml";
    QTest::addRow("shared-strings") << "xl/sharedStrings.xml";
}

void TestXlsxReader::zipBombStopsAtCap()
{
    QFETCH(QString, part);
    // The archive is written to a real file because the cap is checked through Book::load and
    // ZipArchive::openFile.
    QTemporaryDir dir;
    const QString path = dir.filePath("bomb.xlsx");
    {
        // The sheet uses shared string 0, so both parts are needed and either one can be the part
        // the bomb replaces.
        auto entries = XlsxFixture::workbookEntries(
            { { "<row><c t=\"s\"><v>0</v></c></row>" }, "<si><t>x</t></si>", {}, false, false });
        int code = 0;
        zip* archive
            = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        QVERIFY(archive);
        // Every regular entry is added except the one the bomb replaces. zip_source_buffer does
        // not take the bytes over, so entries must live until zip_close.
        for (const auto& e : entries) {
            if (e.first == part)
                continue;
            zip_file_add(archive, e.first.toUtf8().constData(),
                zip_source_buffer(archive, e.second.constData(), zip_uint64_t(e.second.size()), 0),
                0);
        }
        GeneratedPart bomb = bombSheet();
        // Level 9 is the strongest deflate level, which keeps the 1 GiB part small on disk.
        QVERIFY(bomb.addTo(archive, part.toUtf8().constData(), 9) >= 0);
        QCOMPARE(zip_close(archive), 0);
    }
    // The whole archive stays under 8 MiB, so what makes the load fail is the ratio between the
    // packed and unpacked sizes, not the file size.
    QVERIFY(QFileInfo(path).size() < 8 * 1024 * 1024);

    auto book = Book::create(true);
    QVERIFY(!book->load(path));
    // The message must name the replaced part and the 256 MiB cap, whichever of the two parts it
    // is.
    QVERIFY2(book->errorMessage().contains(part + ": the part unpacks to more than 256 MiB"),
        qPrintable(book->errorMessage()));

    // The reading stops at the cap: no more than one chunk beyond it is ever inflated.
    ZipArchive zipArchive;
    QString error;
    QVERIFY(zipArchive.openFile(path, &error));
    // A consumer that accepts every chunk makes sure the stop comes from the archive's cap and not
    // from the callback.
    QVERIFY(!zipArchive.read(
        part, [](const char*, qsizetype) { return true; }, &error));
    QVERIFY(zipArchive.capped());
    // The inflated total must pass kMaxPartBytes yet stay within one 256 KiB chunk beyond it.
    QVERIFY(zipArchive.inflatedTotal() <= ZipArchive::kMaxPartBytes + 256 * 1024);
    QVERIFY(zipArchive.inflatedTotal() > ZipArchive::kMaxPartBytes);
}

namespace
{
// A sheet part of 300 MiB, rows of numbers that deflate to about a tenth, as a sheet of a
// million exported rows does.
GeneratedPart largeSheet()
{
    // State shared by the start and next lambdas: the number of pieces produced so far and the
    // generator's seed. Both restart on reopen.
    struct Rows {
        qint64 row = 0;
        quint32 seed = 1;
    };
    auto rows = std::make_shared<Rows>();
    GeneratedPart part;
    // 300 << 20 is 300 MiB, which is above the 256 MiB in the zipBombStopsAtCap message.
    part.size = qint64(300) << 20;
    part.start = [rows] { *rows = {}; };
    part.next = [rows] {
        // The first piece is the XML header. Every later one is a numbered row of ten cells.
        if (rows->row++ == 0)
            return QByteArray("<?xml version=\"1.0\"?><worksheet><sheetData>");
        QByteArray row = "<row r=\"" + QByteArray::number(rows->row) + "\">";
        for (int c = 0; c < 10; ++c) {
            // A linear congruential step in 32-bit unsigned arithmetic. The seed's top 24 bits
            // give varied numbers, so the data deflates only moderately, unlike the bomb's
            // repeated letters.
            rows->seed = rows->seed * 1103515245u + 12345u;
            row += "<c><v>" + QByteArray::number(rows->seed >> 8) + "</v></c>";
        }
        return row + "</row>";
    };
    return part;
}
} // namespace

// The cap on what a part unpacks to follows what it packs to: a sheet larger than any fixed
// cap, deflated as sheets deflate, is read whole.
void TestXlsxReader::largePartAtAnOrdinaryRatioIsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.xlsx");
    // A throwaway generator is used only to read the target size. The generator written to the
    // archive is a separate one.
    const qint64 size = largeSheet().size;
    {
        int code = 0;
        zip* archive
            = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        QVERIFY(archive);
        GeneratedPart sheet = largeSheet();
        // Level 1 is the fastest deflate level, and it is enough here since only the ratio
        // matters.
        QVERIFY(sheet.addTo(archive, "xl/worksheets/sheet1.xml", 1) >= 0);
        QCOMPARE(zip_close(archive), 0);
    }
    const qint64 packed = QFileInfo(path).size();
    // Far from the thousand to one of a zip bomb.
    QVERIFY2(packed * 20 > size, qPrintable(QString::number(packed)));
    ZipArchive zipArchive;
    QString error;
    QVERIFY(zipArchive.openFile(path, &error));
    qint64 bytes = 0;
    // Reading straight through ZipArchive must deliver the whole part with no cap error. The byte
    // count must then equal the generated size exactly.
    QVERIFY2(zipArchive.read(
                 "xl/worksheets/sheet1.xml",
                 [&bytes](const char*, qsizetype size) {
                     bytes += size;
                     return true;
                 },
                 &error),
        qPrintable(error));
    QCOMPARE(bytes, size);
    // The size bound that ZipArchive reports for the part is its exact unpacked size.
    QCOMPARE(zipArchive.inflatedSizeBound("xl/worksheets/sheet1.xml"), size);
}

void TestXlsxReader::loadFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The non-ASCII text checks that the file path and the in-memory path decode the same way.
    file.write(XlsxFixture::sheet("<row><c t=\"inlineStr\"><is><t>Müller</t></is></c></row>"));
    file.close();
    auto book = Book::create(true);
    QVERIFY2(book->load(path), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheet(0)->readString(0, 0), QStringLiteral("Müller"));

    // The failure message for a file that does not exist must name that file.
    QVERIFY(!book->load(dir.filePath("missing.xlsx")));
    QVERIFY(book->errorMessage().contains("missing.xlsx"));
}

void TestXlsxReader::partEncodings_data()
{
    // The codec name is used both for QStringEncoder and, when declared is true, in the XML
    // declaration of every part.
    QTest::addColumn<QString>("encoding"); // the name declared and used
    QTest::addColumn<QByteArray>("mark"); // a byte-order mark put first
    QTest::addColumn<bool>("declared");
    QTest::addRow("utf-8-with-mark") << "UTF-8" << QByteArray("\xEF\xBB\xBF") << true;
    QTest::addRow("utf-16le-with-mark") << "UTF-16LE" << QByteArray("\xFF\xFE") << true;
    QTest::addRow("utf-16be-with-mark") << "UTF-16BE" << QByteArray("\xFE\xFF") << true;
    QTest::addRow("utf-16le-without-mark") << "UTF-16LE" << QByteArray() << true;
    QTest::addRow("utf-16be-without-mark") << "UTF-16BE" << QByteArray() << true;
    // With no encoding declared, only the byte order mark tells the reader that the part is
    // UTF-16.
    QTest::addRow("utf-16le-undeclared") << "UTF-16LE" << QByteArray("\xFF\xFE") << false;
    QTest::addRow("utf-32le-with-mark") << "UTF-32LE" << QByteArray("\xFF\xFE\0\0", 4) << true;
    QTest::addRow("iso-8859-1") << "ISO-8859-1" << QByteArray() << true;
    QTest::addRow("windows-1252") << "windows-1252" << QByteArray() << true;
}

void TestXlsxReader::partEncodings()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, mark);
    QFETCH(bool, declared);
    XlsxFixture::Parts parts;
    // The source holds UTF-8 bytes, including "€", which ISO-8859-1 cannot encode.
    parts.sheetData = { "<row r=\"1\"><c t=\"s\"><v>0</v></c>"
                        "<c t=\"inlineStr\"><is><t>Gr\xC3\xBC\xC3\x9F"
                        "e \xE2\x82\xAC</t></is></c></row>" };
    parts.sharedStrings = "<si><t>M\xC3\xBCller</t></si>";
    XlsxFixture::Entries entries = XlsxFixture::workbookEntries(parts);
    QStringEncoder encoder(encoding.toLatin1().constData());
    QVERIFY(encoder.isValid());
    // Every XML part of the package in the encoding, as some writers store them.
    for (auto& [name, bytes] : entries) {
        // Each part is decoded from UTF-8, given an encoding attribute when declared, then encoded
        // again and prefixed with the mark. Parts without that exact declaration only get
        // re-encoded.
        QString text = QString::fromUtf8(bytes);
        if (declared)
            text.replace(QLatin1String("<?xml version=\"1.0\"?>"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding));
        // The mark goes before the re-encoded text, so a part can carry a mark that its
        // declaration also names.
        bytes = mark + encoder.encode(text);
    }
    auto book = loaded(XlsxFixture::zip(entries));
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheet(0)->readString(0, 0), QStringLiteral("Müller"));
    // QStringEncoder writes '?' for the "€" that Latin-1 lacks, so that row expects "?".
    // windows-1252 can encode the euro sign and expects it back.
    QCOMPARE(book->sheet(0)->readString(0, 1),
        encoding == QLatin1String("ISO-8859-1") ? QStringLiteral("Grüße ?")
                                                : QStringLiteral("Grüße €"));
}

void TestXlsxReader::carriageReturns_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("expected");
    // The escape gives "\r" and the literal line feed follows it, which yields "\r\n".
    QTest::addRow("escape-before-line-feed") << QByteArray("a_x000D_\nb") << "a\r\nb";
    QTest::addRow("escape-before-cr-lf") << QByteArray("a_x000D_\r\nb") << "a\r\nb";
    // A literal CR LF pair in XML text arrives as a single line feed, following the XML rules for
    // line ends.
    QTest::addRow("bare-cr-lf") << QByteArray("a\r\nb") << "a\nb";
    // Character references are not subject to line-end handling, so both characters survive.
    QTest::addRow("references") << QByteArray("a&#13;&#10;b") << "a\r\nb";
}

void TestXlsxReader::carriageReturns()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, expected);
    // The same item is read through the shared string table (column 0) and as inline text (column
    // 1). Both must give the same result.
    auto book = loaded(XlsxFixture::sheet("<row><c t=\"s\"><v>0</v></c>"
                                          "<c t=\"inlineStr\"><is><t>"
            + item + "</t></is></c></row>",
        "<si><t>" + item + "</t></si>"));
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheet(0)->readString(0, 0), expected);
    QCOMPARE(book->sheet(0)->readString(0, 1), expected);
}

// Texts are kept one byte a character while they fit Latin-1 and as UTF-16 otherwise; both
// read back as written, next to short texts that share the store's units.
void TestXlsxReader::texts_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("expected");
    // Texts of odd and even length check that the text is read back whole in both cases, next to
    // the short texts stored beside it.
    QTest::addRow("ascii-odd") << QByteArray("abc") << "abc";
    QTest::addRow("ascii-even") << QByteArray("abcd") << "abcd";
    QTest::addRow("latin1") << QByteArray("Gr\xC3\xBC\xC3\x9F\xC3\xA9 \xC2\xA0\xC3\xBF\xC2\x80")
                            << QString::fromUtf8("Gr\u00FC\u00DF\u00E9 \u00A0\u00FF\u0080");
    QTest::addRow("beyond-latin1") << QByteArray("\xC5\x81\xC3\xB3"
                                                 "d\xC5\xBA \xE2\x82\xAC"
                                                 "5")
                                   << QString::fromUtf8("\u0141\u00F3d\u017A \u20AC5");
    QTest::addRow("latin1-then-beyond") << QByteArray("M\xC3\xBCller \xF0\x9F\x98\x80")
                                        << QString::fromUtf8("M\u00FCller \U0001F600");
    // Each malformed UTF-8 row expects exactly what QString::fromUtf8 makes of the same bytes, so
    // the reader must decode invalid input the same way.
    QTest::addRow("lead-byte-without-continuation")
        << QByteArray("a\xC3(b") << QString::fromUtf8("a\xC3(b");
    QTest::addRow("lead-byte-at-the-end") << QByteArray("ab\xC3") << QString::fromUtf8("ab\xC3");
    QTest::addRow("lone-continuation") << QByteArray("\x80x") << QString::fromUtf8("\x80x");
    QTest::addRow("overlong-ascii") << QByteArray("\xC1\x81") << QString::fromUtf8("\xC1\x81");
    // A byte order mark inside the text is dropped, so only "x" remains.
    QTest::addRow("byte-order-mark") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("x");
}

void TestXlsxReader::texts()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, expected);
    // Columns 0 and 2 hold the item, read from the shared string and inline. The short texts "a"
    // and "b" stand on either side of the inline one.
    auto book = loaded(XlsxFixture::sheet("<row><c t=\"s\"><v>0</v></c>"
                                          "<c t=\"inlineStr\"><is><t>a</t></is></c>"
                                          "<c t=\"inlineStr\"><is><t>"
            + item
            + "</t></is></c>"
              "<c t=\"inlineStr\"><is><t>b</t></is></c></row>",
        "<si><t>" + item + "</t></si>"));
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    const Sheet* sheet = book->sheet(0);
    QCOMPARE(sheet->readString(0, 0), expected);
    QCOMPARE(sheet->readString(0, 1), QStringLiteral("a"));
    QCOMPARE(sheet->readString(0, 2), expected);
    QCOMPARE(sheet->readString(0, 3), QStringLiteral("b"));
    // The same texts as views, the UTF-16 ones in place and the Latin-1 ones made in scratch.
    std::u16string scratch;
    for (int col = 0; col < 4; ++col) {
        // The last argument is the longest text a view may have. Every text here is shorter than
        // 1000, so each view must match readString.
        const QStringView view = sheet->stringView(0, col, scratch, 1000);
        QVERIFY(!view.isNull());
        QCOMPARE(view.toString(), sheet->readString(0, col));
    }
    // Column 4 has no cell, so its view is null.
    QVERIFY(sheet->stringView(0, 4, scratch, 1000).isNull());
    // A limit one below the text's length also gives a null view instead of a shortened text.
    QVERIFY(sheet->stringView(0, 2, scratch, expected.size() - 1).isNull());
}

// One cell of millions of characters: the progress hook is asked while its text is stored, not
// only between the chunks of its part, an answer to stop there leaves an empty book, and the
// text read whole or a piece at a time is the cell's.
void TestXlsxReader::hugeCell_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("letter");
    // Each kind is run with a letter that fits Latin-1 and with one that does not, so both ways of
    // storing text are tested.
    for (const char* kind : { "inline", "shared", "str" }) {
        QTest::addRow("%s-latin1", kind) << QString::fromLatin1(kind) << QStringLiteral("x");
        QTest::addRow("%s-other", kind) << QString::fromLatin1(kind) << QStringLiteral("ж");
    }
}

void TestXlsxReader::hugeCell()
{
    QFETCH(QString, kind);
    QFETCH(QString, letter);
    // kChars is the huge cell's length. kSplitChars is the length of each cell in the same text
    // spread over kChars / kSplitChars = 3000 cells.
    constexpr int kChars = 3'000'000;
    constexpr int kSplitChars = 1000;
    const QString text = letter.repeated(kChars);
    // The same text over many cells: a part of about the same size, but no long cell.
    auto workbookOf = [&](int cellChars) {
        // workbookOf(kChars) makes one cell with the whole text. Shared strings are only passed
        // for the shared kind, although the string list is built every time.
        const QByteArray piece = letter.repeated(cellChars).toUtf8();
        QByteArray data, sst;
        for (int c = 0; c < kChars / cellChars; ++c) {
            const QByteArray ref = "A" + QByteArray::number(c + 1);
            if (kind == u"inline")
                data += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + piece + "</t></is></c>";
            else if (kind == u"str")
                data += "<c r=\"" + ref + "\" t=\"str\"><v>" + piece + "</v></c>";
            else
                data += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
            sst += "<si><t>" + piece + "</t></si>";
        }
        return XlsxFixture::sheet(data, kind == u"shared" ? sst : QByteArray());
    };
    // Counts progress calls while loading bytes into book. The hook returns false on call number
    // stopAt, which stops the load. stopAt 0 never matches, because the count starts at 1.
    auto asksOf = [](const QByteArray& bytes, int stopAt, Book& book) {
        int asks = 0;
        // The lambda captures asks by reference, so it must not be called after asksOf returns.
        // Each later call to asksOf installs a new hook first.
        book.setProgress([&asks, stopAt](int, int) { return ++asks != stopAt; });
        book.loadData(bytes);
        return asks;
    };
    const QByteArray huge = workbookOf(kChars);
    auto book = Book::create(true);
    // The same book is loaded repeatedly here and in the loop below, which also checks that each
    // load replaces the last.
    const int splitAsks = asksOf(workbookOf(kSplitChars), 0, *book);
    const int hugeAsks = asksOf(huge, 0, *book);
    // The single long cell must get at least two more progress calls than the split text of about
    // the same size. Those extra calls happen while the long text is stored.
    QVERIFY2(hugeAsks >= splitAsks + 2,
        qPrintable(QStringLiteral("%1 asks, %2 split").arg(hugeAsks).arg(splitAsks)));
    QCOMPARE(book->sheetCount(), 1);
    const Sheet* sheet = book->sheet(0);
    QCOMPARE(sheet->readString(0, 0), text);
    int pieces = 0;
    // The step is called once per piece of text, and a 3,000,000-character text must be read in at
    // least two pieces.
    QCOMPARE(sheet->readString(0, 0, [&pieces] { ++pieces; }), text);
    QVERIFY(pieces >= 2);
    // The caller's step may end the reading by throwing: the text made so far goes with it.
    QVERIFY_THROWS_EXCEPTION(int, sheet->readString(0, 0, [] { throw 1; }));

    // The first ask, and the last ones: those while the long text is stored among them.
    for (int stopAt = 1; stopAt <= hugeAsks; stopAt = std::max(stopAt + 1, hugeAsks - 8)) {
        // The hook is not called again once it has asked to stop, so the count equals stopAt. The
        // book is then empty and reports the stop.
        QCOMPARE(asksOf(huge, stopAt, *book), stopAt);
        QVERIFY(book->wasStopped());
        QCOMPARE(book->sheetCount(), 0);
        QCOMPARE(book->errorMessage(), QStringLiteral("The reading was stopped."));
    }
}

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
