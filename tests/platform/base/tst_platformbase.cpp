/*
 * Exercises the base-layer helpers: guarded bodies and the exception types they absorb, scripted
 * UI services installed for a scope, throttled event yields, whole-file loading with FileBytes,
 * nested BulkHeap scopes, and PieceRelease of large strings. Each data function feeds rows to the
 * slot of the same name. FileBytes tests write and close their file before loading it. The yield
 * test calls yieldNow first, so the throttle counts from a known moment.
 */
#include "platform/base/BulkHeap.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileBytes.h"
#include "platform/base/Guarded.h"
#include "platform/base/PieceRelease.h"
#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

class tst_PlatformBase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void guardedAbsorbsAndLogs_data();
    void guardedAbsorbsAndLogs();
    void guardedPassesNormalBodies();
    void exceptionsCarryMessageAndNumber();
    void requireObjectRaisesNilObject();
    void scriptedServicesAnswerAndRecord();
    void scopedServicesRestorePrevious();
    void yieldRunsPendingEventsButThrottles();
    void fileBytesAskBetweenPieces_data();
    void fileBytesAskBetweenPieces();
    void fileBytesHoldTheWholeFile_data();
    void fileBytesHoldTheWholeFile();
    void fileBytesReportAFileThatCannotBeRead();
    void fileBytesSurviveTheFileCutShort();
    void bulkHeapKeepsAllocationsIntact();
    void pieceReleaseGivesBackHugeTextsInPieces_data();
    void pieceReleaseGivesBackHugeTextsInPieces();
};

void tst_PlatformBase::guardedAbsorbsAndLogs_data()
{
    // kind picks what the body throws: three exception classes and a plain int, so guarded must
    // absorb non-exceptions too.
    QTest::addColumn<int>("kind");
    QTest::addRow("runtime") << 0;
    QTest::addRow("nil-object") << 1;
    QTest::addRow("std") << 2;
    QTest::addRow("non-exception") << 3;
}

void tst_PlatformBase::guardedAbsorbsAndLogs()
{
    QFETCH(int, kind);
    // The count is compared with the value read before the call, so absorptions from earlier rows
    // do not matter.
    const int before = guardedAbsorbedCount();
    // QTest fails the row if the ignored message is never emitted, so this also asserts that the
    // absorption is logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unhandled .* in slot")));
    // guarded returns false when the body threw, and true when it ran to its end.
    const bool completed = guarded("slot", [kind] {
        switch (kind) {
        case 0:
            throw RuntimeException(QStringLiteral("boom"), 7);
        case 1:
            throw NilObjectException(QStringLiteral("nil"));
        case 2:
            throw std::runtime_error("std");
        default:
            throw 42;
        }
    });
    QVERIFY(!completed);
    QCOMPARE(guardedAbsorbedCount(), before + 1);
}

void tst_PlatformBase::guardedPassesNormalBodies()
{
    int ran = 0;
    QVERIFY(guarded([&] { ++ran; }));
    QCOMPARE(ran, 1);
}

void tst_PlatformBase::exceptionsCarryMessageAndNumber()
{
    try {
        // Thrown as IOException and caught as RuntimeException: the base keeps the number and the
        // message, and what() yields the non-ASCII text as UTF-8.
        throw IOException(QStringLiteral("Can't write äöü"), 5);
    } catch (const RuntimeException& e) {
        QCOMPARE(e.message(), QStringLiteral("Can't write äöü"));
        QCOMPARE(e.errorNumber(), 5);
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Can't write äöü"));
        QCOMPARE(QByteArray(e.typeName()), QByteArray("IOException"));
    }
}

void tst_PlatformBase::requireObjectRaisesNilObject()
{
    int value = 3;
    QCOMPARE(requireObject(&value), 3);
    // A null pointer throws NilObjectException; the second argument is only passed in that case.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, requireObject<int>(nullptr, "picture"));
}

void tst_PlatformBase::scriptedServicesAnswerAndRecord()
{
    // While ui lives, UiServices::instance() answers from it; each save question takes the next
    // entry of saveAnswers.
    ScopedScriptedUi ui;
    ui->saveAnswers.push_back(QStringLiteral("/tmp/x.vcf"));
    UiServices::instance().showMessage(QStringLiteral("Hello"), QStringLiteral("why"));
    QCOMPARE(UiServices::instance().chooseSaveFile(
                 QStringLiteral("Save"), QStringLiteral("vCard.vcf"), {}),
        QStringLiteral("/tmp/x.vcf"));
    // Unscripted questions count as cancelled.
    QVERIFY(UiServices::instance().chooseSaveFile(QStringLiteral("Save"), {}, {}).isEmpty());
    // Only the first argument of showMessage is recorded, and count("save") counts both save
    // questions, the unanswered one included.
    QCOMPARE(ui->messages(), QStringList { QStringLiteral("Hello") });
    QCOMPARE(ui->count(QStringLiteral("save")), 2);
}

void tst_PlatformBase::scopedServicesRestorePrevious()
{
    UiServices* outer = &UiServices::instance();
    {
        ScopedScriptedUi ui;
        QVERIFY(&UiServices::instance() == &*ui);
    }
    QVERIFY(&UiServices::instance() == outer);
}

void tst_PlatformBase::yieldRunsPendingEventsButThrottles()
{
    int delivered = 0;
    yieldNow();
    QMetaObject::invokeMethod(
        this, [&] { ++delivered; }, Qt::QueuedConnection);
    // The queued lambda waits because this yield comes straight after yieldNow; yieldNow runs
    // pending events regardless of the throttle.
    yield(); // straight after a yield: throttled, the event waits
    QCOMPARE(delivered, 0);
    yieldNow();
    QCOMPARE(delivered, 1);
    QMetaObject::invokeMethod(
        this, [&] { ++delivered; }, Qt::QueuedConnection);
    // 40 ms is meant to outlast the throttle, so the plain yield that follows delivers the event.
    QTest::qSleep(40);
    yield(); // the throttle has run out
    QCOMPARE(delivered, 2);
}

void tst_PlatformBase::fileBytesHoldTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("short") << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n");
    // 3 × 4096 + 17 = 12305 bytes: three whole pages and a 17-byte tail, with varying bytes so a
    // misplaced offset shows.
    QByteArray large(3 * 4096 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    QTest::addRow("pages-and-a-tail") << large;
}

void tst_PlatformBase::fileBytesHoldTheWholeFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bytes.bin"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }
    FileBytes file;
    QVERIFY(file.load(path));
    QVERIFY(file.errorString().isEmpty());
    QCOMPARE(file.bytes().size(), content.size());
    QVERIFY(file.bytes() == QByteArrayView(content));
    // Loading again (another file) replaces what was held.
    QVERIFY(file.load(QCoreApplication::applicationFilePath()));
    QCOMPARE(file.bytes().size(), QFileInfo(QCoreApplication::applicationFilePath()).size());
}

// Another program may empty the file while its bytes are being parsed: what was loaded stays
// readable (bytes of a mapped file would fault here).
void tst_PlatformBase::fileBytesSurviveTheFileCutShort()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.vcf"));
    const QByteArray content(5 * 4096 + 3, 'x');
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }
    FileBytes file;
    QVERIFY(file.load(path));
    // The file is cut to zero bytes after loading, and the held bytes must still equal all 20483
    // written.
    QVERIFY(QFile::resize(path, 0));
    QCOMPARE(file.bytes().size(), content.size());
    QVERIFY(file.bytes() == QByteArrayView(content));
}

void tst_PlatformBase::fileBytesReportAFileThatCannotBeRead()
{
    QTemporaryDir dir;
    FileBytes file;
    QVERIFY(!file.load(dir.filePath(QStringLiteral("missing.vcf"))));
    QVERIFY(!file.errorString().isEmpty());
    QVERIFY(file.bytes().isEmpty());
    // A folder opens but holds no bytes to read.
    FileBytes folder;
    // A folder may load with no bytes or fail with an error; both are accepted.
    if (folder.load(dir.path()))
        QVERIFY(folder.bytes().isEmpty());
    else
        QVERIFY(!folder.errorString().isEmpty());
}

void tst_PlatformBase::fileBytesAskBetweenPieces_data()
{
    // stopAtAsk is the 1-based question that is answered false.
    QTest::addColumn<int>("stopAtAsk"); // 0: never stopped
    QTest::addRow("read-whole") << 0;
    QTest::addRow("stopped-at-first") << 1;
    QTest::addRow("stopped-at-second") << 2;
}

// A large file is read in pieces with a question between two: asked with the bytes read so
// far, and a false answer leaves nothing loaded, no error, and the next load whole again.
void tst_PlatformBase::fileBytesAskBetweenPieces()
{
    QFETCH(int, stopAtAsk);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.vcf"));
    // With 2 full pieces and 123 more bytes, questions come after piece 1 and piece 2, with done =
    // 1 × kPieceBytes and 2 × kPieceBytes and total = the full size; no question follows the tail.
    QByteArray content(2 * FileBytes::kPieceBytes + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char('a' + i % 23);
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }
    FileBytes file;
    std::vector<std::pair<qint64, qint64>> asked;
    file.setKeepGoing([&asked, stopAtAsk](qint64 done, qint64 total) {
        asked.emplace_back(done, total);
        // The answer is false only at call stopAtAsk; with 0 that never happens, since the count
        // starts at 1.
        return int(asked.size()) != stopAtAsk;
    });
    const bool loaded = file.load(path);
    if (stopAtAsk == 0) {
        QVERIFY(loaded);
        QVERIFY(!file.stopped());
        QCOMPARE(asked.size(), size_t(2));
        QVERIFY(file.bytes() == QByteArrayView(content));
    } else {
        // A stop is told from a failure by stopped() being true while errorString stays empty.
        QVERIFY(!loaded);
        QVERIFY(file.stopped());
        QVERIFY(file.errorString().isEmpty());
        QVERIFY(file.bytes().isEmpty());
        QCOMPARE(asked.size(), size_t(stopAtAsk));
    }
    for (size_t k = 0; k < asked.size(); ++k) {
        QCOMPARE(asked[k].first, qint64(k + 1) * FileBytes::kPieceBytes);
        QCOMPARE(asked[k].second, qint64(content.size()));
    }

    // With the callback cleared, the same FileBytes loads whole again and stopped() is reset.
    file.setKeepGoing({});
    QVERIFY(file.load(path));
    QVERIFY(!file.stopped());
    QVERIFY(file.bytes() == QByteArrayView(content));
}

void tst_PlatformBase::bulkHeapKeepsAllocationsIntact()
{
    // Many small blocks made while the heap grows in large, huge-page steps, nested scopes
    // included: every block keeps its own bytes, before and after the scopes end.
    std::vector<std::unique_ptr<char[]>> blocks;
    {
        BulkHeap outer;
        for (int i = 0; i < 20000; ++i) {
            BulkHeap inner;
            // Blocks are 200 to 499 bytes, but only the first 200 are filled with i % 251, a value
            // that always fits an unsigned char; the check reads every 37th of those bytes.
            blocks.emplace_back(new char[200 + i % 300]);
            std::memset(blocks.back().get(), i % 251, 200);
            // inner is made and ended on each pass while outer spans every pass, and follow is
            // called on both after each allocation.
            inner.follow();
            outer.follow();
        }
    }
    for (int i = 0; i < 20000; ++i)
        for (int k = 0; k < 200; k += 37)
            QCOMPARE(static_cast<unsigned char>(blocks[size_t(i)][size_t(k)]), i % 251);
}

void tst_PlatformBase::pieceReleaseGivesBackHugeTextsInPieces_data()
{
    QTest::addColumn<qsizetype>("chars");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("leastSteps");
    // kPieceChars is the number of UTF-16 units in one piece; three pieces must take at least 2
    // steps, and half a piece must take none.
    constexpr auto kPieceChars = qsizetype(PieceRelease::kPieceBytes / sizeof(char16_t));
    QTest::newRow("huge") << 3 * kPieceChars << false << 2;
    QTest::newRow("within one piece") << kPieceChars / 2 << false << 0;
    // Another string holds the same buffer: it keeps every character.
    QTest::newRow("huge, shared") << 3 * kPieceChars << true << 0;
}

void tst_PlatformBase::pieceReleaseGivesBackHugeTextsInPieces()
{
    QFETCH(qsizetype, chars);
    QFETCH(bool, shared);
    QFETCH(int, leastSteps);
    QString text(chars, QLatin1Char('x'));
    // QString is implicitly shared, so copy holds the same buffer, and release must leave its
    // characters untouched without any steps.
    const QString copy = shared ? text : QString();
    int steps = 0;
    PieceRelease::release(text, [&steps] { ++steps; });
    QVERIFY(text.isNull());
    if (leastSteps == 0)
        QCOMPARE(steps, 0);
    else
        QVERIFY2(steps >= leastSteps, qPrintable(QString::number(steps)));
    if (shared)
        QVERIFY(copy == QString(chars, QLatin1Char('x')));

    // A step that throws ends the release early; the text is emptied all the same.
    QString again(chars, QLatin1Char('y'));
    const QString againCopy = shared ? again : QString();
    bool thrown = false;
    try {
        // The thrown int leaves release and is caught here, yet again is still emptied; it only
        // throws in the rows that take steps.
        PieceRelease::release(again, [] { throw 1; });
    } catch (int) {
        thrown = true;
    }
    QCOMPARE(thrown, leastSteps > 0);
    QVERIFY(again.isNull());
    if (shared)
        QVERIFY(againCopy == QString(chars, QLatin1Char('y')));
}

QTEST_GUILESS_MAIN(tst_PlatformBase)
#include "tst_platformbase.moc"
