// Replays the seeds and crash inputs of the cell formatting fuzz target (values under built-in
// and workbook number formats, in several locales) through the very code the target runs.
#define TOLVANE_FUZZ_REPLAY
#include "../../fuzz/fuzz_cellformat.cpp"
#include "FuzzInputs.h"

#include <QTest>

class TestCellFormatFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void replay_data();
    void replay();
};

void TestCellFormatFuzzSeeds::replay_data()
{
    QTest::addColumn<QByteArray>("input");
    const QList<FuzzInputs::Input> inputs = FuzzInputs::of(QStringLiteral("cellformat"));
    // One seed per built-in format id at least.
    QVERIFY2(inputs.size() >= 50, "the seed inputs are missing");
    for (const FuzzInputs::Input& input : inputs)
        QTest::addRow("%s", qPrintable(input.name)) << input.bytes;
}

void TestCellFormatFuzzSeeds::replay()
{
    QFETCH(QByteArray, input);
    // Whole, and cut short: fewer values, or a code cut off.
    for (const qsizetype size : { input.size(), input.size() / 2, qsizetype(4) }) {
        const QString finding = FuzzInputs::run(fuzzCellFormat, input, size);
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }
}

QTEST_GUILESS_MAIN(TestCellFormatFuzzSeeds)
#include "tst_cellformat_fuzzseeds.moc"
