// Replays the seeds and crash inputs of the per-contact file name fuzz target through the very
// code the target runs.
#define TOLVANE_FUZZ_REPLAY
#include "../../fuzz/fuzz_vcardfilename.cpp"
#include "FuzzInputs.h"

#include <QTest>

class TestvCardFileNameFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestvCardFileNameFuzzSeeds::replay_data()
{
    QTest::addColumn<QByteArray>("input");
    const QList<FuzzInputs::Input> inputs = FuzzInputs::of(QStringLiteral("vcardfilename"));
    QVERIFY2(inputs.size() >= 3, "the seed inputs are missing");
    for (const FuzzInputs::Input& input : inputs)
        QTest::addRow("%s", qPrintable(input.name)) << input.bytes;
}

void TestvCardFileNameFuzzSeeds::replay()
{
    QFETCH(QByteArray, input);
    for (const qsizetype size : { input.size(), input.size() / 2 }) {
        const QString finding = FuzzInputs::run(&fuzzvCardFileName, input, size);
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }
}

QTEST_GUILESS_MAIN(TestvCardFileNameFuzzSeeds)
#include "tst_vcardfilename_fuzzseeds.moc"
