/*
 * Checks the main window's column-assign alert slot. It is empty when the window opens and accepts
 * only a ColumnAssignAlert, even one passed through an NSAlert pointer. A plain NSAlert throws
 * TypeMismatchException and leaves the stored alert in place, nullptr clears the slot, and closing
 * the window releases the alert it held. Each test starts and ends with no main window, and tab
 * animations run on a fake clock set once for the whole case.
 */
#include "MainWindowTestSupport.h"

#include "addressbook/ColumnAssignAlert.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QTest>

using namespace MainWindowTest;

class TestColumnAssignAlertWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noAlertWhenTheWindowOpens();
    void onlyAColumnAssignAlertIsStored();
    void closingTheWindowReleasesTheAlert();

private:
    winMain& openWindow();
    FakeTicks mClock;
};

void TestColumnAssignAlertWindow::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    // The clock is a member, so it outlives every window the tests open.
    CustomTabPanelTabs::setTickSource(&mClock);
}

void TestColumnAssignAlertWindow::init()
{
    closeMainWindow();
}

void TestColumnAssignAlertWindow::cleanup()
{
    closeMainWindow();
}

winMain& TestColumnAssignAlertWindow::openWindow()
{
    // The scripted UI lives only while the window opens, answering anything opening would ask.
    ScopedScriptedUi ui;
    winMain& window = winMain::instance();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("main window not exposed");
    return window;
}

void TestColumnAssignAlertWindow::noAlertWhenTheWindowOpens()
{
    QVERIFY(!openWindow().columnAssignAlert());
}

void TestColumnAssignAlertWindow::onlyAColumnAssignAlertIsStored()
{
    winMain& window = openWindow();
    QVERIFY_THROWS_EXCEPTION(
        TypeMismatchException, window.setColumnAssignAlert(std::make_shared<NSAlert>()));
    QVERIFY(!window.columnAssignAlert());

    const auto alert = std::make_shared<ColumnAssignAlert>();
    window.setColumnAssignAlert(alert);
    QCOMPARE(window.columnAssignAlert().get(), alert.get());

    // A refused alert leaves the stored one in place.
    QVERIFY_THROWS_EXCEPTION(
        TypeMismatchException, window.setColumnAssignAlert(std::make_shared<NSAlert>()));
    QCOMPARE(window.columnAssignAlert().get(), alert.get());

    // Accepted because the object is a ColumnAssignAlert, though the pointer's declared type is
    // NSAlert.
    const std::shared_ptr<NSAlert> asBase = std::make_shared<ColumnAssignAlert>();
    window.setColumnAssignAlert(asBase);
    QCOMPARE(window.columnAssignAlert().get(), asBase.get());

    window.setColumnAssignAlert(nullptr);
    QVERIFY(!window.columnAssignAlert());
}

void TestColumnAssignAlertWindow::closingTheWindowReleasesTheAlert()
{
    // A weak pointer observes the alert without keeping it alive, so it can show when the window
    // lets go.
    std::weak_ptr<ColumnAssignAlert> held;
    {
        auto alert = std::make_shared<ColumnAssignAlert>();
        held = alert;
        openWindow().setColumnAssignAlert(alert);
    }
    // Once the block ends, the window's copy is the only one left, and it still keeps the alert
    // alive.
    QVERIFY(!held.expired());
    closeMainWindow();
    QVERIFY(!winMain::existing());
    QVERIFY(held.expired());
    // A new window after the close starts with no alert.
    QVERIFY(!openWindow().columnAssignAlert());
}

QTEST_MAIN(TestColumnAssignAlertWindow)
#include "tst_columnassignalert_window.moc"
