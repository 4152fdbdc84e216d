// Replays the seeds and crash inputs of the encoding round-trip fuzz target, and runs every
// encoding of the catalogue through the same checks with a fixed set of texts and bytes.
#define TOLVANE_FUZZ_REPLAY
#include "../../../fuzz/fuzz_encodingroundtrip.cpp"
#include "FuzzInputs.h"

#include <QTest>

namespace
{

QString run(const QByteArray& input)
{
    return FuzzInputs::run(fuzzEncodingRoundTrip, input, input.size());
}

} // namespace

class TestEncodingRoundTripFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
    void everyEncodingBothWays_data();
    void everyEncodingBothWays();
};

void TestEncodingRoundTripFuzzSeeds::replay_data()
{
    QTest::addColumn<QByteArray>("input");
    const QList<FuzzInputs::Input> inputs = FuzzInputs::of(QStringLiteral("encodingroundtrip"));
    QVERIFY2(inputs.size() >= TextEncoding::all().size(), "the seed inputs are missing");
    for (const FuzzInputs::Input& input : inputs)
        QTest::addRow("%s", qPrintable(input.name)) << input.bytes;
}

void TestEncodingRoundTripFuzzSeeds::replay()
{
    QFETCH(QByteArray, input);
    for (const qsizetype size : { input.size(), input.size() / 2, qsizetype(1) }) {
        const QString finding = FuzzInputs::run(fuzzEncodingRoundTrip, input, size);
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }
}

void TestEncodingRoundTripFuzzSeeds::everyEncodingBothWays_data()
{
    QTest::addColumn<int>("index");
    const QList<TextEncoding>& all = TextEncoding::all();
    for (int i = 0; i < all.size(); ++i)
        QTest::addRow("%s", qPrintable(all.at(i).internetName())) << i;
}

void TestEncodingRoundTripFuzzSeeds::everyEncodingBothWays()
{
    QFETCH(int, index);
    const QList<QByteArray> payloads {
        "",
        "plain ASCII, with; punctuation: \"quotes\" \\ and\r\nline ends\t",
        "M\xC3\xBCller Zo\xC3\xAB \xC3\x85se \xC5\x81\xC3\xB3"
        "d\xC5\xBA",
        "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
        "\xE6\x9D\xB1\xE4\xBA\xAC \xEC\x84\x9C\xEC\x9A\xB8 \xE5\x8C\x97\xE4\xBA\xAC "
        "\xD7\xA9\xD7\x9C",
        "\xF0\x9F\x98\x80 \xE2\x82\xAC \xEF\xBB\xBF \xEF\xBF\xBD \xC2\xA0",
        "\xEF\xBB\xBF"
        "starts with a mark",
        "\xFF\xFE\x00\x00\x80\x81\xFE\xFF\xC3",
        QByteArray("\x00\x01\x1B$B\x1B(B\x0E\x0F", 10),
    };
    for (const QByteArray& payload : payloads) {
        const QString finding = run(char(index) + payload);
        QVERIFY2(finding.isEmpty(), qPrintable(finding));
    }
}

QTEST_GUILESS_MAIN(TestEncodingRoundTripFuzzSeeds)
#include "tst_encodingroundtrip_fuzzseeds.moc"
