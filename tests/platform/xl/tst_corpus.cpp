#include "TestSupport.h"
#include "platform/xl/Book.h"

#include <QDir>
#include <QtTest>

using namespace xl;

// The real-world workbooks of the shared corpus.
class TestCorpus : public QObject
{
    Q_OBJECT

private:
    static std::shared_ptr<Book> load(const QString& name)
    {
        const QString path = TestSupport::corpusPath("xlsx/" + name);
        if (!QFileInfo::exists(path))
            return nullptr;
        auto book = Book::create(true);
        book->load(path);
        return book;
    }

private slots:
    void everyFileLoadsOrSaysWhy_data();
    void everyFileLoadsOrSaysWhy();
    void knownFiles();
};

void TestCorpus::everyFileLoadsOrSaysWhy_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(TestSupport::corpusPath("xlsx"));
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("no corpus workbooks here");
    for (const QFileInfo& fi : files)
        QTest::addRow("%s", qPrintable(fi.fileName())) << fi.filePath();
}

void TestCorpus::everyFileLoadsOrSaysWhy()
{
    QFETCH(QString, path);
    const bool ooxml = !path.endsWith(".xls", Qt::CaseInsensitive);
    auto book = Book::create(ooxml);
    if (!book->load(path)) {
        QVERIFY(!book->errorMessage().isEmpty());
        QCOMPARE(book->sheetCount(), 0);
        return;
    }
    QVERIFY(book->sheetCount() > 0);
    qint64 cells = 0;
    for (Sheet* sheet : book->sheets()) {
        QVERIFY(sheet->firstRow() <= sheet->lastRow());
        QVERIFY(sheet->firstCol() <= sheet->lastCol());
        for (int r = sheet->firstRow(); r < sheet->lastRow(); ++r)
            for (int c = sheet->firstCol(); c < sheet->lastCol(); ++c) {
                const int type = sheet->cellType(r, c);
                QVERIFY(type >= 0 && type <= 5);
                if (type != 0) {
                    ++cells;
                    QVERIFY(sheet->cellFormat(r, c));
                }
                QVERIFY(!sheet->readString(r, c).contains("_x000D_"));
                sheet->readNumber(r, c);
                sheet->isDate(r, c);
            }
    }
}

void TestCorpus::knownFiles()
{
    if (auto book = load("roo__hidden_sheets.xlsx")) {
        QStringList names;
        for (Sheet* s : book->sheets())
            names << s->name();
        QCOMPARE(names, (QStringList { "HiddenSheet1", "VisibleSheet1", "HiddenSheet2" }));
    }
    if (auto book = load("roo__numbers-export.xlsx")) {
        QVERIFY(book->isDate1904());
        QCOMPARE(book->sheetCount(), 2);
        QCOMPARE(book->sheet(0)->name(), QStringLiteral("Sheet 1"));
        QCOMPARE(book->sheet(1)->name(), QStringLiteral("Sheet 2"));
    }
    if (auto book = load("roo__strict.xlsx")) {
        QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
        QCOMPARE(book->sheetCount(), 2);
    }
    if (auto book = load("roo__boolean-from-google-sheets.xlsx")) {
        const Sheet* s = book->sheet(0);
        QCOMPARE(s->cellType(0, 0), 3);
        QVERIFY(s->readBoolean(0, 0));
        QCOMPARE(s->cellType(1, 0), 3);
        QVERIFY(!s->readBoolean(1, 0));
    }
    if (auto book = load("roo__x000D.xlsx")) {
        QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
        bool sawCarriageReturn = false;
        for (Sheet* s : book->sheets())
            for (int r = s->firstRow(); r < s->lastRow(); ++r)
                for (int c = s->firstCol(); c < s->lastCol(); ++c)
                    sawCarriageReturn |= s->readString(r, c).contains(QLatin1Char('\r'));
        QVERIFY(sawCarriageReturn);
    }
}

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
