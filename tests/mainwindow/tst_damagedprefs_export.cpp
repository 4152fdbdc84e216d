// A user whose preference file is damaged or held by another program opens a CSV file and
// exports it to vCard through the real window's menu: the export still writes its one file,
// and the user hears about the preference file once.
#include "HeldDatabaseLock.h"
#include "MainWindowTestSupport.h"
#include "app/App.h"
#include "app/cPrefs.h"
#include "import/FileTypes1.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sqlite3.h>

namespace
{

// A failing QVERIFY here returns only from this helper; the test is marked failed but goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class tst_DamagedPrefsExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void vCardExportWritesItsOneFile_data();
    void vCardExportWritesItsOneFile();
};

void tst_DamagedPrefsExport::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    FileTypes1::_Initialize();
}

void tst_DamagedPrefsExport::cleanup()
{
    MainWindowTest::closeMainWindow();
}

void tst_DamagedPrefsExport::vCardExportWritesItsOneFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    // Three of the four damaged files are set aside with the same message; the locked file gets
    // its own.
    const QString setAside
        = QStringLiteral("The preferences file was damaged and has been set aside.");
    // Before: every vCard export ended silently, for good.
    QTest::addRow("zero bytes") << "zero bytes" << setAside;
    QTest::addRow("another schema") << "another schema" << setAside;
    // Before: the export quietly switched to one file per contact.
    QTest::addRow("random bytes") << "random bytes" << setAside;
    QTest::addRow("locked by another program")
        << "locked"
        << "The preferences file is in use by another program.";
}

void tst_DamagedPrefsExport::vCardExportWritesItsOneFile()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The previous value is kept so it can be put back at the end of the test.
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    // The test expects the program to keep its preferences at
    // XDG_DATA_HOME/Tolvane/Tolvane.preferences, inside the temporary home.
    const QString folder = home.filePath(QStringLiteral("Tolvane"));
    const QString prefsFile = folder + QStringLiteral("/Tolvane.preferences");
    QVERIFY(QDir().mkpath(folder));
    // Only the locked fixture fills this; the optional keeps the lock held until the end of the
    // test.
    std::optional<HeldDatabaseLock> lock;
    if (fixture == QLatin1String("zero bytes")) {
        writeFile(prefsFile, {});
    } else if (fixture == QLatin1String("random bytes")) {
        // 3000 bytes, each computed from its index, so the same bytes are written on every run.
        QByteArray bytes(3000, 'x');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        writeFile(prefsFile, bytes);
    } else if (fixture == QLatin1String("another schema")) {
        // A real SQLite file that has only a notes table, and none of the tables the preferences
        // code uses.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(prefsFile).constData(), &db), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(db, "CREATE TABLE notes(text);", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else {
        {
            // A proper preferences file is created and closed again before the lock is taken, so
            // the locked file holds real preferences.
            cPrefs earlier(QStringLiteral("Tolvane"));
        }
        lock.emplace(prefsFile);
        QVERIFY(lock->held());
    }

    QTemporaryDir work;
    const QString csv = work.filePath(QStringLiteral("people.csv"));
    // A heading line and three people; the grid is expected to hold the three data rows.
    writeFile(csv, "first name,last name\r\nAnna,Berg\r\nBen,Cole\r\nCara,Dunn\r\n");
    const QString target = work.filePath(QStringLiteral("contacts.vcf"));

    {
        // The App is made after the fixture is written, so its preference store first opens the
        // damaged or locked file.
        App app; // a fresh preference store, opened on first use as the program does
        ScopedScriptedUi ui;
        winMain& window = winMain::instance();
        window.show();
        // The open answer is queued before MI_Open asks for a file.
        ui->openAnswers.push_back({ csv });
        window.MI_Open()->trigger();
        QCOMPARE(window.getLBData()->ListCount(), 3);

        bool singlePreset = false;
        // Records whether the single-file radio button is already chosen when the dialog opens,
        // then presses PushButton1 and returns the dialog's result.
        ui->dialogAnswers.push_back([&singlePreset](QDialog* dialog) {
            singlePreset
                = dialog->findChild<QRadioButton*>(QStringLiteral("RB_singleVcard"))->isChecked();
            dialog->findChild<QPushButton*>(QStringLiteral("PushButton1"))->click();
            return dialog->result();
        });
        ui->saveAnswers.push_back(target);
        window.MI_ExportTovCard()->trigger();
        // Lets any work the export queued run before the results are checked.
        QCoreApplication::processEvents();

        QVERIFY(singlePreset);
        // A folder question would mean one file per contact; none may be asked.
        QCOMPARE(ui->count(QStringLiteral("folder")), 0);
        QFile out(target);
        QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(ui->messages().join(u'|')));
        const QByteArray written = out.readAll();
        QCOMPARE(written.count("BEGIN:VCARD"), 3);
        QVERIFY(written.contains("VERSION:3.0"));
        // The last CSV row becomes a vCard 3.0 card with its name in N order: last name, then
        // first.
        QVERIFY(written.contains("N:Dunn;Cara;;;"));

        // Exactly one message for the whole run, the one this data row names.
        QCOMPARE(ui->messages(), QStringList { message });
        // Every message shown names the preferences file by its path in the platform's own
        // separators.
        for (const ScriptedUiServices::Call& call : ui->calls)
            if (call.kind == QLatin1String("message"))
                QVERIFY2(call.detail.contains(QDir::toNativeSeparators(prefsFile)),
                    qPrintable(call.detail));
        MainWindowTest::closeMainWindow();
    }
    // A locked file is left as it was; a damaged one is renamed aside once, under a name starting
    // Tolvane.preferences.damaged-.
    if (lock) {
        // The other program's file is left as it was.
        QVERIFY(QDir(folder).entryList({ QStringLiteral("*damaged*") }).isEmpty());
    } else {
        QCOMPARE(
            QDir(folder).entryList({ QStringLiteral("Tolvane.preferences.damaged-*") }).size(), 1);
    }
    // Restores the value saved at the start, so later tests see the environment as it was.
    qputenv("XDG_DATA_HOME", previousHome);
}

QTEST_MAIN(tst_DamagedPrefsExport)
#include "tst_damagedprefs_export.moc"
