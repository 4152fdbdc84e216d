// Replays the seeds and crash inputs of the CSV road fuzz target, and the real-world CSV files
// read each way the target can read them, through the very code the target runs.
#define TOLVANE_FUZZ_REPLAY
#include "../../fuzz/fuzz_csvroad.cpp"
#include "FuzzInputs.h"
#include "TestSupport.h"

#include <QTest>

namespace
{

// Builds a target input: the encoding byte, the form byte, then the file bytes unchanged.
QByteArray controlled(uint8_t encoding, uint8_t form, const QByteArray& file)
{
    return QByteArray(1, char(encoding)) + char(form) + file;
}

QString run(const QByteArray& input, qsizetype size)
{
    // The tests take an empty result as a run with no finding.
    return FuzzInputs::run(fuzzCsvRoad, input, size);
}

// The popup row of the named encoding, as the target's first byte chooses it.
uint8_t chosen(const QString& name)
{
    // Sets the high bit over the row index, so row 3 gives 0x83; a name not in the list gives 0,
    // the byte the rows use for a guessed encoding.
    const QList<TextEncoding>& all = TextEncoding::all();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).internetName() == name)
            return uint8_t(0x80 | i);
    return 0;
}

} // namespace

class TestCsvRoadFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
    void realFiles_data();
    void realFiles();
    void gridAsCompared_data();
    void gridAsCompared();
};

void TestCsvRoadFuzzSeeds::replay_data()
{
    QTest::addColumn<QByteArray>("input");
    const QList<FuzzInputs::Input> inputs = FuzzInputs::of(QStringLiteral("csvroad"));
    QVERIFY2(inputs.size() >= 8, "the seed inputs are missing");
    for (const FuzzInputs::Input& input : inputs)
        QTest::addRow("%s", qPrintable(input.name)) << input.bytes;
}

void TestCsvRoadFuzzSeeds::replay()
{
    QFETCH(QByteArray, input);
    // Whole, and cut short: a file cut anywhere is a file of its own.
    for (const qsizetype size : { input.size(), input.size() / 2, input.size() - 1 }) {
        const QString finding = run(input, size);
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }
}

void TestCsvRoadFuzzSeeds::realFiles_data()
{
    QTest::addColumn<QByteArray>("input");
    // Rows come only from the external corpus; without it the test is skipped.
    TOLVANE_SKIP_WITHOUT_CORPUS();
    const QDir folder(TestSupport::corpusPath(QStringLiteral("csv")));
    const QStringList names
        = folder.entryList({ QStringLiteral("*.csv") }, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Each corpus file is fed six ways: guessed, chosen UTF-8 and Latin-1, and three form
        // bytes that the row names describe.
        QTest::addRow("%s-guessed", qPrintable(name)) << controlled(0, 0, bytes);
        QTest::addRow("%s-utf8-chosen", qPrintable(name)) << controlled(chosen("UTF-8"), 0, bytes);
        QTest::addRow("%s-utf8-mark", qPrintable(name)) << controlled(0, 1 * 4, bytes);
        QTest::addRow("%s-utf16le-mark", qPrintable(name)) << controlled(0, 2 * 4, bytes);
        QTest::addRow("%s-utf16be-semicolon-line", qPrintable(name))
            << controlled(0, 3 * 4 + 2, bytes);
        QTest::addRow("%s-latin1-chosen", qPrintable(name))
            << controlled(chosen("ISO-8859-1"), 0, bytes);
    }
}

void TestCsvRoadFuzzSeeds::realFiles()
{
    QFETCH(QByteArray, input);
    // For the real files only a run with no finding is checked; their cells are not known.
    const QString finding = run(input, input.size());
    QVERIFY2(finding.isEmpty(), qPrintable(finding));
}

// The grid the target compares is the one the road filled: a few inputs whose cells are known.
void TestCsvRoadFuzzSeeds::gridAsCompared_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("columns");
    // Spaces around cells are trimmed, the blank line is dropped and trailing empty cells are cut,
    // leaving two rows of three columns.
    QTest::addRow("guessed-ascii") << controlled(0, 0, "a, b ,c\r\n\r\n1,,3,,\n") << "US-ASCII"
                                   << QStringList { "a|b|c", "1||3" } << 3;
    // The quoted field holds a separator and a line break, and doubled quotes become one, so one
    // row of three cells results.
    QTest::addRow("sep-line-first") << controlled(0, 2, "x;\"y;\r\nz\";\"\"\"q\"\"\"\n")
                                    << "US-ASCII" << QStringList { "x|y;\r\nz|\"q\"" } << 3;
    QTest::addRow("utf16be-with-mark") << controlled(0, 3 * 4 + 3, "M\xC3\xBCller\tK\xC3\xB6ln")
                                       << "UTF-16BE" << QStringList { "Müller|Köln" } << 2;
    QTest::addRow("chosen-latin1") << controlled(chosen("ISO-8859-1"), 0, "M\xFCller,K\xF6ln")
                                   << "ISO-8859-1" << QStringList { "Müller|Köln" } << 2;
    QByteArray wide;
    for (int c = 0; c < 300; ++c)
        wide += QByteArray::number(c) + ',';
    // Three hundred values fill a grid capped at 255 columns; only the first three cells of its
    // one row are checked.
    QTest::addRow("past-the-cap") << controlled(chosen("UTF-8"), 0, wide) << "UTF-8"
                                  << QStringList { "0|1|2" } << 255;
}

void TestCsvRoadFuzzSeeds::gridAsCompared()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, encoding);
    QFETCH(QStringList, rows);
    QFETCH(int, columns);
    const QString finding = run(input, input.size());
    QVERIFY2(finding.isEmpty(), qPrintable(finding));
    // The target keeps its road after the run, so its popup and grid can be read here.
    const csvroad::Road& road = csvroad::road();
    QCOMPARE(road.popup.currentText(), encoding);
    QCOMPARE(road.grid.ListCount(), rows.size());
    QCOMPARE(road.grid.ColumnCount(), columns);
    for (int r = 0; r < rows.size(); ++r) {
        // Each expected row lists its cells split by bars; only those cells are compared.
        const QStringList cells = rows.at(r).split(u'|');
        for (int c = 0; c < cells.size(); ++c)
            QCOMPARE(road.grid.Cell(r, c), cells.at(c));
    }
}

QTEST_MAIN(TestCsvRoadFuzzSeeds)
#include "tst_csvroad_fuzzseeds.moc"
