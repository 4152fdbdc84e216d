// Replays the fuzz target's seed inputs (the read-* fixtures) without libFuzzer, with every
// truncation of each and a fixed set of mutations, so the checks run wherever the tests run.
#include "TestSupport.h"
#include "contact/Contact.h"
#include "vcard/vCardReader.h"

#include <QtTest>

#include "../../fuzz/fuzz_vcard.cpp"

namespace
{

// Builds one line per contact from last name, first name, notes, phone count and photo byte
// length, with -1 when there is no photo. Comparing two such lists compares two readings field by
// field, in contact order.
QStringList summary(const vCardReader::Result& r)
{
    QStringList out;
    for (const auto& c : r.contacts)
        out << c->lastName + u'|' + c->firstName + u'|' + c->notes + u'|'
                + QString::number(c->phoneNumbers.size()) + u'|'
                + QString::number(c->photoBinaryString ? c->photoBinaryString->size() : -1);
    return out;
}

// Reads every file in the vcard test data whose name matches read-*, in name order. A file that
// fails to open is skipped without notice, which is why the count check in
// seedsRunThroughTheTarget matters.
QList<QByteArray> seeds()
{
    QList<QByteArray> out;
    const QDir dir(TestSupport::dataPath("vcard"));
    for (const QString& name : dir.entryList({ "read-*" }, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

} // namespace

class TestvCardReadFuzzSeeds : public QObject
{
    Q_OBJECT

private slots:
    void seedsRunThroughTheTarget();
    void truncationsKeepTheCardsBeforeTheCut();
    void mutationsAreReadAlikeTwice();
};

void TestvCardReadFuzzSeeds::seedsRunThroughTheTarget()
{
    const QList<QByteArray> inputs = seeds();
    // With fewer seeds found, for example a misplaced data directory, the loop below would pass
    // without reading anything.
    QVERIFY(inputs.size() >= 4);
    for (const QByteArray& input : inputs) {
        // The target must return 0 for every seed as given.
        QCOMPARE(LLVMFuzzerTestOneInput(
                     reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())),
            0);
    }
}

void TestvCardReadFuzzSeeds::truncationsKeepTheCardsBeforeTheCut()
{
    // Each seed is read whole once as the reference, then read again cut to every proper prefix,
    // from empty up to one byte short of the whole.
    for (const QByteArray& input : seeds()) {
        const vCardReader::Result whole = vCardReader::readBytes(input);
        const QStringList all = summary(whole);
        for (qsizetype cut = 0; cut < input.size(); ++cut) {
            const vCardReader::Result part = vCardReader::readBytes(input.first(cut));
            const QStringList got = summary(part);
            // A cut file holds the complete cards before the cut, read the same way, and the
            // card it ends in as far as it goes, with a message that says so.
            QVERIFY2(got.size() <= all.size(), qPrintable(QString::number(cut)));
            // When the cut read reports a failure, its last contact is the card the cut fell in,
            // so it is left out of the comparison. For example, three contacts with a failure
            // compare only the first two. With no failure or no contacts, all of them are
            // compared.
            const qsizetype complete
                = part.failure.isEmpty() || got.isEmpty() ? got.size() : got.size() - 1;
            QCOMPARE(got.mid(0, complete), all.mid(0, complete));
        }
    }
}

void TestvCardReadFuzzSeeds::mutationsAreReadAlikeTwice()
{
    // A fixed pseudo-random sequence: the same mutations on every run.
    quint32 state = 12345;
    auto next = [&state] {
        // Linear congruential step with 32-bit wraparound. The low 8 bits are dropped, and bits 8
        // to 31 are returned as a 24-bit value.
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFFF;
    };
    const char interesting[] = { '\r', '\n', ' ', '\t', ':', ';', '=', '\\', ',', '.', '\0',
        char(0xFF), char(0xC3), 'Q', '"' };
    int runs = 0;
    for (const QByteArray& input : seeds()) {
        for (int i = 0; i < 300; ++i) {
            QByteArray m = input;
            // Each mutant gets one to four edits.
            const int edits = 1 + int(next() % 4);
            // Stops once removals have emptied the buffer, because the position below is taken
            // modulo the size.
            for (int e = 0; e < edits && !m.isEmpty(); ++e) {
                const qsizetype at = qsizetype(next() % quint32(m.size()));
                switch (next() % 3) {
                case 0:
                    m[at] = interesting[next() % sizeof(interesting)];
                    break;
                case 1:
                    // Removes 1 to 16 bytes; QByteArray::remove clamps a length that runs past the
                    // end.
                    m.remove(at, 1 + qsizetype(next() % 16));
                    break;
                default:
                    // Inserts a copy of up to 32 bytes taken from a random place in the buffer
                    // itself. mid clamps the length at the end.
                    m.insert(at, m.mid(qsizetype(next() % quint32(m.size())), 1 + next() % 32));
                    break;
                }
            }
            // Reading the same bytes twice must give equal contacts and an equal failure text. Any
            // dependence on state left over from an earlier read would show here.
            const vCardReader::Result a = vCardReader::readBytes(m);
            const vCardReader::Result b = vCardReader::readBytes(m);
            QCOMPARE(summary(a), summary(b));
            QCOMPARE(a.failure, b.failure);
            // The return value is not checked here; only that the target runs to completion on the
            // mutant.
            LLVMFuzzerTestOneInput(
                reinterpret_cast<const uint8_t*>(m.constData()), size_t(m.size()));
            ++runs;
        }
    }
    QVERIFY(runs > 0);
}

QTEST_GUILESS_MAIN(TestvCardReadFuzzSeeds)
#include "tst_vcardread_fuzzseeds.moc"
