/*
 * Runs every workbook of the shared corpus through Book and Sheet and checks the results in three
 * ways. everyFileLoadsOrSaysWhy requires each file to do one of two things: load into sheets whose
 * bounds and cells read without error, or fail with a message and no sheets. knownFiles checks
 * facts about a few named files. matchesIndependentReading compares each xlsx file, cell by cell
 * and in both directions, with a tab-separated table of expected values. load returns a null book
 * for a file that is absent, so the named checks around it are skipped rather than failed.
 */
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
        // Names are relative to the corpus's xlsx folder, so callers pass bare file names such as
        // "roo__strict.xlsx".
        const QString path = TestSupport::corpusPath("xlsx/" + name);
        if (!QFileInfo::exists(path))
            return nullptr;
        // The argument is true here, which is what everyFileLoadsOrSaysWhy passes for every file
        // not ending in .xls.
        auto book = Book::create(true);
        book->load(path);
        return book;
    }

private slots:
    void everyFileLoadsOrSaysWhy_data();
    void everyFileLoadsOrSaysWhy();
    void knownFiles();
    void matchesIndependentReading_data();
    void matchesIndependentReading();
};

void TestCorpus::everyFileLoadsOrSaysWhy_data()
{
    QTest::addColumn<QString>("path");
    // The column is declared before the corpus check, so the test function's QFETCH always finds
    // it.
    TOLVANE_SKIP_WITHOUT_CORPUS();
    const QDir dir(TestSupport::corpusPath("xlsx"));
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files)
        QTest::addRow("%s", qPrintable(fi.fileName())) << fi.filePath();
}

void TestCorpus::everyFileLoadsOrSaysWhy()
{
    QFETCH(QString, path);
    // Only a .xls ending, in any case, selects the older reader. Every other extension, unknown
    // ones included, goes to the OOXML one.
    const bool ooxml = !path.endsWith(".xls", Qt::CaseInsensitive);
    auto book = Book::create(ooxml);
    // A failed load must still leave an explanation and an empty book. Half-built sheets would
    // fail the sheetCount check.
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
        // lastRow and lastCol act as exclusive bounds, so a sheet whose first and last are equal
        // visits no cells.
        for (int r = sheet->firstRow(); r < sheet->lastRow(); ++r)
            for (int c = sheet->firstCol(); c < sheet->lastCol(); ++c) {
                const int type = sheet->cellType(r, c);
                // Cell types must lie in 0 to 5. Only a non-zero type counts as a cell, and such a
                // cell must have a format.
                QVERIFY(type >= 0 && type <= 5);
                if (type != 0) {
                    ++cells;
                    QVERIFY(sheet->cellFormat(r, c));
                }
                // A literal _x000D_ left in a string would mean the OOXML escape for a carriage
                // return was not decoded. roo__x000D.xlsx below checks the decoded side.
                QVERIFY(!sheet->readString(r, c).contains("_x000D_"));
                // The results are discarded: these calls run the number and date paths on every
                // cell, empty ones included, so a problem shows only as a crash or an assertion
                // inside them.
                sheet->readNumber(r, c);
                sheet->isDate(r, c);
            }
    }
}

void TestCorpus::knownFiles()
{
    TOLVANE_SKIP_WITHOUT_CORPUS();
    // Each block runs only when load finds its file.
    if (auto book = load("roo__hidden_sheets.xlsx")) {
        QStringList names;
        for (Sheet* s : book->sheets())
            names << s->name();
        // The expected order is the workbook's own sheet order, with hidden sheets listed
        // alongside visible ones.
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
        // Both cells must report type 3 and read back as true in row 0 and false in row 1.
        QCOMPARE(s->cellType(0, 0), 3);
        QVERIFY(s->readBoolean(0, 0));
        QCOMPARE(s->cellType(1, 0), 3);
        QVERIFY(!s->readBoolean(1, 0));
    }
    if (auto book = load("roo__x000D.xlsx")) {
        QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
        // One carriage return in any cell of any sheet is enough, so the flag is ORed over every
        // cell.
        bool sawCarriageReturn = false;
        for (Sheet* s : book->sheets())
            for (int r = s->firstRow(); r < s->lastRow(); ++r)
                for (int c = s->firstCol(); c < s->lastCol(); ++c)
                    sawCarriageReturn |= s->readString(r, c).contains(QLatin1Char('\r'));
        QVERIFY(sawCarriageReturn);
    }
}

namespace
{

// Turns backslash-t, -n and -r into tab, line feed and carriage return, and any other escaped
// character into itself, so a double backslash gives one backslash. A backslash at the very end is
// kept. For example, the text a\tb comes out as a, tab, b.
QString unescaped(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value.at(i);
            continue;
        }
        const QChar next = value.at(++i);
        out += next == QLatin1Char('t') ? QChar('\t')
            : next == QLatin1Char('n')  ? QChar('\n')
            : next == QLatin1Char('r')  ? QChar('\r')
                                        : next;
    }
    return out;
}

// "B12" -> row 11, column 1.
std::pair<int, int> cellOf(const QString& ref)
{
    // Letters are read as base 26 with A as 1, case ignored, and both results are made zero-based.
    // For "AA3", col is 1*26+1 = 27, so the column is 26 and the row is 2. A reference with no
    // digits gives row -1.
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref.at(i).isLetter(); ++i)
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
    return { ref.mid(i).toInt() - 1, col - 1 };
}

// The expectations of one corpus file: sheet, cell, kind, value.
QList<QStringList> expectationsFor(const QString& file)
{
    // The whole table is read again for each file. Lines without exactly five tab-separated fields
    // are skipped, and an unreadable table gives an empty list, which the caller reports as a
    // failure.
    QFile tsv(TestSupport::dataPath(QStringLiteral("xl/corpus-cells.tsv")));
    QList<QStringList> lines;
    if (!tsv.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : tsv.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() == 5 && fields.at(0) == file)
            lines << QStringList { unescaped(fields.at(1)), fields.at(2), fields.at(3),
                unescaped(fields.at(4)) };
    }
    return lines;
}

} // namespace

void TestCorpus::matchesIndependentReading_data()
{
    QTest::addColumn<QString>("file");
    TOLVANE_SKIP_WITHOUT_CORPUS();
    // Unlike everyFileLoadsOrSaysWhy, only *.xlsx files are listed. The row holds the bare name,
    // because load adds the folder itself.
    const QFileInfoList files = QDir(TestSupport::corpusPath("xlsx"))
                                    .entryInfoList({ "*.xlsx" }, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files)
        QTest::addRow("%s", qPrintable(fi.fileName())) << fi.fileName();
}

void TestCorpus::matchesIndependentReading()
{
    QFETCH(QString, file);
    auto book = load(file);
    QVERIFY(book);
    QVERIFY2(book->errorMessage().isEmpty(), qPrintable(book->errorMessage()));
    const QList<QStringList> expected = expectationsFor(file);
    QVERIFY2(!expected.isEmpty(), "the expectations table has no line for the file");
    // Sheets are looked up by name. If two sheets share a name, the later one wins.
    QHash<QString, const Sheet*> sheets;
    for (const Sheet* s : book->sheets())
        sheets.insert(s->name(), s);
    QSet<QString> seen;
    for (const QStringList& e : expected) {
        // where is the key "Sheet!Ref", for example "Sheet1!B12". It labels failures and also
        // fills seen for the reverse check below.
        const QString where = e.at(0) + QLatin1Char('!') + e.at(1);
        const Sheet* sheet = sheets.value(e.at(0));
        QVERIFY2(sheet, qPrintable(where));
        const auto [row, col] = cellOf(e.at(1));
        seen.insert(where);
        const QString kind = e.at(2), value = e.at(3);
        if (kind == QLatin1String("s")) {
            QCOMPARE(sheet->cellType(row, col), int(CellString));
            QCOMPARE(sheet->readString(row, col), value);
        } else if (kind == QLatin1String("n")) {
            QCOMPARE(sheet->cellType(row, col), int(CellNumber));
            // QCOMPARE on doubles is a fuzzy comparison, so the table's decimal text need not
            // match the stored binary value bit for bit.
            QCOMPARE(sheet->readNumber(row, col), value.toDouble());
        } else if (kind == QLatin1String("b")) {
            QCOMPARE(sheet->cellType(row, col), int(CellBoolean));
            QCOMPARE(sheet->readBoolean(row, col), value == QLatin1String("1"));
        } else if (kind == QLatin1String("e")) {
            QCOMPARE(sheet->cellType(row, col), int(CellError));
            QCOMPARE(Sheet::errorText(sheet->readError(row, col)), value);
        } else if (kind == QLatin1String("d") || kind == QLatin1String("t")) {
            // Both kinds must be date-formatted cells. Kind "d" compares the first 19 characters
            // of the ISO text, yyyy-MM-ddTHH:mm:ss, and kind "t" compares only the time.
            QVERIFY2(sheet->isDate(row, col), qPrintable(where));
            const auto d = book->unpackDate(sheet->readNumber(row, col));
            QVERIFY2(d, qPrintable(where));
            if (kind == QLatin1String("d"))
                QCOMPARE(d->toString(Qt::ISODate).left(19), value);
            else
                QCOMPARE(d->time().toString(Qt::ISODate), value);
        } else {
            // Any other kind holds a duration in seconds. A cell holding 0.5 days must match
            // 43200.
            QCOMPARE(sheet->readNumber(row, col) * 86400, value.toDouble());
        }
    }
    // Nothing more than the independent reading found: no value it did not see.
    for (const Sheet* sheet : book->sheets())
        for (int r = sheet->firstRow(); r < sheet->lastRow(); ++r)
            for (int c = sheet->firstCol(); c < sheet->lastCol(); ++c) {
                const int type = sheet->cellType(r, c);
                // Empty and blank cells, and strings that read as empty, are the only cells
                // allowed to be missing from the table.
                if (type == CellEmpty || type == CellBlank
                    || (type == CellString && sheet->readString(r, c).isEmpty()))
                    continue;
                const QString where
                    = sheet->name() + QLatin1Char('!') + sheet->rowColToAddr(r, c, true, true);
                QVERIFY2(seen.contains(where), qPrintable(where + " is not in the table"));
            }
}

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
