#include "platform/xl/Book.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace xl;

class TestXlsxWriter : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void layoutAndGaps();
    void writeStringRefuses();
    void addSheetRefuses();
    void saveIntoMissingFolder();
    void failedSaveLeavesExistingFile();
    void saveReplacesExistingFile();
};

void TestXlsxWriter::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("umlaut") << QStringLiteral("Müller");
    QTest::addRow("crlf") << QStringLiteral("a\r\nb");
    QTest::addRow("leading-zeros") << QStringLiteral("00123");
    QTest::addRow("date-like") << QStringLiteral("1/1/24");
    QTest::addRow("literal-escape") << QStringLiteral("_x0041_");
    QTest::addRow("control-character") << QStringLiteral("a\x01z\x1F");
    QTest::addRow("tab-and-spaces") << QStringLiteral("  a\tb  ");
    QTest::addRow("markup") << QStringLiteral("<b>&amp;\"'</b>");
    QTest::addRow("longest-text") << QString(32767, QLatin1Char('x'));
    QTest::addRow("longest-non-ascii") << QString(32767, QChar(0x00FC));
    QTest::addRow("astral") << QString::fromUtf8("\xF0\x9F\x98\x80 smile");
}

void TestXlsxWriter::roundTrip()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    QVERIFY(sheet);
    QVERIFY(sheet->writeString(0, 0, "heading"));
    QVERIFY(sheet->writeString(1, 0, text));
    QVERIFY2(book->save(path), qPrintable(book->errorMessage()));

    auto back = Book::create(true);
    QVERIFY2(back->load(path), qPrintable(back->errorMessage()));
    QCOMPARE(back->sheetCount(), 1);
    QCOMPARE(back->sheet(0)->name(), QStringLiteral("sheet1"));
    QCOMPARE(back->sheet(0)->cellType(1, 0), 2);
    QCOMPARE(back->sheet(0)->readString(1, 0), text);
}

void TestXlsxWriter::layoutAndGaps()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gaps.xlsx");
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    // Written out of order and once twice: the sheet keeps positions and the later text.
    QVERIFY(sheet->writeString(3, 2, "c4"));
    QVERIFY(sheet->writeString(0, 0, "first"));
    QVERIFY(sheet->writeString(0, 0, "a1"));
    QVERIFY(sheet->writeString(1, 1, ""));
    QVERIFY(book->save(path));
    auto back = Book::create(true);
    QVERIFY(back->load(path));
    const Sheet* s = back->sheet(0);
    QCOMPARE(s->readString(0, 0), QStringLiteral("a1"));
    QCOMPARE(s->readString(3, 2), QStringLiteral("c4"));
    QCOMPARE(s->cellType(2, 0), 0);
    QCOMPARE(s->readString(1, 1), QString());
    QCOMPARE((QList<int> { s->firstRow(), s->lastRow(), s->firstCol(), s->lastCol() }),
        (QList<int> { 0, 4, 0, 3 }));
}

void TestXlsxWriter::writeStringRefuses()
{
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    QVERIFY(!sheet->writeString(0, 0, QString(32768, QLatin1Char('x'))));
    QVERIFY(!sheet->writeString(-1, 0, "x"));
    QVERIFY(!sheet->writeString(0, 16384, "x"));
    QVERIFY(!sheet->writeString(1048576, 0, "x"));
    QVERIFY(sheet->writeString(1048575, 16383, "x"));
    QCOMPARE(sheet->cellType(0, 0), 0);
}

void TestXlsxWriter::addSheetRefuses()
{
    auto book = Book::create(true);
    QVERIFY(book->addSheet("sheet1"));
    QVERIFY(!book->addSheet("SHEET1"));
    QVERIFY(book->errorMessage().contains("already"));
    QVERIFY(!book->addSheet("a/b"));
    QVERIFY(!book->addSheet(QString(32, QLatin1Char('x'))));
    QVERIFY(!book->addSheet(""));
    QCOMPARE(book->sheetCount(), 1);
}

void TestXlsxWriter::saveIntoMissingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/out.xlsx");
    auto book = Book::create(true);
    book->addSheet("sheet1")->writeString(0, 0, "x");
    QVERIFY(!book->save(path));
    QVERIFY(book->errorMessage().contains("does not exist"));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

void TestXlsxWriter::failedSaveLeavesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xlsx");
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("precious bytes");
    existing.close();

    // A text at the length limit made of escape-like sequences grows beyond what the file
    // format holds once escaped, so the library refuses it while saving.
    QString text;
    while (text.size() + 7 <= 32767)
        text += QStringLiteral("_x0041_");
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    QVERIFY(sheet->writeString(0, 0, "fine"));
    QVERIFY(sheet->writeString(1, 0, text));
    QVERIFY(!book->save(path));
    QVERIFY2(book->errorMessage().contains("A2"), qPrintable(book->errorMessage()));

    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("precious bytes"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "keep.xlsx" });
}

void TestXlsxWriter::saveReplacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("replace.xlsx");
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    auto book = Book::create(true);
    book->addSheet("sheet1")->writeString(0, 0, "new");
    QVERIFY(book->save(path));
    auto back = Book::create(true);
    QVERIFY(back->load(path));
    QCOMPARE(back->sheet(0)->readString(0, 0), QStringLiteral("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "replace.xlsx" });

    // A binary book cannot be written.
    auto xls = Book::create(false);
    xls->addSheet("sheet1");
    QVERIFY(!xls->save(dir.filePath("x.xls")));
    QVERIFY(!xls->errorMessage().isEmpty());
}

QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsxwriter.moc"
