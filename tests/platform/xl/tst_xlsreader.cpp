#include "TestSupport.h"
#include "platform/xl/Book.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace xl;

class TestXlsReader : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<Book> mBook;

private slots:
    void initTestCase();
    void sheets();
    void cells_data();
    void cells();
    void dates();
    void date1904();
    void damaged_data();
    void damaged();
};

void TestXlsReader::initTestCase()
{
    mBook = Book::create(false);
    QVERIFY2(
        mBook->load(TestSupport::dataPath("xl/two-sheets.xls")), qPrintable(mBook->errorMessage()));
}

void TestXlsReader::sheets()
{
    QCOMPARE(mBook->sheetCount(), 3);
    QStringList names;
    for (Sheet* s : mBook->sheets())
        names << s->name();
    QCOMPARE(names, (QStringList { "Kontakte", "Zweite", "Leer" }));
    const Sheet* first = mBook->sheet(0);
    // Data starting at C3 is found by scanning.
    QCOMPARE(
        (QList<int> { first->firstRow(), first->lastRow(), first->firstCol(), first->lastCol() }),
        (QList<int> { 2, 7, 2, 4 }));
    const Sheet* empty = mBook->sheet(2);
    QCOMPARE(
        (QList<int> { empty->firstRow(), empty->lastRow(), empty->firstCol(), empty->lastCol() }),
        (QList<int> { 0, 0, 0, 0 }));
    QCOMPARE(mBook->sheet(1)->readString(0, 0), QStringLiteral("zweite Seite"));
    QVERIFY(!mBook->isDate1904());
}

void TestXlsReader::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");

    QTest::addRow("heading") << 2 << 2 << 2 << "Name" << 0.0;
    QTest::addRow("umlaut") << 3 << 2 << 2 << "Müller" << 0.0;
    QTest::addRow("non-ascii-mix") << 3 << 3 << 2 << "Düsseldorf – Ørsted 東京" << 0.0;
    QTest::addRow("integer") << 4 << 2 << 1 << "" << 42.0;
    QTest::addRow("double") << 4 << 3 << 1 << "" << 12.75;
    // FreeXL skips formula records: such a cell reads as empty.
    QTest::addRow("formula-not-seen") << 6 << 2 << 0 << "" << 0.0;
    QTest::addRow("empty-cell") << 0 << 0 << 0 << "" << 0.0;
}

void TestXlsReader::cells()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(double, number);
    const Sheet* sheet = mBook->sheet(0);
    QCOMPARE(sheet->cellType(row, col), type);
    QCOMPARE(sheet->readString(row, col), text);
    QCOMPARE(sheet->readNumber(row, col), number);
    // FreeXL cannot tell formulas: never a formula.
    QVERIFY(!sheet->isFormula(row, col));
    if (type != 0) {
        QVERIFY(sheet->cellFormat(row, col));
        QCOMPARE(sheet->cellFormat(row, col)->numFormat(), 0);
    }
}

void TestXlsReader::dates()
{
    const Sheet* sheet = mBook->sheet(0);
    QVERIFY(sheet->isDate(5, 2));
    QVERIFY(sheet->isDate(5, 3));
    QVERIFY(!sheet->isDate(4, 3));
    QCOMPARE(sheet->readNumber(5, 2), 45292.0);
    QCOMPARE(mBook->unpackDate(sheet->readNumber(5, 2))->date(), QDate(2024, 1, 1));
    const auto dt = mBook->unpackDate(sheet->readNumber(5, 3));
    QVERIFY(dt);
    QCOMPARE(dt->date(), QDate(2024, 1, 1));
    QCOMPARE(dt->time(), QTime(18, 0));
    // A time alone is a fraction of a day.
    QVERIFY(sheet->isDate(6, 3));
    QCOMPARE(sheet->readNumber(6, 3), 0.75);
    QCOMPARE(mBook->unpackDate(sheet->readNumber(6, 3))->time(), QTime(18, 0));
}

void TestXlsReader::date1904()
{
    auto book = Book::create(false);
    QVERIFY2(
        book->load(TestSupport::dataPath("xl/date1904.xls")), qPrintable(book->errorMessage()));
    QVERIFY(book->isDate1904());
    const Sheet* sheet = book->sheet(0);
    QVERIFY(sheet->isDate(0, 0));
    QCOMPARE(sheet->readNumber(0, 0), 43830.0);
    QCOMPARE(book->unpackDate(sheet->readNumber(0, 0))->date(), QDate(2024, 1, 1));
}

void TestXlsReader::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("messagePart");

    QByteArray random(4096, '\0');
    QRandomGenerator rng(42);
    for (char& c : random)
        c = char(rng.bounded(256));
    QTest::addRow("random-bytes") << random << "Cannot read the .xls workbook";
    QTest::addRow("empty-file") << QByteArray() << "Cannot read the .xls workbook";
    QTest::addRow("zip-named-xls") << QByteArray("PK\x03\x04 and more") << "zip package";

    QFile fixture(TestSupport::dataPath("xl/two-sheets.xls"));
    fixture.open(QIODevice::ReadOnly);
    const QByteArray good = fixture.readAll();
    QTest::addRow("truncated") << good.left(good.size() / 2) << "Cannot read";
    QByteArray header = good.left(512);
    QTest::addRow("header-only") << header << "Cannot read";
}

void TestXlsReader::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, messagePart);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xls");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    auto book = Book::create(false);
    QVERIFY(!book->load(path));
    QVERIFY2(book->errorMessage().contains(messagePart), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheetCount(), 0);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
