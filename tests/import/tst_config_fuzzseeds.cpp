// Replays the configuration fuzz target's seeds without libFuzzer, with every truncation of
// each and a few byte mutations, so the reader's checks run wherever the tests run.
#include "TestSupport.h"
#include "import/ColumnConfig.h"

#include <QDir>
#include <QTest>

#include "../../fuzz/fuzz_config.cpp"

namespace
{

QList<QByteArray> seeds()
{
    QList<QByteArray> out;
    const QDir dir(QStringLiteral(TOLVANE_TEST_DATA_DIR "/../../fuzz/seeds/config"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

void feed(const QByteArray& bytes)
{
    LLVMFuzzerTestOneInput(
        reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

class TestConfigFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void seedsReadAsExpected();
    void truncationsAndMutationsNeverCrash();
    void deepNestingIsRefused();
};

void TestConfigFuzzSeeds::seedsReadAsExpected()
{
    const QList<QByteArray> all = seeds();
    QVERIFY(all.size() >= 5);
    int valid = 0;
    for (const QByteArray& seed : all) {
        feed(seed);
        const auto read = ColumnConfig::readConfig(seed);
        if (read) {
            ++valid;
            QVERIFY(read->hasEntryList);
            QVERIFY(!read->entries.empty());
        }
    }
    // All but the truncated seed are well-formed.
    QCOMPARE(valid, all.size() - 1);
}

void TestConfigFuzzSeeds::truncationsAndMutationsNeverCrash()
{
    const QList<QByteArray> all = seeds();
    QVERIFY(!all.isEmpty());
    int invalid = 0;
    for (const QByteArray& seed : all) {
        for (qsizetype n = 0; n <= seed.size(); ++n) {
            const QByteArray part = seed.left(n);
            feed(part);
            if (!ColumnConfig::readConfig(part))
                ++invalid;
        }
        for (qsizetype i = 0; i < seed.size(); i += 3) {
            for (const char c : { '\0', '<', '>', '&', '"', '\xff' }) {
                QByteArray mutated = seed;
                mutated[i] = c;
                feed(mutated);
            }
        }
    }
    // Most cut-off documents are not well-formed and must be told apart.
    QVERIFY(invalid > 0);
}

void TestConfigFuzzSeeds::deepNestingIsRefused()
{
    const int levels = 200000;
    const QByteArray deep
        = QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
    feed(deep);
    QVERIFY(!ColumnConfig::readConfig(deep));
    // A configuration's own depth and a little more still reads.
    const QByteArray nested
        = "<root><fieldlist><fieldname><b><c>x</c></b></fieldname></fieldlist></root>";
    const auto read = ColumnConfig::readConfig(nested);
    QVERIFY(read);
    QCOMPARE(read->entries.size(), size_t(1));
    // The entry's first child is an element, which has no value of its own.
    QVERIFY(read->entries[0].has_value());
    QVERIFY(read->entries[0]->isEmpty());
}

QTEST_MAIN(TestConfigFuzzSeeds)
#include "tst_config_fuzzseeds.moc"
