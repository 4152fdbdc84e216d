#include "export/CardBlocks.h"

#include <QByteArray>
#include <QTest>

// The store the built cards of an export wait in: every card comes back as it went in, and the
// runs the file is written from hold every card once, in order, with its line end.
class tst_CardBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardsComeBackAsTheyWentIn_data();
    void cardsComeBackAsTheyWentIn();
    void runsStopAtTheirSizeAndAtBlockEnds();
    void movedStoreKeepsTheCards();
};

namespace
{

QByteArray cardOf(qsizetype size, int seed)
{
    QByteArray card(size, Qt::Uninitialized);
    for (qsizetype k = 0; k < size; ++k)
        card[k] = char('A' + (seed + k) % 26);
    return card;
}

// Every card's bytes followed by its line end, as the runs give them.
QByteArray joinedRuns(const CardBlocks& cards, qsizetype maxBytes, qsizetype& runs)
{
    QByteArray all;
    runs = 0;
    for (qsizetype k = 0; k < cards.size();) {
        qsizetype count = 0;
        const QByteArrayView run = cards.run(k, maxBytes, count);
        if (count < 1)
            return "no card in a run";
        all += run;
        k += count;
        ++runs;
    }
    return all;
}

} // namespace

void tst_CardBlocks::cardsComeBackAsTheyWentIn_data()
{
    QTest::addColumn<QList<qsizetype>>("sizes");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addRow("none") << QList<qsizetype> {} << QByteArray("\r\n");
    QTest::addRow("empty-card") << QList<qsizetype> { 0, 5, 0 } << QByteArray("\r\n");
    QTest::addRow("utf16-line-end") << QList<qsizetype> { 7, 8 } << QByteArray("\r\0\n\0", 4);
    QTest::addRow("no-line-end") << QList<qsizetype> { 3, 4 } << QByteArray();
    // Many small cards fill several blocks one after another.
    QTest::addRow("many-blocks") << QList<qsizetype>(6000, 530) << QByteArray("\r\n");
    // A card with a large photo is larger than any block.
    QTest::addRow("card-larger-than-a-block")
        << QList<qsizetype> { 600, 9 * 1024 * 1024, 600 } << QByteArray("\r\n");
}

void tst_CardBlocks::cardsComeBackAsTheyWentIn()
{
    QFETCH(QList<qsizetype>, sizes);
    QFETCH(QByteArray, lineEnd);
    CardBlocks cards;
    QByteArray expected;
    for (qsizetype k = 0; k < sizes.size(); ++k) {
        const QByteArray card = cardOf(sizes.at(k), int(k));
        cards.append(card, lineEnd);
        expected += card + lineEnd;
    }
    QCOMPARE(cards.size(), sizes.size());
    QCOMPARE(cards.isEmpty(), sizes.isEmpty());
    for (qsizetype k = 0; k < sizes.size(); ++k) {
        QCOMPARE(cards.card(k).toByteArray(), cardOf(sizes.at(k), int(k)));
        QCOMPARE(cards.cardWithLineEnd(k).toByteArray(), cardOf(sizes.at(k), int(k)) + lineEnd);
    }
    qsizetype runs = 0;
    QCOMPARE(joinedRuns(cards, qsizetype(1) << 20, runs), expected);
}

void tst_CardBlocks::runsStopAtTheirSizeAndAtBlockEnds()
{
    CardBlocks cards;
    QByteArray expected;
    for (int k = 0; k < 20000; ++k) {
        const QByteArray card = cardOf(100 + k % 50, k);
        cards.append(card, "\r\n");
        expected += card + "\r\n";
    }
    for (const qsizetype maxBytes : { qsizetype(1), qsizetype(4096), qsizetype(1) << 20 }) {
        qsizetype runs = 0;
        QCOMPARE(joinedRuns(cards, maxBytes, runs), expected);
        // A run goes past its size by at most one card.
        qsizetype count = 0;
        QVERIFY(cards.run(0, maxBytes, count).size() < maxBytes + 160);
        if (maxBytes == 1)
            QCOMPARE(runs, cards.size());
        else
            QVERIFY(runs < cards.size());
    }
}

void tst_CardBlocks::movedStoreKeepsTheCards()
{
    CardBlocks first;
    first.append("BEGIN:VCARD", "\r\n");
    CardBlocks second(std::move(first));
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.card(0).toByteArray(), QByteArray("BEGIN:VCARD"));
    CardBlocks third;
    third.append("other", "\n");
    third = std::move(second);
    QCOMPARE(third.size(), 1);
    QCOMPARE(third.cardWithLineEnd(0).toByteArray(), QByteArray("BEGIN:VCARD\r\n"));
}

QTEST_GUILESS_MAIN(tst_CardBlocks)
#include "tst_cardblocks.moc"
