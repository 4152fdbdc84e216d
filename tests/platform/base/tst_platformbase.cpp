#include "platform/ui/ScriptedUiServices.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

class tst_PlatformBase : public QObject {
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
};

void tst_PlatformBase::guardedAbsorbsAndLogs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addRow("runtime") << 0;
    QTest::addRow("nil-object") << 1;
    QTest::addRow("std") << 2;
    QTest::addRow("non-exception") << 3;
}

void tst_PlatformBase::guardedAbsorbsAndLogs()
{
    QFETCH(int, kind);
    const int before = guardedAbsorbedCount();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unhandled .* in slot")));
    const bool completed = guarded("slot", [kind] {
        switch (kind) {
        case 0: throw RuntimeException(QStringLiteral("boom"), 7);
        case 1: throw NilObjectException(QStringLiteral("nil"));
        case 2: throw std::runtime_error("std");
        default: throw 42;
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
    QVERIFY_THROWS_EXCEPTION(NilObjectException, requireObject<int>(nullptr, "picture"));
}

void tst_PlatformBase::scriptedServicesAnswerAndRecord()
{
    ScopedScriptedUi ui;
    ui->saveAnswers.push_back(QStringLiteral("/tmp/x.vcf"));
    UiServices::instance().showMessage(QStringLiteral("Hello"), QStringLiteral("why"));
    QCOMPARE(UiServices::instance().chooseSaveFile(QStringLiteral("Save"), QStringLiteral("vCard.vcf"), {}),
             QStringLiteral("/tmp/x.vcf"));
    // Unscripted questions count as cancelled.
    QVERIFY(UiServices::instance().chooseSaveFile(QStringLiteral("Save"), {}, {}).isEmpty());
    QCOMPARE(ui->messages(), QStringList{QStringLiteral("Hello")});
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
    QMetaObject::invokeMethod(this, [&] { ++delivered; }, Qt::QueuedConnection);
    yield(); // straight after a yield: throttled, the event waits
    QCOMPARE(delivered, 0);
    yieldNow();
    QCOMPARE(delivered, 1);
    QMetaObject::invokeMethod(this, [&] { ++delivered; }, Qt::QueuedConnection);
    QTest::qSleep(40);
    yield(); // the throttle has run out
    QCOMPARE(delivered, 2);
}

QTEST_GUILESS_MAIN(tst_PlatformBase)
#include "tst_platformbase.moc"
