/*
 * Tests the .xls reader of xl::Book by building BIFF workbooks in memory with BiffWriter, wrapping
 * them in compound files, and loading the bytes through Book::loadData or Book::load. initTestCase
 * builds one book with a cell of each kind and loads a fixture written by another program, and
 * cells, formats and writtenByAnotherProgram read those two shared books. The other slots each
 * build, cut or patch their own bytes. Damaged input is checked two ways. Files the reader must
 * refuse leave an errorMessage that names the cause and no sheets. Files it reads on past are
 * checked through LeftOutRows, which gives the rows read and the cells or sheets left out.
 */
#include "BiffWriter.h"
#include "LeftOutRows.h"
#include "TestSupport.h"
#include "platform/xl/Book.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace xl;

namespace
{

// Returns empty bytes when the file cannot be opened, so a caller's load then fails on an empty
// file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The result of loadData is not checked here; each caller checks errorMessage itself, so a failing
// test prints the reader's own message.
std::shared_ptr<Book> loaded(const QByteArray& bytes)
{
    auto book = Book::create(false);
    book->loadData(bytes);
    return book;
}

// RK values: whole numbers shifted up two bits with bit 1 set; others the top 30 bits of
// the double; bit 0 divides by 100.
quint32 rkInteger(qint32 v)
{
    // Example: -42 is 0xFFFFFFD6, which becomes 0xFFFFFF58 after the shift and 0xFFFFFF5A with bit
    // 1 set; cells_data expects it read back as -42.0.
    return (quint32(v) << 2) | 2;
}
quint32 rkDouble(double v, bool hundredths)
{
    // memcpy copies the double's bits without a pointer cast. Only values whose low 32 bits are
    // zero survive the cut exactly, such as 1.5, whose top word is 0x3FF80000, or 0.25.
    quint64 bits;
    memcpy(&bits, &v, sizeof bits);
    return quint32(bits >> 32) | (hundredths ? 1 : 0);
}

void patch32(QByteArray& bytes, qsizetype at, quint32 value)
{
    // Overwrites four bytes in place with the little-endian value, so the array keeps its size and
    // later offsets stay valid.
    bytes.replace(at, 4, BiffWriter::u32(value));
}

// The file offset of a regular sector.
qsizetype sectorAt(quint32 index)
{
    // The 512-byte header takes the first slot, so sector 0 starts at 512 and sector 3 at 2048.
    // This holds only for files with 512-byte sectors.
    return (qsizetype(index) + 1) * 512;
}

quint32 header32(const QByteArray& file, qsizetype at)
{
    // Reads four bytes at the offset as a little-endian number; the offset must lie at least four
    // bytes inside the file.
    quint32 v;
    memcpy(&v, file.constData() + at, 4);
    return qFromLittleEndian(v);
}

// A workbook whose stream is larger than the mini stream cutoff.
BiffWriter bigWorkbook(int rows, int cols = 1)
{
    // Each cell holds its own row number, so container() can check that the last row holds rows -
    // 1. With cols above 1, every column of a row repeats that number.
    BiffWriter w;
    const int s = w.addSheet(QStringLiteral("Big"));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            w.number(s, r, c, r);
    return w;
}

} // namespace

// mBook and mXlwt are loaded once in initTestCase and shared, so the slots that read them depend
// on it having passed.
class TestXlsReader : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<Book> mBook; // cells of every kind, made here
    std::shared_ptr<Book> mXlwt; // a workbook written by another program

private slots:
    void initTestCase();
    void cells_data();
    void cells();
    void formats();
    void sheetsAndUsedRange();
    void writtenByAnotherProgram();
    void date1904();
    void biff5CodePage();
    void sharedStringsRunOnInContinueRecords();
    void sharedStringWidthChangesAtTheBreak();
    void container_data();
    void container();
    void sheetPositionsWrongButInOrder();
    void damagedRecordsArePassedOver();
    void readOnPastBadEntries_data();
    void readOnPastBadEntries();
    void brokenSheetRecords_data();
    void brokenSheetRecords();
    void damaged_data();
    void damaged();
    void loadFromFile();
    void progressAskedBeforeEachSheet();
};

void TestXlsReader::initTestCase()
{
    BiffWriter w;
    // Custom number formats take ids from 164 up. The 14 below is a built-in format that formats()
    // expects to read as m/d/yyyy and as a date.
    w.addFormat(164, QStringLiteral("0.00"));
    const int twoDecimals = w.addCellFormat(164);
    const int date = w.addCellFormat(14);
    const int s = w.addSheet(QStringLiteral("Cells"));
    const int hello = w.addSharedString(QStringLiteral("Hello"));
    const int wide = w.addSharedString(QStringLiteral("Düsseldorf – Ørsted 東京"));
    // Row 0 holds text written four ways: two shared strings, one of which needs two-byte
    // characters, and two LABEL cells, one whose characters fit in one byte and one whose
    // characters need two.
    w.labelSst(s, 0, 0, hello);
    w.labelSst(s, 0, 1, wide);
    w.label(s, 0, 2, QStringLiteral("Müller"));
    w.label(s, 0, 3, QStringLiteral("Ωmega"));
    // Row 1 holds a plain NUMBER and three RK forms. Row 2 holds a MULRK run of three values under
    // the two-decimal format, which formats() reads back as format 164.
    w.number(s, 1, 0, 12.75);
    w.rk(s, 1, 1, rkInteger(-42));
    w.rk(s, 1, 2, rkDouble(1.5, false));
    // 1234 << 2 | 2 is 4938, and bit 0 makes it 4939, which reads as 1234 / 100 = 12.34.
    w.rk(s, 1, 3, rkInteger(1234) | 1); // 12.34
    w.mulRk(s, 2, 0, { rkInteger(1), rkInteger(2), rkDouble(0.25, false) }, twoDecimals);
    // Row 3 holds formulas with stored results. cells_data expects the three formulaSpecial cells
    // as TRUE, #DIV/0! and an empty text.
    w.formulaNumber(s, 3, 0, 468, twoDecimals);
    w.formulaText(s, 3, 1, QStringLiteral("Anna Berg"));
    w.formulaSpecial(s, 3, 2, 1, 1);
    w.formulaSpecial(s, 3, 3, 2, 7);
    w.formulaSpecial(s, 3, 4, 3, 0);
    // Row 4 holds true, false and an error whose code 42 cells() expects as ErrorNA, then a BLANK
    // that carries the date format and so counts as a cell.
    w.boolErr(s, 4, 0, 1, false);
    w.boolErr(s, 4, 1, 0, false);
    w.boolErr(s, 4, 2, 42, true);
    w.blank(s, 4, 3, date);
    // cells_data checks column 2 of this run as a blank cell.
    w.mulBlank(s, 5, 0, 3);
    // formats() expects this serial under the date format to unpack as 2024-01-01 18:00 UTC.
    w.number(s, 6, 0, 45292.75, date);
    // A formula's STRING record may follow a shared formula record.
    w.formulaSpecial(s, 7, 0, 0, 0);
    // The formula above waits for its STRING record. The eight-byte record in between must not end
    // that wait, so the text after it still belongs to row 7, column 0.
    w.addRecord(s, 0x04BC, QByteArray(8, '\0'));
    w.addRecord(s, 0x0207, BiffWriter::unicodeString(QStringLiteral("after SHRFMLA")));
    // One whose STRING never comes reads as an empty text.
    w.formulaSpecial(s, 7, 1, 0, 0);
    // The record after the second formula is a NUMBER, not a STRING. That formula keeps an empty
    // text, and this number must still be read as its own cell.
    w.number(s, 7, 2, 5);
    // Formulas under the record id of Excel 4.0: row, column, format, result, flags, size.
    const QByteArray cell8 = BiffWriter::u16(8) + BiffWriter::u16(0) + BiffWriter::u16(0);
    // Result 42.5, then the flags and a zero formula size, so the record carries no formula
    // tokens.
    w.addRecord(s, 0x0406, cell8 + BiffWriter::f64(42.5) + BiffWriter::u16(0) + BiffWriter::u16(0));
    // These eight result bytes are not a number. cells_data expects column 1 to read as a text
    // formula whose text comes from the STRING record after it.
    const QByteArray textResult = QByteArray(1, '\0') + QByteArray(5, '\0') + "\xFF\xFF";
    w.addRecord(s, 0x0406,
        BiffWriter::u16(8) + BiffWriter::u16(1) + BiffWriter::u16(0) + textResult
            + BiffWriter::u16(0) + BiffWriter::u16(0));
    w.addRecord(s, 0x0207, BiffWriter::unicodeString(QStringLiteral("old formula")));
    mBook = loaded(w.file());
    // An empty errorMessage shows that the unusual records above did not make the load fail.
    QVERIFY2(mBook->errorMessage().isEmpty(), qPrintable(mBook->errorMessage()));

    mXlwt = Book::create(false);
    QVERIFY2(
        mXlwt->load(TestSupport::dataPath("xl/two-sheets.xls")), qPrintable(mXlwt->errorMessage()));
}

void TestXlsReader::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // Rows give cellType as a plain int: no-cell uses 0, numbers 1, texts 2, booleans 3, blanks 4
    // and errors 5.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("formula");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    // text and number hold what readString and readNumber return. A plain number reads as an empty
    // string, and a text reads as 0.
    QTest::addRow("shared-string") << 0 << 0 << 2 << false << "Hello" << 0.0;
    QTest::addRow("shared-string-wide")
        << 0 << 1 << 2 << false << "Düsseldorf – Ørsted 東京" << 0.0;
    QTest::addRow("label-one-byte") << 0 << 2 << 2 << false << "Müller" << 0.0;
    QTest::addRow("label-two-byte") << 0 << 3 << 2 << false << "Ωmega" << 0.0;
    QTest::addRow("number") << 1 << 0 << 1 << false << "" << 12.75;
    QTest::addRow("rk-negative-integer") << 1 << 1 << 1 << false << "" << -42.0;
    QTest::addRow("rk-double") << 1 << 2 << 1 << false << "" << 1.5;
    QTest::addRow("rk-hundredths") << 1 << 3 << 1 << false << "" << 12.34;
    QTest::addRow("mulrk-first") << 2 << 0 << 1 << false << "" << 1.0;
    QTest::addRow("mulrk-second") << 2 << 1 << 1 << false << "" << 2.0;
    QTest::addRow("mulrk-third") << 2 << 2 << 1 << false << "" << 0.25;
    // For formulas, readString also gives the result as text: 468 as "468", and the boolean as
    // "TRUE" with number 1.
    QTest::addRow("formula-number") << 3 << 0 << 1 << true << "468" << 468.0;
    QTest::addRow("formula-text") << 3 << 1 << 2 << true << "Anna Berg" << 0.0;
    QTest::addRow("formula-boolean") << 3 << 2 << 3 << true << "TRUE" << 1.0;
    QTest::addRow("formula-error") << 3 << 3 << 5 << true << "#DIV/0!" << 0.0;
    QTest::addRow("formula-empty-text") << 3 << 4 << 2 << true << "" << 0.0;
    QTest::addRow("boolean-true") << 4 << 0 << 3 << false << "" << 1.0;
    QTest::addRow("boolean-false") << 4 << 1 << 3 << false << "" << 0.0;
    QTest::addRow("error") << 4 << 2 << 5 << false << "" << 0.0;
    QTest::addRow("blank-with-format") << 4 << 3 << 4 << false << "" << 0.0;
    QTest::addRow("mulblank") << 5 << 2 << 4 << false << "" << 0.0;
    QTest::addRow("formula-text-after-shared-formula")
        << 7 << 0 << 2 << true << "after SHRFMLA" << 0.0;
    QTest::addRow("formula-text-missing") << 7 << 1 << 2 << true << "" << 0.0;
    QTest::addRow("cell-after-missing-text") << 7 << 2 << 1 << false << "" << 5.0;
    QTest::addRow("excel-4-formula-number") << 8 << 0 << 1 << true << "42.5" << 42.5;
    QTest::addRow("excel-4-formula-text") << 8 << 1 << 2 << true << "old formula" << 0.0;
    // (9,9) lies outside every written cell, so this row checks the defaults: type 0, no formula,
    // empty text and zero.
    QTest::addRow("no-cell") << 9 << 9 << 0 << false << "" << 0.0;
}

void TestXlsReader::cells()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, type);
    QFETCH(bool, formula);
    QFETCH(QString, text);
    QFETCH(double, number);
    // All rows read the one sheet initTestCase built.
    const Sheet* sheet = mBook->sheet(0);
    QCOMPARE(sheet->cellType(row, col), type);
    QCOMPARE(sheet->isFormula(row, col), formula);
    QCOMPARE(sheet->readString(row, col), text);
    QCOMPARE(sheet->readNumber(row, col), number);
    // The error in row 3 is the formula's #DIV/0!; the one in row 4 is the BOOLERR cell written
    // with code 42.
    if (type == CellError)
        QCOMPARE(sheet->readError(row, col), row == 3 ? int(ErrorDiv0) : int(ErrorNA));
}

void TestXlsReader::formats()
{
    const Sheet* sheet = mBook->sheet(0);
    QCOMPARE(sheet->cellFormat(2, 0)->numFormat(), 164);
    QCOMPARE(mBook->customNumFormat(164), QStringLiteral("0.00"));
    QVERIFY(!sheet->isDate(2, 0));
    QCOMPARE(sheet->cellFormat(6, 0)->numFormat(), 14);
    QVERIFY(sheet->isDate(6, 0));
    // A cell written without a format reads as format 0.
    QCOMPARE(sheet->cellFormat(0, 0)->numFormat(), 0);
    QCOMPARE(mBook->numFormatCode(14), QStringLiteral("m/d/yyyy"));
    QCOMPARE(mBook->numFormatCode(164), QStringLiteral("0.00"));
    const auto d = mBook->unpackDate(sheet->readNumber(6, 0));
    // The unpacked date is checked before it is dereferenced, so a failed conversion fails the
    // test instead of crashing.
    QVERIFY(d);
    QCOMPARE(*d, QDateTime(QDate(2024, 1, 1), QTime(18, 0), Qt::UTC));
}

void TestXlsReader::sheetsAndUsedRange()
{
    BiffWriter w;
    const int a = w.addSheet(QStringLiteral("Kontakte"));
    // true makes "Diagramm" the chart sheet that the check below expects to have no cells.
    w.addSheet(QStringLiteral("Diagramm"), true);
    const int c = w.addSheet(QStringLiteral("Leer"));
    Q_UNUSED(c);
    w.number(a, 2, 2, 1);
    w.number(a, 65535, 3, 2); // the last row BIFF8 has
    w.number(a, 10, 255, 3); // and its last column
    auto book = loaded(w.file());
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    QStringList names;
    for (Sheet* s : book->sheets())
        names << s->name();
    // A chart sheet keeps its place among the sheets, without cells.
    QCOMPARE(names, (QStringList { "Kontakte", "Diagramm", "Leer" }));
    const Sheet* first = book->sheet(0);
    // firstRow and firstCol are the first used row and column, while lastRow and lastCol are one
    // past the last. Cells in rows 2 to 65535 and columns 2 to 255 give 2, 65536, 2, 256.
    QCOMPARE(
        (QList<int> { first->firstRow(), first->lastRow(), first->firstCol(), first->lastCol() }),
        (QList<int> { 2, 65536, 2, 256 }));
    QCOMPARE(first->readNumber(65535, 3), 2.0);
    // Sheets without cells, whether the chart sheet or the empty worksheet, report a used range of
    // all zeros.
    for (int i : { 1, 2 }) {
        const Sheet* s = book->sheet(i);
        QCOMPARE((QList<int> { s->firstRow(), s->lastRow(), s->firstCol(), s->lastCol() }),
            (QList<int> { 0, 0, 0, 0 }));
    }
}

void TestXlsReader::writtenByAnotherProgram()
{
    // Written by python3-xlwt (see make-xls-fixtures.py): its own record order and sizes.
    QStringList names;
    for (Sheet* s : mXlwt->sheets())
        names << s->name();
    QCOMPARE(names, (QStringList { "Kontakte", "Zweite", "Leer" }));
    const Sheet* sheet = mXlwt->sheet(0);
    // 2, 7, 2, 4 means cells in rows 2 to 6 and columns 2 to 3, since the last two values are one
    // past the end.
    QCOMPARE(
        (QList<int> { sheet->firstRow(), sheet->lastRow(), sheet->firstCol(), sheet->lastCol() }),
        (QList<int> { 2, 7, 2, 4 }));
    QCOMPARE(sheet->readString(2, 2), QStringLiteral("Name"));
    QCOMPARE(sheet->readString(3, 2), QStringLiteral("Müller"));
    QCOMPARE(sheet->readString(3, 3), QStringLiteral("Düsseldorf – Ørsted 東京"));
    QCOMPARE(sheet->readNumber(4, 2), 42.0);
    QCOMPARE(sheet->readNumber(4, 3), 12.75);
    QVERIFY(!sheet->isDate(4, 3));
    QVERIFY(sheet->isDate(5, 2));
    QCOMPARE(mXlwt->unpackDate(sheet->readNumber(5, 2))->date(), QDate(2024, 1, 1));
    QCOMPARE(mXlwt->unpackDate(sheet->readNumber(5, 3))->time(), QTime(18, 0));
    QVERIFY(sheet->isDate(6, 3));
    // A time alone is a fraction of a day: 0.75 is 18:00, and its format makes it count as a date.
    QCOMPARE(sheet->readNumber(6, 3), 0.75);
    // xlwt leaves a formula's result for Excel to compute: there is none to show.
    QVERIFY(sheet->isFormula(6, 2));
    QCOMPARE(sheet->readString(6, 2), QString());
    QCOMPARE(mXlwt->sheet(1)->readString(0, 0), QStringLiteral("zweite Seite"));
    QVERIFY(!mXlwt->isDate1904());
}

void TestXlsReader::date1904()
{
    auto book = Book::create(false);
    QVERIFY2(
        book->load(TestSupport::dataPath("xl/date1904.xls")), qPrintable(book->errorMessage()));
    // The fixture is in the 1904 date system, so the same serial must still unpack to 2024-01-01.
    QVERIFY(book->isDate1904());
    QCOMPARE(book->unpackDate(book->sheet(0)->readNumber(0, 0))->date(), QDate(2024, 1, 1));

    BiffWriter w;
    w.setDate1904(true);
    w.number(w.addSheet(QStringLiteral("S")), 0, 0, 0);
    auto made = loaded(w.file());
    QVERIFY(made->isDate1904());
    // In the 1904 system, serial 0 is 1904-01-01, so this shows the flag written by setDate1904
    // took effect.
    QCOMPARE(made->unpackDate(0)->date(), QDate(1904, 1, 1));
}

void TestXlsReader::biff5CodePage()
{
    // Excel 5.0/95: a "Book" stream, 8-bit text in the workbook's code page, no shared strings.
    BiffWriter w(false);
    // 1251 is the Windows Cyrillic code page. The sheet name, the label, the formula's text and
    // the format string must all come back through it.
    w.setCodePage(1251);
    w.addFormat(164, QStringLiteral("0.0 \"руб\""));
    const int rubles = w.addCellFormat(164);
    const int s = w.addSheet(QStringLiteral("Контакты"));
    w.label(s, 0, 0, QStringLiteral("Иванов"));
    w.number(s, 0, 1, 12.5, rubles);
    w.formulaText(s, 0, 2, QStringLiteral("Пётр"));
    auto book = loaded(w.file());
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheet(0)->name(), QStringLiteral("Контакты"));
    QCOMPARE(book->sheet(0)->readString(0, 0), QStringLiteral("Иванов"));
    QCOMPARE(book->sheet(0)->readString(0, 2), QStringLiteral("Пётр"));
    QCOMPARE(book->customNumFormat(164), QStringLiteral("0.0 \"руб\""));
    QCOMPARE(book->sheet(0)->cellFormat(0, 1)->numFormat(), 164);
}

void TestXlsReader::sharedStringsRunOnInContinueRecords()
{
    BiffWriter w;
    // A 50-byte record limit splits the shared string table over many CONTINUE records, so strings
    // break at record edges.
    w.setRecordLimit(50);
    const int s = w.addSheet(QStringLiteral("S"));
    QStringList texts;
    // Every third string needs two-byte characters, so breaks fall in both widths.
    for (int i = 0; i < 40; ++i)
        texts << (i % 3 == 0 ? QStringLiteral("wide %1 東京 Ωmega and more text").arg(i)
                             : QStringLiteral("narrow string number %1 with Müller").arg(i));
    texts << QString(300, QLatin1Char('x')); // one string over several records
    for (qsizetype i = 0; i < texts.size(); ++i)
        w.labelSst(s, int(i), 0, w.addSharedString(texts.at(i)));
    auto book = loaded(w.file());
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(book->sheet(0)->readString(int(i), 0), texts.at(i));
}

void TestXlsReader::sharedStringWidthChangesAtTheBreak()
{
    // Excel may store the characters after a break one byte each although they began in two:
    // the flags byte at the start of the CONTINUE record says which.
    BiffWriter w;
    const int s = w.addSheet(QStringLiteral("S"));
    // Two strings in total, two unique. The first claims six characters at two bytes each (flag
    // 1), but this record holds only two of them.
    QByteArray first = BiffWriter::u32(2) + BiffWriter::u32(2);
    first += BiffWriter::u16(6) + char(1); // six characters, two bytes each
    first += QByteArray("\x71\x67\xAC\x4E", 4); // 東京
    // The CONTINUE record opens with a flags byte of 0, so the remaining four characters are one
    // byte each; the second string "ok" follows in the same record.
    QByteArray next = QByteArray(1, '\0') + "abcd"; // then one byte each
    next += BiffWriter::u16(2) + char(0) + "ok";
    w.addGlobalRecord(0x00FC, first);
    w.addGlobalRecord(0x003C, next);
    // The cells name strings 0 and 1 directly, because the table was written by hand, not through
    // addSharedString.
    w.labelSst(s, 0, 0, 0);
    w.labelSst(s, 1, 0, 1);
    auto book = loaded(w.file());
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheet(0)->readString(0, 0), QStringLiteral("東京abcd"));
    QCOMPARE(book->sheet(0)->readString(1, 0), QStringLiteral("ok"));
}

void TestXlsReader::container_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");

    BiffWriter small;
    small.number(small.addSheet(QStringLiteral("S")), 0, 0, 0);
    // 4096 bytes is the compound file cutoff below which a stream lives in the mini stream. The
    // check keeps this row on that path.
    QVERIFY(small.stream().size() < 4096);
    QTest::addRow("stream-in-the-mini-stream") << small.file() << 1;
    // The same 1000-row stream in 4096-byte and in regular sectors, so the reader must follow
    // either sector size.
    QTest::addRow("4096-byte-sectors") << bigWorkbook(1000).file(12) << 1000;
    QTest::addRow("regular-sectors") << bigWorkbook(1000).file() << 1000;
    // More than 109 allocation table sectors: the list of them goes on in extension sectors.
    const BiffWriter huge = bigWorkbook(45'000, 10);
    // The header lists at most 109 table sectors, and each 512-byte table sector maps 128 sectors
    // of 512 bytes. A stream over 109 * 128 * 512 = 7,143,424 bytes needs more table sectors than
    // the header can list.
    QVERIFY(huge.stream().size() > 109 * 128 * 512);
    QTest::addRow("table-list-in-extension-sectors") << huge.file() << 45'000;
    // Excel 97 wrote both streams; the BIFF8 one is read.
    BiffWriter old(false);
    old.label(old.addSheet(QStringLiteral("Old")), 0, 0, QStringLiteral("old"));
    const BiffWriter current = bigWorkbook(3);
    // The two streams differ: one label "old" against three rows of numbers. container() expects 3
    // rows, so it shows "Workbook" was the stream read.
    QTest::addRow("book-and-workbook")
        << compoundFile({ { "Book", old.stream() }, { "Workbook", current.stream() } }) << 3;
}

void TestXlsReader::container()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    auto book = loaded(bytes);
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    // Every row's file holds one sheet, and the count, the last row and its value together show
    // the whole stream was reached.
    QCOMPARE(book->sheetCount(), 1);
    const Sheet* sheet = book->sheet(0);
    QCOMPARE(sheet->lastRow(), rows);
    QCOMPARE(sheet->readNumber(rows - 1, 0), double(rows - 1));
}

void TestXlsReader::sheetPositionsWrongButInOrder()
{
    BiffWriter w;
    const int a = w.addSheet(QStringLiteral("A"));
    const int b = w.addSheet(QStringLiteral("B"));
    w.label(a, 0, 0, QStringLiteral("in A"));
    w.label(b, 0, 0, QStringLiteral("in B"));
    QByteArray stream = w.stream();
    // Point both BOUNDSHEET records nowhere.
    for (qsizetype at = stream.indexOf(QByteArray("\x85\x00", 2)); at >= 0;
         at = stream.indexOf(QByteArray("\x85\x00", 2), at + 1))
        patch32(stream, at + 4, 0x7FFFFFF0);
    // With no usable positions, each sheet must still get its own cell by the order of its records
    // in the stream.
    auto book = loaded(compoundFile({ { "Workbook", stream } }));
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheet(0)->readString(0, 0), QStringLiteral("in A"));
    QCOMPARE(book->sheet(1)->readString(0, 0), QStringLiteral("in B"));
}

void TestXlsReader::damagedRecordsArePassedOver()
{
    BiffWriter w;
    const int s = w.addSheet(QStringLiteral("S"));
    w.addSharedString(QStringLiteral("only"));
    // Index 5 is past the one-string table; neither it nor any damaged record below may produce a
    // cell.
    w.labelSst(s, 0, 0, 5); // no such string
    w.addRecord(s, 0x0203, QByteArray(4, '\0')); // a NUMBER too short
    // Row, first column and one more field: too short for any value.
    w.addRecord(s, 0x00BD, BiffWriter::u16(1) + BiffWriter::u16(0) + BiffWriter::u16(0)); // MULRK
    // A STRING with no formula before it must be passed over.
    w.addRecord(s, 0x0207, BiffWriter::unicodeString(QStringLiteral("no formula before")));
    // A LABEL that claims more characters than it holds.
    w.addRecord(s, 0x0204, QByteArray(6, '\0') + BiffWriter::u16(500) + char(0) + "short");
    w.number(s, 2, 0, 7);
    auto book = loaded(w.file());
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    const Sheet* sheet = book->sheet(0);
    // The missing shared string and the damaged LABEL both aimed at (0,0), which stays empty.
    QCOMPARE(sheet->cellType(0, 0), int(CellEmpty));
    QCOMPARE(sheet->readNumber(2, 0), 7.0);
    // firstRow 2 shows that no damaged record, the MULRK for row 1 among them, added to the used
    // range.
    QCOMPARE(sheet->firstRow(), 2);
}

// A damaged entry costs the cells or the sheet it holds; the rest is read, and the book says
// what it left out ("sheet:cells", 0 cells for the whole sheet).
void TestXlsReader::readOnPastBadEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows"); // the first row of each sheet read, A1|B1|C1
    QTest::addColumn<QStringList>("leftOut");

    // A table of three strings whose second is damaged as given; cells name all three.
    auto table = [](const QByteArray& second) {
        BiffWriter w;
        const int s = w.addSheet(QStringLiteral("S"));
        // Three strings in total and three unique. Each string is a character count, a flags byte
        // and the characters.
        QByteArray sst = BiffWriter::u32(3) + BiffWriter::u32(3);
        sst += BiffWriter::u16(4) + char(0) + "zero";
        sst += second;
        sst += BiffWriter::u16(3) + char(0) + "two";
        w.addGlobalRecord(0x00FC, sst);
        for (int i = 0; i < 3; ++i)
            w.labelSst(s, 0, i, i);
        return w.file();
    };
    // 65535 characters with only three present makes the reader lose its place. The second string
    // and the third, whose start is lost, are left out: two cells.
    QTest::addRow("string-claims-65535-characters")
        << table(BiffWriter::u16(65535) + char(0) + "one") << QStringList { "zero||" }
        << QStringList { "S:2" };
    // Flag 8 adds a run count. The characters "one" are still read, but the runs said to follow
    // overrun the record, so only the third string is left out.
    QTest::addRow("string-claims-huge-rich-text")
        << table(BiffWriter::u16(3) + char(8) + BiffWriter::u16(65535) + "one")
        << QStringList { "zero|one|" } << QStringList { "S:1" };
    // Flag 4 adds a four-byte size of extended data, here far beyond the record; again only the
    // third string is lost.
    QTest::addRow("string-claims-huge-extended-data")
        << table(BiffWriter::u16(3) + char(4) + BiffWriter::u32(0x7FFFFFF0) + "one")
        << QStringList { "zero|one|" } << QStringList { "S:1" };

    // Only the cell naming string 5 is left out, and the cell after it still reads string 0.
    BiffWriter past;
    const int s = past.addSheet(QStringLiteral("S"));
    past.addSharedString(QStringLiteral("zero"));
    past.labelSst(s, 0, 0, 0);
    past.labelSst(s, 0, 1, 5);
    past.labelSst(s, 0, 2, 0);
    QTest::addRow("string-index-past-the-table")
        << past.file() << QStringList { "zero||zero" } << QStringList { "S:1" };

    BiffWriter shortRecords;
    const int t = shortRecords.addSheet(QStringLiteral("T"));
    shortRecords.label(t, 0, 0, QStringLiteral("a"));
    // The two damaged records between A1 and C1 each cost one cell, giving T:2, while the labels
    // around them are read.
    shortRecords.addRecord(t, 0x0203, QByteArray(4, '\0')); // a NUMBER too short
    // A LABEL that claims more characters than it holds.
    shortRecords.addRecord(
        t, 0x0204, QByteArray(6, '\0') + BiffWriter::u16(500) + char(0) + "short");
    shortRecords.label(t, 0, 2, QStringLiteral("c"));
    QTest::addRow("cell-records-damaged")
        << shortRecords.file() << QStringList { "a||c" } << QStringList { "T:2" };

    BiffWriter two;
    const int first = two.addSheet(QStringLiteral("First"));
    const int second = two.addSheet(QStringLiteral("Second"));
    two.label(first, 0, 0, QStringLiteral("kept"));
    two.label(second, 0, 0, QStringLiteral("lost"));
    QByteArray stream = two.stream();
    // The second sheet's records are not there.
    // The BOF record of a worksheet: type, size 16, version, kind.
    stream.truncate(stream.lastIndexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x10\x00", 8)));
    QTest::addRow("sheet-missing-from-the-stream")
        << compoundFile({ { "Workbook", stream } }) << QStringList { "kept||" }
        << QStringList { "Second:0" };
}

// A sheet whose records break off keeps the rows before the break, or is left out when no row
// before it is whole; the sheets before it are read.
void TestXlsReader::brokenSheetRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows"); // "sheet: A|B|C" for every row of every sheet
    QTest::addColumn<QStringList>("leftOut");

    BiffWriter cut;
    const int kept = cut.addSheet(QStringLiteral("Kept"));
    const int broken = cut.addSheet(QStringLiteral("Broken"));
    cut.label(kept, 0, 0, QStringLiteral("k"));
    for (int row = 0; row < 4; ++row) {
        cut.label(broken, row, 0, QStringLiteral("y%1").arg(row + 1));
        cut.number(broken, row, 1, row + 1);
    }
    // Kept holds one label; Broken holds four rows, each a label and a number.
    const QByteArray whole = cut.stream();
    const auto cutAt = [&](qsizetype at) {
        return compoundFile({ { "Workbook", whole.left(at) } });
    };
    // A LABEL record's text begins 13 bytes after the record: header, cell, length, flags.
    const qsizetype third = whole.indexOf("y3") - 13;
    // Cutting 12 bytes into row 3's LABEL leaves its header whole. A cell of row 3 began, so row 2
    // is known to be finished, and only rows from 3 on are left out.
    QTest::addRow("records-break-off-in-a-row")
        << cutAt(third + 12) << QStringList { "Kept: k||", "Broken: y1|1|", "Broken: y2|2|" }
        << QStringList { "Broken:from row 3" };
    // Cutting inside that record's four-byte header gives no sign of what came next. Row 2 may be
    // short of cells and is left out too.
    QTest::addRow("header-of-a-record-cut")
        << cutAt(third + 2) << QStringList { "Kept: k||", "Broken: y1|1|" }
        << QStringList { "Broken:from row 2" };
    // Without its EOF the last row read may be short of cells.
    QTest::addRow("records-end-without-eof")
        << cutAt(third) << QStringList { "Kept: k||", "Broken: y1|1|" }
        << QStringList { "Broken:from row 2" };
    // A break inside row 1's LABEL leaves no whole row, so the sheet is left out entirely (0
    // cells) while Kept is read.
    QTest::addRow("records-break-off-in-the-first-row")
        << cutAt(whole.indexOf("y1") + 1) << QStringList { "Kept: k||" }
        << QStringList { "Broken:0" };

    // The same sheet as Excel writes it: its cells, a DBCELL closing their block, then the
    // window settings. A break after the cells costs no row; one right after the DBCELL keeps
    // every row of the block, while rows of a next block may be gone.
    cut.addRecord(broken, 0x00D7, BiffWriter::u32(0) + BiffWriter::u16(0));
    // The window settings record is 18 bytes, which matches the size the search below looks for.
    cut.addRecord(broken, 0x023E, QByteArray(18, '\0'));
    const QByteArray excel = cut.stream();
    const auto excelCutAt = [&](qsizetype at) {
        return compoundFile({ { "Workbook", excel.left(at) } });
    };
    const QStringList everyRow { "Kept: k||", "Broken: y1|1|", "Broken: y2|2|", "Broken: y3|3|",
        "Broken: y4|4|" };
    // Finds WINDOW2 by its type 0x023E and size 18 in little-endian order.
    const qsizetype window2 = excel.indexOf(QByteArray("\x3E\x02\x12\x00", 4));
    // Ten bytes into WINDOW2, its header was read. That is a record that comes only after the
    // cells, so every row counts as whole and nothing is left out.
    QTest::addRow("records-break-off-inside-window2")
        << excelCutAt(window2 + 10) << everyRow << QStringList {};
    // The last four bytes are the EOF of Broken, the last sheet. Without them, every row still
    // stands.
    QTest::addRow("only-the-eof-missing")
        << excelCutAt(excel.size() - 4) << everyRow << QStringList {};
    // Ending right after the DBCELL keeps its block's four rows but cannot rule out a further
    // block, so rows from 5 on are reported left out.
    QTest::addRow("records-end-after-a-dbcell")
        << excelCutAt(window2) << everyRow << QStringList { "Broken:from row 5" };
    // A break among the cells still leaves the last row in doubt.
    QTest::addRow("records-end-among-the-cells-before-window2")
        << excelCutAt(excel.indexOf("y4") - 13) << QStringList { "Kept: k||", "Broken: y1|1|",
               "Broken: y2|2|" }
        << QStringList { "Broken:from row 3" };

    // A sheet written without DBCELLs: its cells, then a drawing, the window settings, the
    // selection and the sheet's protection, and no EOF. Once a record that comes only after
    // the cells was read, the rows are whole, whatever was read or lost after it.
    // A LABEL in `after` is a cell of the row after the others.
    const auto tail = [](int rows, const QList<quint16>& after, qsizetype lost) {
        BiffWriter w;
        const int s = w.addSheet(QStringLiteral("Tail"));
        for (int row = 0; row < rows; ++row) {
            w.label(s, row, 0, QStringLiteral("t%1").arg(row + 1));
            w.number(s, row, 1, row + 1);
        }
        for (const quint16 type : after) {
            if (type == 0x0204)
                w.label(s, rows, 0, QStringLiteral("z"));
            else
                w.addRecord(s, type,
                    type == 0x023E       ? QByteArray(18, '\0')
                        : type == 0x001D ? QByteArray(15, '\0')
                        : type == 0x00EC ? QByteArray(24, '\x0F')
                                         : BiffWriter::u16(1));
        }
        const QByteArray stream = w.stream();
        return compoundFile({ { "Workbook", stream.left(stream.size() - 4 - lost) } });
    };
    const QList<quint16> drawingWindowSelectionProtect { 0x00EC, 0x023E, 0x001D, 0x0012 };
    const QStringList tailRows { "Tail: t1|1|", "Tail: t2|2|", "Tail: t3|3|" };
    // Drawing, window, selection and protection are all present and only the EOF is gone: three
    // rows, none left out.
    QTest::addRow("eof-missing-after-window-selection-and-protection")
        << tail(3, drawingWindowSelectionProtect, 0) << tailRows << QStringList {};
    // The protection record loses its last byte, but the window was read before it, so the rows
    // stand.
    QTest::addRow("protection-record-cut-after-the-window")
        << tail(3, drawingWindowSelectionProtect, 1) << tailRows << QStringList {};
    // Even a single row counts as whole once the window settings after it were read.
    QTest::addRow("one-row-eof-missing-after-the-window") << tail(1, { 0x023E, 0x001D, 0x0012 },
        0) << QStringList { "Tail: t1|1|" } << QStringList {};
    // A cell after them is read as one: its row may lack cells after it.
    QTest::addRow("a-cell-after-the-window-then-the-break")
        << tail(3, { 0x023E, 0x0204 }, 0) << tailRows << QStringList { "Tail:from row 4" };
}

void TestXlsReader::brokenSheetRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, leftOut);
    auto book = loaded(bytes);
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    // rowsOf gives every row of every sheet. A partial read is not a failure, so errorMessage
    // stays empty while leftOut names what was dropped.
    QCOMPARE(LeftOutRows::rowsOf(*book), rows);
    QCOMPARE(LeftOutRows::leftOut(*book), leftOut);
}

void TestXlsReader::readOnPastBadEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, leftOut);
    auto book = loaded(bytes);
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    // Unlike brokenSheetRecords, only the first row of each sheet is compared.
    QCOMPARE(LeftOutRows::firstRows(*book), rows);
    QCOMPARE(LeftOutRows::leftOut(*book), leftOut);
}

void TestXlsReader::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("messagePart");

    QByteArray random(4096, '\0');
    // The fixed seed 42 makes the random bytes the same on every run.
    QRandomGenerator rng(42);
    for (char& c : random)
        c = char(rng.bounded(256));
    QTest::addRow("random-bytes") << random << "no compound file header";
    QTest::addRow("empty-file") << QByteArray() << "the file is empty";
    // "PK\x03\x04" starts every zip entry, so a zip package named .xls is refused by name.
    QTest::addRow("zip-named-xls") << QByteArray("PK\x03\x04 and more") << "zip package";
    QTest::addRow("html-named-xls")
        << QByteArray("  <html><table><tr><td>1</td></tr></table>") << "HTML";
    QTest::addRow("excel-4") << QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10)
                             << "Excel 2.x-4.0";

    const QByteArray good = bigWorkbook(1000).file();
    // Half of a 1000-row file: its chains point to sectors beyond the cut.
    QTest::addRow("truncated") << good.left(good.size() / 2) << "outside the file";
    // 512 bytes hold the header and no sector; only the start of the message is checked.
    QTest::addRow("header-only") << good.left(512) << "Cannot read the .xls workbook";
    QByteArray shortHeader = good.left(300);
    // 300 bytes is shorter than the 512-byte header.
    QTest::addRow("short-header") << shortHeader << "inside its compound file header";

    QByteArray order = good;
    // Offset 0x1C is the byte order field and 0x1E the sector size field; each damaged value must
    // be refused by name.
    order[0x1C] = 0;
    QTest::addRow("byte-order") << order << "byte order";
    QByteArray sectorSize = good;
    sectorSize[0x1E] = 20;
    QTest::addRow("sector-size") << sectorSize << "sector size";

    // The allocation table: the workbook stream starts at sector 0 and runs on.
    const quint32 fatSector = header32(good, 0x4C);
    QByteArray loop = good;
    // The stream runs 0, 1, 2, 3 and on, so pointing sector 3 back to 1 makes the circle 1, 2, 3,
    // 1.
    patch32(loop, sectorAt(fatSector) + 4 * 3, 1); // sector 3 leads back to sector 1
    QTest::addRow("stream-chain-in-a-circle") << loop << "runs in a circle";
    QByteArray outside = good;
    // Sector 2's successor is set to a sector number far past the end of the file.
    patch32(outside, sectorAt(fatSector) + 4 * 2, 0x00FFFFFF);
    QTest::addRow("stream-chain-leaves-the-file") << outside << "leads outside the file";
    QByteArray selfLoop = good;
    // Sector 0 leads to itself, the shortest circle.
    patch32(selfLoop, sectorAt(fatSector) + 4 * 0, 0);
    QTest::addRow("stream-chain-on-itself") << selfLoop << "runs in a circle";
    // Offset 0x30 holds the directory's first sector; setting its table entry to itself closes the
    // directory chain on itself.
    const quint32 directory = header32(good, 0x30);
    QByteArray directoryLoop = good;
    patch32(directoryLoop, sectorAt(fatSector) + 4 * directory, directory);
    QTest::addRow("directory-chain-in-a-circle") << directoryLoop << "runs in a circle";
    QByteArray fatCount = good;
    // Offset 0x2C is the count of table sectors; 0x7FFFFFFF of them cannot fit in the file.
    patch32(fatCount, 0x2C, 0x7FFFFFFF);
    QTest::addRow("table-sector-count") << fatCount << "allocation table sectors";
    QByteArray extension = bigWorkbook(5000).file();
    patch32(extension, 0x2C, 150); // more table sectors than the header lists
    patch32(extension, 0x44, 0xFFFFFFFE); // and no extension sectors for the rest
    QTest::addRow("table-list-cut-short") << extension << "cut short";
    QByteArray tableOutside = good;
    // The first table sector is set past the end of the file.
    patch32(tableOutside, 0x4C, 0x00FFFFFF);
    QTest::addRow("table-sector-outside") << tableOutside << "outside the file";

    QTest::addRow("no-workbook-stream")
        << compoundFile({ { "SummaryInformation", QByteArray(100, 'x') } }) << "no workbook stream";
    // EncryptedPackage and EncryptionInfo streams mean an encrypted package, not a workbook.
    QTest::addRow("encrypted-xlsx") << compoundFile({ { "EncryptedPackage", QByteArray(5000, 'x') },
        { "EncryptionInfo", QByteArray(100, 'x') } })
                                    << "encrypted";

    BiffWriter encrypted;
    // A 54-byte global record that the expected message reports as password protection.
    encrypted.addGlobalRecord(0x002F, QByteArray(54, '\0'));
    encrypted.addSheet(QStringLiteral("S"));
    QTest::addRow("password-protected") << encrypted.file() << "encrypted (password protected)";

    // The stream opens with a NUMBER record instead of a BOF.
    QTest::addRow("stream-without-bof")
        << compoundFile({ { "Workbook", BiffWriter::record(0x0203, QByteArray(14, '\0')) } })
        << "does not begin with a BOF";
    const QByteArray sheetBof
        = BiffWriter::record(0x0809, BiffWriter::u16(0x0600) + BiffWriter::u16(0x0010));
    QTest::addRow("stream-begins-with-a-sheet")
        << compoundFile({ { "Workbook", sheetBof } }) << "does not begin with the workbook globals";

    BiffWriter plain;
    plain.number(plain.addSheet(QStringLiteral("Sheet")), 0, 0, 1);
    const QByteArray stream = plain.stream();
    // Forty bytes end the stream inside the workbook globals.
    QTest::addRow("globals-cut-short")
        << compoundFile({ { "Workbook", stream.left(40) } }) << "workbook globals";
    QTest::addRow("sheet-without-eof")
        << compoundFile({ { "Workbook", stream.left(stream.size() - 4) } })
        << "sheet \"Sheet\": the records end without an EOF";
    QByteArray overlong = stream;
    // The stream ends with an 18-byte NUMBER and a 4-byte EOF, so size - 22 is that NUMBER's start
    // and +2 its size field. 0x4000 sends the record far past the end.
    overlong.replace(overlong.size() - 4 - 18 + 2, 2, BiffWriter::u16(0x4000));
    QTest::addRow("record-past-the-end")
        << compoundFile({ { "Workbook", overlong } }) << "runs past the end";
    // The EOF is dropped and 20 more sheet BOFs follow, each opening inside the last, deeper than
    // the reader accepts.
    QByteArray nested = stream.left(stream.size() - 4);
    for (int i = 0; i < 20; ++i)
        nested += sheetBof;
    QTest::addRow("nested-too-deeply")
        << compoundFile({ { "Workbook", nested } }) << "nested too deeply";
    // Dropping 40 bytes leaves a sheet that the globals list without its records, as the expected
    // message says.
    QTest::addRow("sheet-missing")
        << compoundFile({ { "Workbook", stream.left(stream.size() - 40) } })
        << "missing from the workbook stream";
}

void TestXlsReader::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, messagePart);
    auto book = Book::create(false);
    // loadData must fail and leave no sheet, so no half-read book remains.
    QVERIFY(!book->loadData(bytes));
    QVERIFY2(book->errorMessage().contains(messagePart), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheetCount(), 0);
}

void TestXlsReader::loadFromFile()
{
    QTemporaryDir dir;
    // A non-ASCII file name checks that load keeps the path's characters intact.
    const QString path = dir.filePath(QStringLiteral("über.xls"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bigWorkbook(2).file());
    file.close();
    auto book = Book::create(false);
    QVERIFY2(book->load(path), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheet(0)->readNumber(1, 0), 1.0);
    // Loading again replaces what the book held.
    QVERIFY(!book->load(dir.filePath(QStringLiteral("missing.xls"))));
    QVERIFY(book->errorMessage().startsWith(QStringLiteral("Cannot open")));
    // The failed load leaves no sheets from the earlier, successful one.
    QCOMPARE(book->sheetCount(), 0);
    // Loading the same bytes again shows the book works after a failure.
    QVERIFY(book->loadData(fileBytes(path)));
    QCOMPARE(book->sheetCount(), 1);
}

// A workbook of many small sheets takes long as a whole although no one sheet does: the
// progress hook is asked before each, with the sheet's number, and a false answer stops there.
void TestXlsReader::progressAskedBeforeEachSheet()
{
    BiffWriter w;
    for (const char* name : { "A", "B", "C" }) {
        const int s = w.addSheet(QString::fromLatin1(name));
        w.label(s, 0, 0, QStringLiteral("in %1").arg(QLatin1String(name)));
    }
    const QByteArray file = w.file();
    auto book = Book::create(false);
    QList<QPair<int, int>> asks;
    // The hook records each (sheet, sheets) pair and always goes on; sheets are counted from 1.
    book->setProgress([&asks](int sheet, int sheets) {
        asks.append({ sheet, sheets });
        return true;
    });
    QVERIFY2(book->loadData(file), qPrintable(book->errorMessage()));
    // contains is used instead of an exact list, so extra asks would not fail the check.
    for (int sheet = 1; sheet <= 3; ++sheet)
        QVERIFY2(asks.contains(QPair<int, int>(sheet, 3)),
            qPrintable(QStringLiteral("no ask for sheet %1 of 3").arg(sheet)));
    QCOMPARE(book->sheet(2)->readString(0, 0), QStringLiteral("in C"));

    int left = 2;
    // --left gives 1 on the first ask, so loading goes on, and 0 on the second, which stops the
    // load at sheet 2.
    book->setProgress([&left](int, int) { return --left > 0; });
    QVERIFY(!book->loadData(file));
    QVERIFY(book->wasStopped());
    // A stopped load counts as a failure, sets wasStopped and keeps no sheet, not even the first
    // one read.
    QCOMPARE(book->sheetCount(), 0);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
