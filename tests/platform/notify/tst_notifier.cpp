/*
 * Tests the notification layer in three parts. Notifier::configureAUMI joins four parts with dots.
 * A ScopedNotifier swaps the process-wide Notifier::instance() for its lifetime. DBusNotifier
 * fails quietly when its session bus cannot be reached. initTestCase points the session bus
 * address at a path that does not exist before any test runs, so every later DBusNotifier sees it.
 */
#include "platform/notify/DBusNotifier.h"
#include "platform/notify/Notifier.h"

#include <QTest>

namespace
{

// Always reports available and every show() as successful. A true answer from instance() therefore
// proves this notifier was installed.
class FixedNotifier final : public Notifier
{
public:
    bool available() override { return true; }
    bool show(const QString&, const QString&, const QStringList&, const QString&) override
    {
        return true;
    }
};

} // namespace

class TestNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identifier_data();
    void identifier();
    void installedNotifierIsUsedAndRestored();
    void desktopNotifierWithoutSessionBus();
};

void TestNotifier::initTestCase()
{
    // As on build machines: the session bus named here does not answer.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolvane-test-bus");
}

void TestNotifier::identifier_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("expected");
    QTest::addRow("program") << QStringList { "tolvane.app", "Tolvane", "Tolvane", "4.1.1" }
                             << "tolvane.app.Tolvane.Tolvane.4.1.1";
    QTest::addRow("empty-sub-name")
        << QStringList { "example.org", "App", "", "1" } << "example.org.App..1";
}

void TestNotifier::identifier()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, expected);
    QCOMPARE(Notifier::configureAUMI(parts[0], parts[1], parts[2], parts[3]), expected);
}

void TestNotifier::installedNotifierIsUsedAndRestored()
{
    // The default instance answers false both before and after the scope. The true answers inside
    // can only come from FixedNotifier, and leaving the scope puts the default back.
    QVERIFY(!Notifier::instance().available());
    QVERIFY(!Notifier::instance().show(QStringLiteral("a"), QStringLiteral("b"), {}, {}));
    {
        ScopedNotifier scope(std::make_unique<FixedNotifier>());
        QVERIFY(Notifier::instance().available());
        QVERIFY(Notifier::instance().show(QStringLiteral("a"), QStringLiteral("b"), {}, {}));
    }
    QVERIFY(!Notifier::instance().available());
}

void TestNotifier::desktopNotifierWithoutSessionBus()
{
    DBusNotifier notifier;
    QVERIFY(!notifier.available());
    // Handing a notification over fails quietly rather than raising or blocking.
    QVERIFY(!notifier.show(QStringLiteral("Tolvane"), QStringLiteral("id"),
        { QStringLiteral("Tolvane"), QStringLiteral("3 rows") }, QString()));
}

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
