// Replays the Outlook store fuzz target's seeds without libFuzzer, with every truncation of
// each and a few byte mutations, so the loader's checks run wherever the tests run.
#include "TestSupport.h"

#include <QDir>
#include <QTest>

#include "../../../fuzz/fuzz_outlookstore.cpp"

namespace
{

// Collects the seeds as raw bytes in file-name order. A file that fails to open is skipped without
// notice, so the count check in seedsLoadOrSayWhy is what reveals a missing seed.
QList<QByteArray> seeds()
{
    QList<QByteArray> out;
    const QDir dir(QStringLiteral(TOLVANE_SOURCE_DIR "/fuzz/seeds/outlookstore"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

// Passes the bytes to the fuzz entry point the way libFuzzer would. Its return value is ignored,
// so only a crash or an abort inside the loader fails the test.
void feed(const QByteArray& bytes)
{
    LLVMFuzzerTestOneInput(
        reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

class TestOutlookStoreFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void seedsLoadOrSayWhy();
    void truncationsAndMutationsNeverCrash();
};

void TestOutlookStoreFuzzSeeds::seedsLoadOrSayWhy()
{
    const QList<QByteArray> all = seeds();
    // The seed folder must hold exactly ten files.
    QCOMPARE(all.size(), 10);
    int loaded = 0;
    for (const QByteArray& seed : all) {
        feed(seed);
        QString error;
        // Every seed must either load or leave a non-empty error message saying why it was
        // refused.
        if (ole::OutlookStore::fromJson(seed, &error))
            ++loaded;
        else
            QVERIFY(!error.isEmpty());
    }
    // The two empty documents and the full one.
    QCOMPARE(loaded, 3);
}

void TestOutlookStoreFuzzSeeds::truncationsAndMutationsNeverCrash()
{
    int refused = 0;
    for (const QByteArray& seed : seeds()) {
        // n runs up to and including the size, so both the empty prefix and the whole seed are
        // tried.
        for (qsizetype n = 0; n <= seed.size(); ++n) {
            const QByteArray part = seed.left(n);
            feed(part);
            if (!ole::OutlookStore::fromJson(part, nullptr))
                ++refused;
        }
        // Every second byte is replaced in turn by each of seven bytes. Mutants are only fed to
        // the fuzz target; nothing checks whether they load.
        for (qsizetype i = 0; i < seed.size(); i += 2) {
            for (const char c : { '\0', '"', '{', ']', '\\', '9', '\xff' }) {
                QByteArray mutated = seed;
                mutated[i] = c;
                feed(mutated);
            }
        }
    }
    // At least one truncated seed must be refused, so the loader is shown to reject cut input.
    QVERIFY(refused > 0);
}

QTEST_GUILESS_MAIN(TestOutlookStoreFuzzSeeds)
#include "tst_outlookstore_fuzzseeds.moc"
