/*
 * Tests App: its single instance and version data, the build date read as local time, German
 * language detection, and the data folder under XDG_DATA_HOME. They also cover the preference
 * store and export settings, the Open/Init/Close steps with the recent-items hooks, routing of
 * opened documents by file extension, file-open events, and day-before-month detection.
 * ScopedDataHome gives each test an empty data folder, ScopedScriptedUi records what the user
 * would have been shown, and RecordingWindow logs what App asks of the window. cleanup resets the
 * default locale, which several tests change.
 */
#include "AppTestSupport.h"
#include "app/App.h"
#include "app/ArrayExtensions.h"
#include "app/DocumentWindow.h"
#include "app/IntegerExtensions.h"
#include "app/Language.h"
#include "app/SystemInformation.h"
#include "app/cPrefs.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>

#include <ctime>

namespace
{

// Records what App asks of the main window.
class RecordingWindow : public DocumentWindow
{
public:
    bool accept = true;
    // Only file names are logged, not full paths, so the expected lists do not depend on the
    // temporary folder.
    QStringList calls;

    bool checkFile(const QString& path) override
    {
        calls << QStringLiteral("checkFile ") + QFileInfo(path).fileName();
        return accept;
    }
    void openCSVFile(const QString& path) override
    {
        calls << QStringLiteral("csv ") + QFileInfo(path).fileName();
    }
    void openvCardFile(const QString& path) override
    {
        calls << QStringLiteral("vcard ") + QFileInfo(path).fileName();
    }
    void showData() override { calls << QStringLiteral("showData"); }
};

void touch(const QString& path)
{
    QFile f(path);
    // Opening for writing creates an empty file at the path.
    QVERIFY(f.open(QIODevice::WriteOnly));
}

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
        : mPrevious(qgetenv("TZ"))
        , mHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library read TZ again, so local-time conversions use the new zone.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (mHad)
            qputenv("TZ", mPrevious);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray mPrevious;
    bool mHad;
};

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void instanceIsTheObjectMainCreates();
    void buildDateIsTheSameWallClockEverywhere_data();
    void buildDateIsTheSameWallClockEverywhere();
    void languageIsGerman_data();
    void languageIsGerman();
    void appSupportFolder();
    void appSupportFolderBlockedByFile();
    void appSupportFolderOnNewAccount();
    void appSupportFolderCannotBeCreated();
    void prefsCreatedOnFirstReadOnly();
    void exportPreferencesOfNewStore();
    void exportFormat_data();
    void exportFormat();
    void exportPreferencesUnconnectable();
    void initSwitchesAutoQuitAndRecentItems();
    void initFailureSkipsLaterSteps();
    void openDocumentRoutesByKind_data();
    void openDocumentRoutesByKind();
    void openDocumentOfMissingFileOnlyTellsTheUser_data();
    void openDocumentOfMissingFileOnlyTellsTheUser();
    void fileOpenEventReachesOpenDocument();
    void closeSavesRecentItemsOnlyAfterInit();
    void recentItemsFile();
    void dateBeforeMonth_data();
    void dateBeforeMonth();
    void dateBeforeMonthIsRemembered();
    void smallHelpers();
};

void TestApp::cleanup()
{
    // languageIsGerman and dateBeforeMonthIsRemembered change the process-wide default locale;
    // resetting it keeps later tests unaffected.
    QLocale::setDefault(QLocale::c());
}

void TestApp::instanceIsTheObjectMainCreates()
{
    App app;
    // Constructing an App makes it the object that App::instance returns.
    QCOMPARE(&App::instance(), &app);
    App::applyVersionData();
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tolvane"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("4.1.1"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Quorvel"));
    // UnhandledException returns true for both a runtime exception and a key-not-found exception.
    QVERIFY(app.UnhandledException(RuntimeException(QStringLiteral("x"))));
    QVERIFY(app.UnhandledException(KeyNotFoundException(QStringLiteral("k"))));
}

void TestApp::buildDateIsTheSameWallClockEverywhere_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("utcSeconds");
    // 1619774692 is 2021-04-30 09:24:52 UTC: 1609459200 for the start of 2021, plus 119 days
    // (10281600), plus 33892 seconds.
    QTest::addRow("UTC") << QByteArray("UTC") << qint64(1619774692);
    // New York in daylight time is UTC-4, so the same wall clock falls 4 hours later in UTC.
    QTest::addRow("New York (daylight time)")
        << QByteArray("America/New_York") << qint64(1619774692 + 4 * 3600);
    QTest::addRow("Tokyo") << QByteArray("Asia/Tokyo") << qint64(1619774692 - 9 * 3600);
}

void TestApp::buildDateIsTheSameWallClockEverywhere()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, utcSeconds);
    ScopedTimeZone tz(zone.constData());
    const QDateTime built = App::BuildDate();
    QCOMPARE(built.date(), QDate(2021, 4, 30));
    QCOMPARE(built.time(), QTime(9, 24, 52));
    // The wall clock is the same in every zone and only the epoch seconds move, so the build date
    // is read as local time.
    QCOMPARE(built.toSecsSinceEpoch(), utcSeconds);
}

void TestApp::languageIsGerman_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("german");
    QTest::addRow("de_DE") << "de_DE" << true;
    QTest::addRow("de_AT") << "de_AT" << true;
    QTest::addRow("de_CH") << "de_CH" << true;
    // The language decides and the country does not: English in Germany is not German.
    QTest::addRow("en_DE") << "en_DE" << false;
    QTest::addRow("en_US") << "en_US" << false;
    QTest::addRow("C") << "C" << false;
}

void TestApp::languageIsGerman()
{
    QFETCH(QString, locale);
    QFETCH(bool, german);
    QLocale::setDefault(QLocale(locale));
    // Makes sure the locale took effect before App is asked.
    QCOMPARE(QLocale().name().left(2), locale.left(2));
    QCOMPARE(App::languageIsGerman(), german);
}

void TestApp::appSupportFolder()
{
    ScopedDataHome home;
    App app;
    const QString expected = home.path() + QStringLiteral("/Tolvane");
    // With false, only the path is computed; the next check finds the home folder still empty,
    // hidden entries included.
    QCOMPARE(app.AppSupportFolder(false), expected);
    QVERIFY(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // With true, the folder is created; asking again afterwards gives the same path.
    QCOMPARE(app.AppSupportFolder(true), expected);
    QVERIFY(QFileInfo(expected).isDir());
    QCOMPARE(app.AppSupportFolder(false), expected);
}

void TestApp::appSupportFolderBlockedByFile()
{
    ScopedDataHome home;
    const QString item = home.path() + QStringLiteral("/Tolvane");
    touch(item);
    App app;
    for (bool create : { false, true }) {
        // ignoreMessage makes the test fail if this debug line is not logged, and it is expected
        // once per create flag.
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("App data folder not a dir at: ") + item));
        QCOMPARE(app.AppSupportFolder(create), item);
    }
    // The blocking file is left in place, and the path is still returned.
    QVERIFY(QFileInfo(item).isFile());
}

void TestApp::appSupportFolderOnNewAccount()
{
    // The data folder itself does not exist yet, as on a freshly made account.
    ScopedDataHome home;
    const QString base = home.path() + QStringLiteral("/new/.local/share");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Set on top of ScopedDataHome, whose destructor puts back the value from before the test even
    // if a check returns early.
    qputenv("XDG_DATA_HOME", QFile::encodeName(base));
    App app;
    QCOMPARE(app.AppSupportFolder(false), base + QStringLiteral("/Tolvane"));
    // Computing the path with false creates none of the missing parent folders.
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/new")));
    // With true, the whole missing chain below home is created.
    QCOMPARE(app.AppSupportFolder(true), base + QStringLiteral("/Tolvane"));
    QVERIFY(QFileInfo(base + QStringLiteral("/Tolvane")).isDir());
    qputenv("XDG_DATA_HOME", previous);
}

void TestApp::appSupportFolderCannotBeCreated()
{
    // A plain file where a parent folder belongs: nothing can be created below it.
    ScopedDataHome home;
    // A plain file where a parent folder belongs makes creating the folder fail.
    touch(home.path() + QStringLiteral("/blocked"));
    const QString base = home.path() + QStringLiteral("/blocked/share");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(base));
    App app;
    const QString item = base + QStringLiteral("/Tolvane");
    QTest::ignoreMessage(
        QtDebugMsg, qPrintable(QStringLiteral("Can't create App data folder at: ") + item));
    // Even when it cannot be created, the path is returned and the failure is logged.
    QCOMPARE(app.AppSupportFolder(true), item);
    QVERIFY(!QFileInfo::exists(item));
    qputenv("XDG_DATA_HOME", previous);
}

void TestApp::prefsCreatedOnFirstReadOnly()
{
    ScopedDataHome home;
    ScopedScriptedUi ui;
    {
        App app;
        // Init alone does not create the data folder.
        app.Init();
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/Tolvane")));
    }
    App app;
    cPrefs& first = app.Prefs();
    // Later calls return the same store object, and the first call creates the file.
    QCOMPARE(&app.Prefs(), &first);
    QCOMPARE(first.filePath(), home.prefsFile());
    QVERIFY(QFileInfo::exists(home.prefsFile()));
    // Creating a new store shows the user nothing.
    QCOMPARE(ui->calls.size(), 0);
}

void TestApp::exportPreferencesOfNewStore()
{
    ScopedDataHome home;
    App app;
    QCOMPARE(app.getIsSingleFileExportPreferred(), true);
    QCOMPARE(app.getPreferredExportFormat(), SystemInformation::evCardFormatVersion::version30);
    QCOMPARE(app.getUserWantsCustomFieldsExportedToNotesField(), true);
    // Reading the defaults writes no rows into the file.
    QCOMPARE(PrefsFile::rows(home.prefsFile()), QStringList());

    // The key is written in a different case from exportToSingleFile, yet the getter below answers
    // false.
    app.Prefs().setStringValue(QStringLiteral("EXPORTTOSINGLEFILE"), QStringLiteral("false"));
    app.Prefs().setStringValue(
        QStringLiteral("UserWantsCustomFieldsExportedToNotesField"), QStringLiteral("TRUE"));
    QCOMPARE(app.getIsSingleFileExportPreferred(), false);
    QCOMPARE(app.getUserWantsCustomFieldsExportedToNotesField(), true);
    app.Prefs().setStringValue(QStringLiteral("exportToSingleFile"), QStringLiteral("yes"));
    // "yes" does not turn the setting back to true.
    QCOMPARE(app.getIsSingleFileExportPreferred(), false);
}

void TestApp::exportFormat_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("version");
    // Only the exact texts "2.1", "3.0" and "4.0" map to 0, 1 and 2; any other text, including one
    // with a leading blank, gives 1, which is 3.0.
    QTest::addRow("2.1") << "2.1" << qint64(0);
    QTest::addRow("3.0") << "3.0" << qint64(1);
    QTest::addRow("4.0") << "4.0" << qint64(2);
    QTest::addRow("other version") << "5.0" << qint64(1);
    QTest::addRow("bare major") << "4" << qint64(1);
    QTest::addRow("empty") << "" << qint64(1);
    QTest::addRow("blank before 2.1") << " 2.1" << qint64(1);
}

void TestApp::exportFormat()
{
    QFETCH(QString, stored);
    QFETCH(qint64, version);
    ScopedDataHome home;
    App app;
    app.Prefs().setStringValue(QStringLiteral("exportFormat"), stored);
    QCOMPARE(qint64(app.getPreferredExportFormat()), version);
}

void TestApp::exportPreferencesUnconnectable()
{
    ScopedDataHome home;
    // A folder at the database path means the store cannot be opened.
    QVERIFY(QDir().mkpath(home.prefsFile())); // a folder where the database file belongs
    ScopedScriptedUi ui;
    App app;
    // The defaults, never the answers of an empty text: one file, 3.0, custom fields in notes.
    QCOMPARE(app.getIsSingleFileExportPreferred(), true);
    QCOMPARE(app.getPreferredExportFormat(), SystemInformation::evCardFormatVersion::version30);
    QCOMPARE(app.getUserWantsCustomFieldsExportedToNotesField(), true);
    // Runs pending events so that any queued notice reaches the scripted UI before its messages
    // are read.
    QCoreApplication::processEvents();
    QCOMPARE(ui->messages(),
        QStringList { QStringLiteral("The preferences file was damaged and has been set aside.") });
    // The folder has been moved aside and a real database file created in its place.
    QVERIFY(QFileInfo(home.prefsFile()).isFile());
}

void TestApp::initSwitchesAutoQuitAndRecentItems()
{
    App app;
    int initCalls = 0;
    app.setRecentItemsHooks([&] { ++initCalls; }, [] {});
    // Cleared first, so the check below shows that Open turned it back on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(!app.RecentItemsAreSupported());
    app.Open();
    QVERIFY(app.RecentItemsAreSupported());
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    // Open runs the init hook once and marks recent items as supported.
    QCOMPARE(initCalls, 1);
    app.Init();
    // Init runs the hook again on a second call; nothing stops it from repeating.
    QCOMPARE(initCalls, 2);
}

void TestApp::initFailureSkipsLaterSteps()
{
    App app;
    int saves = 0;
    app.setRecentItemsHooks(
        [] { throw IOException(QStringLiteral("no folder")); }, [&] { ++saves; });
    // guarded returns false because the init hook throws.
    QVERIFY(!guarded("test", [&] { app.Init(); }));
    // The failing step came after auto-quit, so the list counts as supported and is saved.
    QVERIFY(app.RecentItemsAreSupported());
    app.Close();
    // Close still saves, because the support flag was set before the failing step.
    QCOMPARE(saves, 1);
}

void TestApp::openDocumentRoutesByKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("calls");
    // The extension decides the route, in any case: csv opens as CSV, vcf or vcard as vCard, and
    // anything else goes to showData. A false checkFile stops there.
    QTest::addRow("csv") << "list.csv" << true
                         << QStringList { "checkFile list.csv", "csv list.csv" };
    QTest::addRow("CSV upper case")
        << "LIST.CSV" << true << QStringList { "checkFile LIST.CSV", "csv LIST.CSV" };
    QTest::addRow("vcf") << "cards.vcf" << true
                         << QStringList { "checkFile cards.vcf", "vcard cards.vcf" };
    QTest::addRow("VCARD") << "cards.VCARD" << true
                           << QStringList { "checkFile cards.VCARD", "vcard cards.VCARD" };
    QTest::addRow("xlsx") << "book.xlsx" << true
                          << QStringList { "checkFile book.xlsx", "showData" };
    QTest::addRow("refused") << "notes.txt" << false << QStringList { "checkFile notes.txt" };
    // There, but no file to read: the window's check says why.
    QTest::addRow("folder") << "folder.csv" << false << QStringList { "checkFile folder.csv" };
}

void TestApp::openDocumentRoutesByKind()
{
    QFETCH(QString, name);
    QFETCH(bool, accept);
    QFETCH(QStringList, calls);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Rows whose name starts with "folder" get a directory, so checkFile sees an existing path
    // that is not a file.
    if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkpath(path));
    else
        touch(path);
    App app;
    RecordingWindow window;
    window.accept = accept;
    app.setWindowAccess([&] { return &window; });
    app.OpenDocument(path);
    QCOMPARE(window.calls, calls);
    // OpenDocument runs Init before it routes an existing path.
    QVERIFY(app.RecentItemsAreSupported()); // Init ran first
}

void TestApp::openDocumentOfMissingFileOnlyTellsTheUser_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("told");
    QTest::addRow("missing") << QStringLiteral("/nonexistent/folder/list.csv") << true;
    // An empty path is ignored without telling the user.
    QTest::addRow("empty") << QString() << false;
}

void TestApp::openDocumentOfMissingFileOnlyTellsTheUser()
{
    QFETCH(QString, path);
    QFETCH(bool, told);
    ScopedScriptedUi ui;
    App app;
    int accessed = 0;
    RecordingWindow window;
    app.setWindowAccess([&] {
        ++accessed;
        return &window;
    });
    app.OpenDocument(path);
    // For a missing file the window is never asked for, and Init does not run.
    QCOMPARE(accessed, 0);
    QVERIFY(!app.RecentItemsAreSupported()); // Init did not run
    if (told)
        QCOMPARE(ui->messages(),
            QStringList { Language::LoadString(
                Language::kFileNotFound(), { QDir::toNativeSeparators(path) }) });
    else
        QCOMPARE(ui->calls.size(), 0);
}

void TestApp::fileOpenEventReachesOpenDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.vcf"));
    touch(path);
    App app;
    RecordingWindow window;
    app.setWindowAccess([&] { return &window; });
    QFileOpenEvent event(path);
    // A file-open event sent to the application ends up in OpenDocument and is routed like a
    // direct call.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    QCOMPARE(window.calls, (QStringList { "checkFile a.vcf", "vcard a.vcf" }));

    // An exception in the window's handling is absorbed, not passed into the event loop.
    window.calls.clear();
    app.setWindowAccess(
        []() -> DocumentWindow* { throw NilObjectException(QStringLiteral("no window")); });
    const int absorbed = guardedAbsorbedCount();
    QFileOpenEvent again(path);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &again);
    // The throw is absorbed by guarded and counted once, so sendEvent returns normally.
    QCOMPARE(guardedAbsorbedCount(), absorbed + 1);
}

void TestApp::closeSavesRecentItemsOnlyAfterInit()
{
    App app;
    int saves = 0;
    app.setRecentItemsHooks([] {}, [&] { ++saves; });
    // Close before Init does not save the recent items.
    app.Close();
    QCOMPARE(saves, 0);
    app.Init();
    app.Close();
    QCOMPARE(saves, 1);
}

void TestApp::recentItemsFile()
{
    ScopedDataHome home;
    App app;
    // Asking for the file path also creates the data folder, as the next check shows.
    QCOMPARE(app.RecentItemsFile(), home.path() + QStringLiteral("/Tolvane/RecentItems2"));
    QVERIFY(QFileInfo(home.path() + QStringLiteral("/Tolvane")).isDir());
}

void TestApp::dateBeforeMonth_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("dayFirst");
    // Day first for dotted German, British and French dates; month first for US, and year first
    // for Japanese and Swedish ISO, count as not day first.
    QTest::addRow("German dots") << "de_DE" << true;
    QTest::addRow("British slashes") << "en_GB" << true;
    QTest::addRow("French") << "fr_FR" << true;
    QTest::addRow("US month first") << "en_US" << false;
    QTest::addRow("Japanese year first") << "ja_JP" << false;
    QTest::addRow("Swedish ISO") << "sv_SE" << false;
}

void TestApp::dateBeforeMonth()
{
    QFETCH(QString, locale);
    QFETCH(bool, dayFirst);
    QCOMPARE(SystemInformation::dateBeforeMonthIn(QLocale(locale)), dayFirst);
}

void TestApp::dateBeforeMonthIsRemembered()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // The first answer is kept: it stays true after the default switches to US English.
    QCOMPARE(SystemInformation::DateBeforeMonth(), true);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QCOMPARE(SystemInformation::DateBeforeMonth(), true);
}

void TestApp::smallHelpers()
{
    QVERIFY(IntegerExtensions::IsAnyOf(3, { 1, 3 }));
    QVERIFY(!IntegerExtensions::IsAnyOf(2, { 1, 3 }));
    QVERIFY(!IntegerExtensions::IsAnyOf(2, {}));
    QCOMPARE(ArrayExtensions::Sum(QList<qint64> { 40, 60, 25 }), qint64(125));
    QCOMPARE(ArrayExtensions::Sum(QList<qint64> {}), qint64(0));
    // A null list sums to 0, the same as an empty list.
    QCOMPARE(ArrayExtensions::Sum(nullptr), qint64(0));
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
