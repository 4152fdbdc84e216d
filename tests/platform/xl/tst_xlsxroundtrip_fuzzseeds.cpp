// Replays the seeds and crash inputs of the workbook round-trip fuzz target (cells written by
// our writer, read back by our reader) through the very code the target runs.
#define TOLVANE_FUZZ_REPLAY
#include "../../../fuzz/fuzz_xlsxroundtrip.cpp"
#include "FuzzInputs.h"

#include <QTest>

class TestXlsxRoundTripFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestXlsxRoundTripFuzzSeeds::replay_data()
{
    QTest::addColumn<QByteArray>("input");
    const QList<FuzzInputs::Input> inputs = FuzzInputs::of(QStringLiteral("xlsxroundtrip"));
    QVERIFY2(inputs.size() >= 4, "the seed inputs are missing");
    for (const FuzzInputs::Input& input : inputs)
        QTest::addRow("%s", qPrintable(input.name)) << input.bytes;
}

void TestXlsxRoundTripFuzzSeeds::replay()
{
    QFETCH(QByteArray, input);
    // Whole, and cut short: a cut input is a smaller workbook of its own.
    for (const qsizetype size : { input.size(), input.size() / 2 }) {
        const QString finding = FuzzInputs::run(fuzzXlsxRoundTrip, input, size);
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }
}

QTEST_GUILESS_MAIN(TestXlsxRoundTripFuzzSeeds)
#include "tst_xlsxroundtrip_fuzzseeds.moc"
