// Replays the seeds and crash inputs of the vCard writer's round-trip fuzz target (a random
// contact written as a card and read back) through the very code the target runs.
#define TOLVANE_FUZZ_REPLAY
#include "../../fuzz/fuzz_vcardwrite.cpp"
#include "FuzzInputs.h"

#include <QTest>

class TestvCardWriteFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestvCardWriteFuzzSeeds::replay_data()
{
    QTest::addColumn<QByteArray>("input");
    const QList<FuzzInputs::Input> inputs = FuzzInputs::of(QStringLiteral("vcardwrite"));
    QVERIFY2(inputs.size() >= 3, "the seed inputs are missing");
    for (const FuzzInputs::Input& input : inputs)
        QTest::addRow("%s", qPrintable(input.name)) << input.bytes;
}

void TestvCardWriteFuzzSeeds::replay()
{
    QFETCH(QByteArray, input);
    // Whole, and cut short: a cut input is a smaller contact of its own.
    for (const qsizetype size : { input.size(), input.size() / 2, input.size() / 5 }) {
        const QString finding = FuzzInputs::run(&fuzzvCardWrite, input, size);
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }
}

QTEST_GUILESS_MAIN(TestvCardWriteFuzzSeeds)
#include "tst_vcardwrite_fuzzseeds.moc"
