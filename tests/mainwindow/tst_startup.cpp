/*
 * Drives application start through Startup::begin and checks what it leaves behind: the
 * application's names and version, exactly one visible top-level window, and the messages recorded
 * by the scripted UI. It also checks that closing the window ends the event loop with exit code 0.
 * Each test builds its own App inside a ScopedScriptedUi, whose recorded calls the tests count.
 * init applies version data and the artwork folder. cleanup closes any window that
 * winMain::existing() still reports and flushes deferred deletes, so the next test starts without
 * one. A log counter and the guarded() wrapper show that an exception thrown in a slot is counted
 * once and logged once without ending the run.
 */
#include "app/App.h"
#include "mainwindow/Startup.h"
#include "mainwindow/winMain.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

// Counts debug-log lines while it lives.
class LogCounter
{
public:
    LogCounter()
    {
        sLines = 0;
        // Keeps the earlier handler so the destructor can restore it; sLines is reset first, so
        // each counter starts from zero.
        mPrevious = qInstallMessageHandler(&LogCounter::handler);
    }
    ~LogCounter() { qInstallMessageHandler(mPrevious); }
    int lines() const { return sLines; }

private:
    // Counts messages of every type and ignores their text; it is static because a
    // QtMessageHandler is a plain function pointer.
    static void handler(QtMsgType, const QMessageLogContext&, const QString&) { ++sLines; }
    // One count shared by every LogCounter, so constructing a second one resets it.
    static inline int sLines = 0;
    QtMessageHandler mPrevious;
};

QWidgetList visibleTopLevels()
{
    QWidgetList out;
    // Hidden top-level widgets are skipped, so leftover hidden windows do not affect the
    // one-window comparisons.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startUpShowsTheMainWindow();
    void missingFileArgumentChangesNothing();
    void existingFileArgumentOpensNoSecondWindow();
    void exceptionInButtonSlotIsAbsorbed();
    void closingTheWindowQuitsWithCodeZero();
    void winMainBuildsANewWindowAfterClose();
};

void TestStartup::init()
{
    App::applyVersionData();
    // The window's artwork, as the resources folder beside the program holds it.
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
}

void TestStartup::cleanup()
{
    if (winMain* window = winMain::existing()) {
        window->close();
        // close() can leave deletion to a deferred delete; delivering DeferredDelete here destroys
        // the window before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TestStartup::startUpShowsTheMainWindow()
{
    ScopedScriptedUi ui;
    App app;
    // An empty argument list, so no file is handed over at start.
    Startup::begin(app, {});
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tolvane"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("4.1.1"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Quorvel"));
    winMain* window = winMain::existing();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tolvane"));
    // Exactly the main window is visible; any extra dialog or second window fails the comparison.
    QCOMPARE(visibleTopLevels(), QWidgetList { window });
    QVERIFY(QApplication::quitOnLastWindowClosed());
    QVERIFY(app.RecentItemsAreSupported());
    QCOMPARE(ui->calls.size(), 0); // no message at start
    // Nothing at start touches the preference database.
    QVERIFY(!QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tolvane/Tolvane.preferences")));
}

void TestStartup::missingFileArgumentChangesNothing()
{
    ScopedScriptedUi ui;
    App app;
    // Two missing paths, one absolute and one relative; each must yield its own message, in
    // argument order.
    Startup::begin(
        app, { QStringLiteral("/nonexistent/contacts.csv"), QStringLiteral("no-such-file.vcf") });
    winMain* window = winMain::existing();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Tolvane"));
    QCOMPARE(visibleTopLevels(), QWidgetList { window });
    // Nothing opens, and the user learns why, file by file.
    QCOMPARE(ui->messages().size(), 2);
    QVERIFY(ui->messages().at(0).contains(QStringLiteral("contacts.csv")));
    QVERIFY(ui->messages().at(1).contains(QStringLiteral("no-such-file.vcf")));
}

void TestStartup::existingFileArgumentOpensNoSecondWindow()
{
    // Handed-over files reach the one main window; none opens another window or crashes.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("contacts.csv"));
    {
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // CRLF line ends. The scope closes the file so its contents are flushed before Startup
        // reads it.
        f.write("Name,Mail\r\nAnna,anna@example.com\r\n");
    }
    ScopedScriptedUi ui;
    App app;
    // The same path twice: a repeated file must still leave one window and no message.
    Startup::begin(app, { csv, csv });
    winMain* window = winMain::existing();
    QVERIFY(window);
    QCOMPARE(visibleTopLevels(), QWidgetList { window });
    QVERIFY(app.RecentItemsAreSupported());
    QCOMPARE(ui->count(QStringLiteral("message")), 0);
}

void TestStartup::exceptionInButtonSlotIsAbsorbed()
{
    ScopedScriptedUi ui;
    App app;
    Startup::begin(app, {});
    winMain* window = winMain::existing();
    // Inside the window whether or not it has a central widget yet.
    QWidget* parent = window->centralWidget() ? window->centralWidget() : window;
    auto* button = new QPushButton(QStringLiteral("Fail"), parent);
    button->show();
    bool ranOn = false;
    QObject::connect(button, &QPushButton::clicked, button, [&] {
        guarded("button", [&] {
            throw IOException(QStringLiteral("disk gone"));
            // Never reached after the throw, so ranOn staying false shows the throw left the
            // lambda.
            ranOn = true;
        });
    });
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The count after the click is compared with this value, so exceptions absorbed earlier in the
    // run do not matter.
    const int absorbed = guardedAbsorbedCount();
    int lines = 0;
    {
        LogCounter log;
        QTest::mouseClick(button, Qt::LeftButton);
        // Read inside the scope, before the destructor restores the previous handler; exactly one
        // line is expected for the absorbed exception.
        lines = log.lines();
    }
    QCOMPARE(guardedAbsorbedCount(), absorbed + 1);
    QCOMPARE(lines, 1);
    QVERIFY(!ranOn);
    QCOMPARE(ui->calls.size(), 0);
    QVERIFY(window->isVisible()); // still running, window still there
}

void TestStartup::closingTheWindowQuitsWithCodeZero()
{
    ScopedScriptedUi ui;
    App app;
    Startup::begin(app, {});
    QPointer<winMain> window = winMain::existing();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Queued with zero delay, so the close runs only once exec() below has started the loop.
    QTimer::singleShot(0, window, [window] { window->close(); });
    // A watchdog: a window that fails to quit the loop must not hang the test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    // 0 means the loop ended through the window's close; the watchdog's 99 would mean it never
    // did.
    QCOMPARE(QApplication::exec(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A null QPointer shows that the closed window was deleted, not only hidden.
    QVERIFY(window.isNull());
}

void TestStartup::winMainBuildsANewWindowAfterClose()
{
    winMain& first = winMain::instance();
    // A second call returns the same object while the window lives.
    QCOMPARE(&winMain::instance(), &first);
    QPointer<winMain> old = &first;
    first.close();
    // Runs the pending deletion, so old is null before instance() is called again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    // Once the old window is gone, instance() yields a new window that is already visible.
    winMain& second = winMain::instance();
    QVERIFY(second.isVisible());
    QCOMPARE(second.windowTitle(), QStringLiteral("Tolvane"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
