/*
 * Exercises cPrefs, a key/value preference store kept in an SQLite file, through its public
 * getters and setters and through a scripted UI that records every message it shows. Each test
 * makes a fresh data home, opens one or more cPrefs on the name "Tolvane", and then checks the
 * file with PrefsFile helpers and the recorded UI calls. The first tests cover key case, text
 * forms of booleans, numbers, colours and pictures, and quoting. The later ones plant a damaged,
 * locked, unwritable or misplaced file, or break it mid-run, and check which message appears,
 * whether the store falls back to memory, and what is left on disk.
 */
#include "AnotherUser.h"
#include "AppTestSupport.h"
#include "FileSizeLimit.h"
#include "HeldDatabaseLock.h"
#include "app/cPrefs.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace
{
// The exact table definition the store is expected to create, compared verbatim against
// PrefsFile::tables and also used to build the large sound store in fillManyRows.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE tblPreferences(id integer PRIMARY KEY AUTOINCREMENT,key varchar,value varchar)");

QByteArray readAll(const QString& file)
{
    QFile f(file);
    // An unopenable file reads as an empty array, so a missing file and a zero-byte file compare
    // equal here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The same bytes on every run, never the start of an SQLite file.
QByteArray randomBytes(int size)
{
    // Seeding with the size makes the bytes repeat for one size and differ between sizes: 300, 301
    // and 302 give three distinct contents, which damagedStoresNeverReplaceAnEarlierOne depends
    // on.
    QRandomGenerator generator { quint32(size) };
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    // Forcing the first byte off the SQLite header's first character guarantees the file is never
    // taken for a database.
    bytes[0] = 'x';
    return bytes;
}

// A sound store large enough to span several pages.
void fillManyRows(const QString& file)
{
    // The table must exist before the inserts, so it is created in its own call.
    PrefsFile::exec(file, (kCreateTable.toUtf8() + ";").constData());
    QByteArray sql = "BEGIN;";
    // 200 rows of about 100 value bytes each come to well over 20000 bytes, so the caller's check
    // of more than four 4096-byte pages holds.
    for (int i = 0; i < 200; ++i)
        sql += "INSERT INTO tblPreferences(key,value) VALUES ('K" + QByteArray::number(i) + "','"
            + QByteArray(100, 'v') + "');";
    sql += "COMMIT;";
    PrefsFile::exec(file, sql.constData());
}

} // namespace

// Qt Test runs each private slot as a test; every slot named with _data supplies the rows for the
// slot of the same name without the suffix.
class TestPrefs : public QObject
{
    Q_OBJECT

private slots:
    void newStoreHoldsExactlyTheTable();
    void secondStoreReadsFirstStoresValues();
    void keysAreUpperCaseAndOneRowPerKey();
    void booleanReading_data();
    void booleanReading();
    void integerReading_data();
    void integerReading();
    void numberAndColourRoundTrip();
    void quotesNeverTouchOtherRows_data();
    void quotesNeverTouchOtherRows();
    void deleteValue();
    void pictures();
    void troubledStore_data();
    void troubledStore();
    void damagedStoresNeverReplaceAnEarlierOne();
    void lockedStore_data();
    void lockedStore();
    void failureDuringTheRun_data();
    void failureDuringTheRun();
};

void TestPrefs::newStoreHoldsExactlyTheTable()
{
    ScopedDataHome home;
    ScopedScriptedUi ui;
    {
        // Opening the store and only reading from it; each getter must hand back its default and
        // must not write that default as a row.
        cPrefs prefs(QStringLiteral("Tolvane"));
        QCOMPARE(prefs.filePath(), home.prefsFile());
        QCOMPARE(prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0")),
            QStringLiteral("3.0"));
        QCOMPARE(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true), true);
        QCOMPARE(prefs.getIntegerValue(QStringLiteral("count"), -7), qint64(-7));
        QVERIFY(!prefs.hasKey(QStringLiteral("exportFormat")));
    }
    // After the store is destroyed the file holds exactly one table and no rows, showing that
    // reads alone never add rows.
    QCOMPARE(PrefsFile::tables(home.prefsFile()), QStringList { kCreateTable });
    QCOMPARE(PrefsFile::rows(home.prefsFile()), QStringList());
    // A healthy first start must show nothing to the user.
    QCOMPARE(ui->calls.size(), 0);
}

void TestPrefs::secondStoreReadsFirstStoresValues()
{
    ScopedDataHome home;
    ScopedScriptedUi ui;
    {
        cPrefs first(QStringLiteral("Tolvane"));
        // The key is written with an upper-case E and read back with a lower-case e by a second
        // instance, so lookup ignores case across instances and across the file.
        first.setStringValue(QStringLiteral("21Encoding"), QStringLiteral("windows-1252"));
    }
    cPrefs second(QStringLiteral("Tolvane"));
    QCOMPARE(second.getStringValue(QStringLiteral("21encoding"), QStringLiteral("UTF-8")),
        QStringLiteral("windows-1252"));
    QCOMPARE(PrefsFile::tables(home.prefsFile()), QStringList { kCreateTable });
    QCOMPARE(ui->calls.size(), 0);
}

void TestPrefs::keysAreUpperCaseAndOneRowPerKey()
{
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    // Counts emissions so the test can check that each set, including an update of an existing
    // key, signals once.
    QSignalSpy changed(&prefs, &cPrefs::PreferencesChanged);
    prefs.setBooleanValue(QStringLiteral("exportToSingleFile"), true);
    QCOMPARE(prefs.getBooleanValue(QStringLiteral("EXPORTTOSINGLEFILE"), false), true);
    // The stored key is the upper-cased form and the boolean is written as the text True.
    QCOMPARE(PrefsFile::rows(home.prefsFile()),
        QStringList { QStringLiteral("EXPORTTOSINGLEFILE=True") });

    prefs.setBooleanValue(QStringLiteral("ExportToSingleFile"), false);
    QVERIFY(prefs.hasKey(QStringLiteral("exporttosinglefile")));
    // A second set with different case updates the one row instead of adding another.
    QCOMPARE(PrefsFile::rows(home.prefsFile()),
        QStringList { QStringLiteral("EXPORTTOSINGLEFILE=False") });
    QCOMPARE(changed.count(), 2);
}

void TestPrefs::booleanReading_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    QTest::addRow("True") << "True" << true;
    QTest::addRow("TRUE") << "TRUE" << true;
    QTest::addRow("true") << "true" << true;
    QTest::addRow("False") << "False" << false;
    // Only a case-insensitive match of the text true reads as true; digits, other words and any
    // padding read as false.
    QTest::addRow("digit one") << "1" << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("yes") << "yes" << false;
    QTest::addRow("padded") << " True" << false;
}

void TestPrefs::booleanReading()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    prefs.setStringValue(QStringLiteral("flag"), stored);
    // The default must not leak into a stored value's reading.
    QCOMPARE(prefs.getBooleanValue(QStringLiteral("flag"), !expected), expected);
}

void TestPrefs::integerReading_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("expected");
    // The expected values match reading the text as a floating-point number and truncating toward
    // zero, with results pinned to the qint64 limits and with 0 for text that is not a number.
    QTest::addRow("12.9 truncates") << "12.9" << qint64(12);
    QTest::addRow("-12.9 truncates toward zero") << "-12.9" << qint64(-12);
    QTest::addRow("plain") << "42" << qint64(42);
    QTest::addRow("exponent") << "1e3" << qint64(1000);
    // 2^53 is 9007199254740992; past it a double cannot hold every integer, so 9007199254740993
    // comes back as 9007199254740992.
    QTest::addRow("beyond 2^53 loses low digits")
        << "9007199254740993" << qint64(9007199254740992LL);
    QTest::addRow("not a number") << "abc" << qint64(0);
    QTest::addRow("empty") << "" << qint64(0);
    QTest::addRow("huge saturates") << "1e30" << std::numeric_limits<qint64>::max();
    QTest::addRow("huge negative saturates") << "-1e30" << std::numeric_limits<qint64>::min();
}

void TestPrefs::integerReading()
{
    QFETCH(QString, stored);
    QFETCH(qint64, expected);
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    prefs.setStringValue(QStringLiteral("n"), stored);
    // The default 5 appears in no expected value, so every row checks the stored text rather than
    // the fallback.
    QCOMPARE(prefs.getIntegerValue(QStringLiteral("n"), 5), expected);
}

void TestPrefs::numberAndColourRoundTrip()
{
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    // A value beyond 32 bits checks that integers are not narrowed on the way to or from text.
    prefs.setIntegerValue(QStringLiteral("int"), -1234567890123LL);
    prefs.setDoubleValue(QStringLiteral("double"), 0.1 + 0.2);
    prefs.setSingleValue(QStringLiteral("single"), 3.14159f);
    // The alpha value 40 is included so a colour form that dropped alpha would fail the
    // comparison.
    prefs.setColorValue(QStringLiteral("colour"), QColor(10, 20, 30, 40));
    QCOMPARE(prefs.getIntegerValue(QStringLiteral("int"), 0), -1234567890123LL);
    QCOMPARE(prefs.getDoubleValue(QStringLiteral("double"), 0), 0.1 + 0.2);
    QCOMPARE(prefs.getSingleValue(QStringLiteral("single"), 0), 3.14159f);
    QCOMPARE(prefs.getColorValue(QStringLiteral("colour"), Qt::white), QColor(10, 20, 30, 40));
    // Defaults go through the same text form.
    QCOMPARE(prefs.getDoubleValue(QStringLiteral("none"), -2.5), -2.5);
    QCOMPARE(prefs.getColorValue(QStringLiteral("none"), QColor(1, 2, 3)), QColor(1, 2, 3));
}

void TestPrefs::quotesNeverTouchOtherRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Text that would end the statement and drop the table if it were pasted into SQL; it is used
    // as both key and value.
    const QString drop = QStringLiteral("'); DROP TABLE tblPreferences;--");
    QTest::addRow("in key and value") << drop << drop;
    QTest::addRow("quote in value") << "name"
                                    << "O'Brien";
    QTest::addRow("where clause in key") << "x' OR '1'='1"
                                         << "hit";
    QTest::addRow("non-latin") << "Grüße" << QString::fromUtf8("Ünïcödé €");
}

void TestPrefs::quotesNeverTouchOtherRows()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    // Two unrelated rows serve as witnesses: any set or delete that reached beyond its own key
    // would change or remove them.
    prefs.setStringValue(QStringLiteral("exportFormat"), QStringLiteral("2.1"));
    prefs.setStringValue(QStringLiteral("other"), QStringLiteral("kept"));
    prefs.setStringValue(key, value);
    QCOMPARE(prefs.getStringValue(key, QString()), value);
    prefs.setStringValue(key, value + value); // the update path too
    QCOMPARE(prefs.getStringValue(key, QString()), value + value);
    QCOMPARE(
        prefs.getStringValue(QStringLiteral("exportFormat"), QString()), QStringLiteral("2.1"));
    QCOMPARE(prefs.getStringValue(QStringLiteral("other"), QString()), QStringLiteral("kept"));
    // Deleting the odd key must leave exactly the two witness rows, which also shows that neither
    // the insert, the update nor the delete was read as SQL.
    prefs.deleteValue(key);
    QCOMPARE(PrefsFile::rows(home.prefsFile()),
        (QStringList { QStringLiteral("EXPORTFORMAT=2.1"), QStringLiteral("OTHER=kept") }));
}

void TestPrefs::deleteValue()
{
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    prefs.setStringValue(QStringLiteral("a"), QStringLiteral("1"));
    // Deleting a missing key throws KeyNotFoundException and leaves the existing row alone.
    QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, prefs.deleteValue(QStringLiteral("b")));
    QCOMPARE(PrefsFile::rows(home.prefsFile()), QStringList { QStringLiteral("A=1") });
    // Deletion matches keys without regard to case, like every other lookup.
    prefs.deleteValue(QStringLiteral("A"));
    QVERIFY(!prefs.hasKey(QStringLiteral("a")));
    QCOMPARE(PrefsFile::rows(home.prefsFile()), QStringList());
}

void TestPrefs::pictures()
{
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(200, 10, 60));
    picture.setPixelColor(3, 4, Qt::blue);

    // Without a default, a missing picture key throws instead of returning a null image.
    QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, prefs.getPictureValue(QStringLiteral("pic")));
    // With a pointer to a default image, the missing key yields that image; the comparison
    // converts to ARGB32 because the returned image's format is not fixed.
    const QImage fromDefault = prefs.getPictureValue(QStringLiteral("pic"), &picture);
    QCOMPARE(fromDefault.convertToFormat(QImage::Format_ARGB32), picture);

    // A null image is refused with NilObjectException, and the check that follows shows nothing
    // was stored.
    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, prefs.setPictureValue(QStringLiteral("pic"), QImage()));
    QVERIFY(!prefs.hasKey(QStringLiteral("pic")));

    prefs.setPictureValue(QStringLiteral("pic"), picture);
    QCOMPARE(prefs.getPictureValue(QStringLiteral("pic")).convertToFormat(QImage::Format_ARGB32),
        picture);
    const QString stored = prefs.getStringValue(QStringLiteral("pic"), QString());
    // The stored text is split on CRLF; every line but the last must be exactly 76 characters
    // long.
    const QStringList lines = stored.split(QStringLiteral("\r\n"));
    QVERIFY(lines.size() > 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines[i].size(), 76);

    // Text that is not a picture's encoding makes getPictureValue return a null image rather than
    // throw.
    prefs.setStringValue(QStringLiteral("pic"), QStringLiteral("bm90IGFuIGltYWdl"));
    QVERIFY(prefs.getPictureValue(QStringLiteral("pic")).isNull());
}

// Fixtures of a troubled store, made in the store's folder before the store opens.
void TestPrefs::troubledStore_data()
{
    // Columns: the fixture to build, the single message expected (empty for none), whether a
    // damaged copy must be set aside, and whether the store must run in memory only.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("setAside");
    QTest::addColumn<bool>("inMemory");
    const QString damaged
        = QStringLiteral("The preferences file was damaged and has been set aside.");
    QTest::addRow("zero bytes") << "zero bytes" << damaged << true << false;
    QTest::addRow("random bytes") << "random bytes" << damaged << true << false;
    QTest::addRow("another schema") << "another schema" << damaged << true << false;
    QTest::addRow("table with wrong columns") << "wrong columns" << damaged << true << false;
    QTest::addRow("damaged pages") << "damaged pages" << damaged << true << false;
    QTest::addRow("cut short") << "cut short" << damaged << true << false;
    QTest::addRow("folder in its place") << "folder" << damaged << true << false;
    // A journal left beside the file would be rolled back into the new one.
    QTest::addRow("journal beside a folder in its place")
        << "folder with journal" << damaged << true << false;
    // A file that the running user may write but not read is treated as damaged, like the other
    // unusable files.
    QTest::addRow("unreadable file") << "unreadable" << damaged << true << false;
    QTest::addRow("damaged file in a read-only folder")
        << "random bytes in read-only folder"
        << "The preferences file is damaged and could not be set aside." << false << true;
    QTest::addRow("read-only folder without a file")
        << "read-only folder"
        << "Error creating preferences file" << false << true;
    QTest::addRow("a file where the folder belongs")
        << "file as folder"
        << "Error creating preferences file" << false << true;
    // A table with an extra column is accepted as it is: no message, and its row is read, as the
    // else branch later checks.
    QTest::addRow("extra columns of a later version")
        << "extra columns" << QString() << false << false;
}

void TestPrefs::troubledStore()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    QFETCH(bool, setAside);
    QFETCH(bool, inMemory);
    ScopedDataHome home;
    const QString folder = home.path() + QStringLiteral("/Tolvane");
    const QString file = home.prefsFile();
    // Permissions bind the user the program runs as, not the administrator.
    std::optional<AnotherUser> user;
    if (fixture.endsWith(QLatin1String("read-only folder"))
        || fixture == QLatin1String("unreadable")) {
        // Fixtures that rely on permissions need AnotherUser built over the data home; if it
        // reports a problem the test stops here.
        user.emplace(QStringList { home.path() });
        QVERIFY2(user->problem().isEmpty(), qPrintable(user->problem()));
    }
    // For the file-as-folder fixture a plain file stands at the folder's path, so the folder must
    // not be created.
    if (fixture != QLatin1String("file as folder"))
        QVERIFY(QDir().mkpath(folder));
    const auto writeBytes = [&](const QByteArray& bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    };
    if (fixture.endsWith(QLatin1String("read-only folder"))) {
        if (fixture.startsWith(QLatin1String("random bytes")))
            writeBytes(randomBytes(5000));
        // With only read and execute for the owner, nothing can be created or renamed in the
        // folder; the probe open confirms this before the store is tested.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY2(!QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly),
            "folder permissions do not bind this user");
    } else if (fixture == QLatin1String("zero bytes")) {
        writeBytes({});
    } else if (fixture.startsWith(QLatin1String("random bytes"))) {
        writeBytes(randomBytes(5000));
    } else if (fixture == QLatin1String("another schema")) {
        PrefsFile::exec(file, "CREATE TABLE other(x); INSERT INTO other VALUES (1);");
    } else if (fixture == QLatin1String("wrong columns")) {
        PrefsFile::exec(file, "CREATE TABLE tblPreferences(name, data);");
    } else if (fixture == QLatin1String("extra columns")) {
        PrefsFile::exec(file,
            "CREATE TABLE tblPreferences(id integer PRIMARY KEY AUTOINCREMENT,key varchar,"
            "value varchar,changed integer); INSERT INTO tblPreferences(key,value) "
            "VALUES ('EXPORTTOSINGLEFILE','False');");
    } else if (fixture == QLatin1String("damaged pages") || fixture == QLatin1String("cut short")) {
        fillManyRows(file);
        QByteArray bytes = readAll(file);
        // Checks the store spans more than four 4096-byte pages so the overwrite below lands
        // inside the file.
        QVERIFY(bytes.size() > 4 * 4096);
        // Halving the file leaves a store cut short; the other branch overwrites three pages after
        // the first 4096 bytes with a filler byte, so the SQLite header survives and only later
        // pages are broken.
        if (fixture == QLatin1String("cut short"))
            bytes.truncate(bytes.size() / 2);
        else
            bytes.replace(4096, 3 * 4096, QByteArray(3 * 4096, '\xA5'));
        writeBytes(bytes);
    } else if (fixture.startsWith(QLatin1String("folder"))) {
        // A directory is made at the file's own path, so the store finds a folder where its file
        // belongs.
        QVERIFY(QDir().mkdir(file));
        if (fixture.endsWith(QLatin1String("journal")))
            writeFile(file + QStringLiteral("-journal"), randomBytes(600));
    } else if (fixture == QLatin1String("unreadable")) {
        writeBytes(randomBytes(100));
        // Write-only permission on the file; the read probe confirms this user cannot read it.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        QVERIFY2(!QFile(file).open(QIODevice::ReadOnly), "file permissions do not bind this user");
    } else if (fixture == QLatin1String("file as folder")) {
        writeFile(folder, "not a folder");
    }
    // Snapshots of the folder and the file bytes, used later to show that a store kept in memory
    // changed nothing on disk and that a set-aside copy kept the original bytes.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QByteArray beforeBytes = readAll(file);

    ScopedScriptedUi ui;
    {
        cPrefs prefs(QStringLiteral("Tolvane"));
        // Runs pending events so any message posted through the event loop is recorded before the
        // check.
        QCoreApplication::processEvents();
        QCOMPARE(ui->messages(), message.isEmpty() ? QStringList() : QStringList { message });
        QCOMPARE(prefs.isInMemory(), inMemory);
        if (!message.isEmpty()) {
            // The message names the file, and says what the program does about it.
            const QString detail = ui->calls.first().detail;
            QVERIFY2(detail.contains(QDir::toNativeSeparators(file)), qPrintable(detail));
            QVERIFY2(detail.contains(setAside ? QStringLiteral(".damaged-")
                                              : QStringLiteral("default settings")),
                qPrintable(detail));
            // Defaults, not the empty text: the export keeps writing one file in version 3.0.
            QCOMPARE(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true), true);
        } else {
            // With no message the extra-columns store was read, so the stored False wins over the
            // true default.
            QCOMPARE(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true), false);
        }
        QCOMPARE(prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0")),
            QStringLiteral("3.0"));
        // Settings changed in this run hold for the run, wherever they are kept.
        prefs.setStringValue(QStringLiteral("exportFormat"), QStringLiteral("2.1"));
        QCOMPARE(prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0")),
            QStringLiteral("2.1"));
        // Repeated reads after a failure must not show the message again; the count below stays at
        // one.
        for (int i = 0; i < 3; ++i)
            (void)prefs.getBooleanValue(QStringLiteral("userWantsToMarkHitCells"), false);
        QCoreApplication::processEvents();
        QCOMPARE(ui->messages().size(), message.isEmpty() ? 0 : 1);
    }
    // Gives the owner write access again so the listing below and the home's removal can work in
    // the folder.
    QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Hidden is included so a set-aside journal or file is counted even if the platform treats its
    // name as hidden.
    const QStringList kept
        = QDir(folder).entryList({ QStringLiteral("Tolvane.preferences.damaged-*") },
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (!setAside) {
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(u' ')));
        if (inMemory) {
            // Nothing reached the disk.
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
            QCOMPARE(readAll(file), beforeBytes);
        }
        return;
    }
    // The damaged file is kept as it was, under a name that says so, and never deleted.
    const bool withJournal = fixture.endsWith(QLatin1String("journal"));
    // A journal found beside the folder is set aside too, so that fixture leaves two copies.
    QCOMPARE(kept.size(), withJournal ? 2 : 1);
    const QString keptFile = folder + u'/' + kept.first();
    // The copy's name is the store's file name with .damaged- followed by eight digits, a dash and
    // six digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^Tolvane\\.preferences\\.damaged-\\d{8}-\\d{6}$"))
                 .match(kept.first())
                 .hasMatch(),
        qPrintable(kept.first()));
    // A folder that stood in the file's place is moved aside as a folder; a file is kept byte for
    // byte.
    if (fixture.startsWith(QLatin1String("folder")))
        QVERIFY(QFileInfo(keptFile).isDir());
    else
        QCOMPARE(readAll(keptFile), beforeBytes);
    if (withJournal) {
        QCOMPARE(kept.last(), kept.first() + QStringLiteral("-journal"));
        // No journal may remain beside the new file, where it could be rolled back into it.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
    }
    // A fresh store holds what this run wrote, and the next start finds it sound.
    QCOMPARE(PrefsFile::tables(file), QStringList { kCreateTable });
    QCOMPARE(PrefsFile::rows(file), QStringList { QStringLiteral("EXPORTFORMAT=2.1") });
    // A second start on the fresh file must show nothing and must read the value written during
    // the troubled run.
    ScopedScriptedUi again;
    cPrefs next(QStringLiteral("Tolvane"));
    QCoreApplication::processEvents();
    QCOMPARE(again->calls.size(), 0);
    QCOMPARE(next.getStringValue(QStringLiteral("exportFormat"), QString()), QStringLiteral("2.1"));
}

void TestPrefs::damagedStoresNeverReplaceAnEarlierOne()
{
    ScopedDataHome home;
    const QString folder = home.path() + QStringLiteral("/Tolvane");
    // The folder is created once; each round then writes over the store file with new damaged
    // bytes.
    QVERIFY(QDir().mkpath(folder));
    ScopedScriptedUi ui;
    for (int round = 0; round < 3; ++round) {
        writeFile(home.prefsFile(), randomBytes(300 + round));
        // Each round opens a store that sets the damaged file aside and starts a new one on disk,
        // not in memory.
        cPrefs prefs(QStringLiteral("Tolvane"));
        QVERIFY(!prefs.isInMemory());
    }
    QCoreApplication::processEvents();
    QCOMPARE(ui->messages().size(), 3);
    const QStringList kept = QDir(folder).entryList(
        { QStringLiteral("Tolvane.preferences.damaged-*") }, QDir::Files, QDir::Name);
    QCOMPARE(kept.size(), 3);
    QSet<QByteArray> contents;
    for (const QString& name : kept)
        contents.insert(readAll(folder + u'/' + name));
    // Three distinct contents across three copies show that no set-aside copy overwrote an earlier
    // one.
    QCOMPARE(contents.size(), 3);
}

void TestPrefs::lockedStore_data()
{
    QTest::addColumn<int>("releaseAfterMs");
    // Released while the store waits: the file is used as if nothing had happened.
    QTest::addRow("brief lock") << 150;
    // Held past the wait: defaults for this run, the file left alone.
    QTest::addRow("lasting lock") << -1;
}

void TestPrefs::lockedStore()
{
    QFETCH(int, releaseAfterMs);
    ScopedDataHome home;
    {
        // Writes a known row first, so the brief-lock case can prove the file was read after the
        // lock went away.
        cPrefs first(QStringLiteral("Tolvane"));
        first.setBooleanValue(QStringLiteral("exportToSingleFile"), false);
    }
    const QStringList rowsBefore = PrefsFile::rows(home.prefsFile());
    HeldDatabaseLock lock(home.prefsFile());
    QVERIFY(lock.held());
    // For the brief lock a second thread releases it while the constructor below is still waiting;
    // for the lasting lock no thread is started and the lock stays held.
    std::thread releaser;
    if (releaseAfterMs >= 0)
        releaser = std::thread([&lock, releaseAfterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(releaseAfterMs));
            lock.release();
        });

    ScopedScriptedUi ui;
    // The constructor returns only after it has opened the file or given up waiting, so the
    // release thread is joined afterwards.
    cPrefs prefs(QStringLiteral("Tolvane"));
    if (releaser.joinable())
        releaser.join();
    QCoreApplication::processEvents();
    if (releaseAfterMs >= 0) {
        QCOMPARE(ui->messages(), QStringList());
        QVERIFY(!prefs.isInMemory());
        QCOMPARE(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true), false);
        return;
    }
    QCOMPARE(ui->messages(),
        QStringList { QStringLiteral("The preferences file is in use by another program.") });
    QVERIFY(ui->calls.first().detail.contains(QDir::toNativeSeparators(home.prefsFile())));
    // Under a lasting lock the store keeps its values in memory for this run and reports the lock
    // once.
    QVERIFY(prefs.isInMemory());
    // The defaults hold, not the empty text: the vCard export keeps writing one file.
    QCOMPARE(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true), true);
    // Sets made in memory must be readable in the same run.
    prefs.setStringValue(QStringLiteral("exportFormat"), QStringLiteral("4.0"));
    QCOMPARE(prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0")).trimmed(),
        QStringLiteral("4.0"));
    // Releasing the lock later must not make the store write its in-memory values, show another
    // message or set the file aside as damaged.
    lock.release();
    QCoreApplication::processEvents();
    QCOMPARE(ui->messages().size(), 1);
    QCOMPARE(PrefsFile::rows(home.prefsFile()), rowsBefore);
    QVERIFY(QDir(home.path() + QStringLiteral("/Tolvane"))
                .entryList({ QStringLiteral("*damaged*") })
                .isEmpty());
}

void TestPrefs::failureDuringTheRun_data()
{
    // Columns: the failure to cause after the store has opened, the single message expected, and
    // the text form the earlier stored false reads as afterwards.
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("readAfterwards");
    // The rows written before the failure can still be copied: this run keeps them. A
    // read-only file is refused also to the administrator.
    QTest::addRow("read-only file") << "read-only file"
                                    << "Your settings could not be saved."
                                    << "False";
    // The database's journal takes the half-written change back: the file stays as it was.
    QTest::addRow("full disk") << "full disk"
                               << "Your settings could not be saved."
                               << "False";
    // Nothing can be read under another program's lock: the defaults hold.
    QTest::addRow("lock taken by another program") << "lock"
                                                   << "The preferences file could not be read."
                                                   << "True";
    QTest::addRow("table dropped by another program") << "table dropped"
                                                      << "The preferences file could not be read."
                                                      << "True";
}

void TestPrefs::failureDuringTheRun()
{
    QFETCH(QString, trouble);
    QFETCH(QString, message);
    QFETCH(QString, readAfterwards);
    ScopedDataHome home;
    const QString file = home.prefsFile();
    {
        cPrefs first(QStringLiteral("Tolvane"));
        first.setBooleanValue(QStringLiteral("exportToSingleFile"), false);
    }
    // A file read-only from the start opens for reading; the first write finds out.
    if (trouble == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
    ScopedScriptedUi ui;
    cPrefs prefs(QStringLiteral("Tolvane"));
    QCOMPARE(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true), false);
    // The lock and the dropped table are set up after the store opened the file, so the failure
    // appears only on the next access.
    std::optional<HeldDatabaseLock> lock;
    if (trouble == QLatin1String("lock")) {
        lock.emplace(file);
        QVERIFY(lock->held());
    } else if (trouble == QLatin1String("table dropped")) {
        PrefsFile::exec(file, "DROP TABLE tblPreferences;");
    }
    // The file as it stands just before the failing write; the end of the test compares against
    // it.
    const QByteArray before = readAll(file);

    {
        // Larger than the file may grow: the write is cut short as on a full disk.
        std::optional<FileSizeLimit> full;
        if (trouble == QLatin1String("full disk"))
            full.emplace(rlim_t(before.size()));
        prefs.setStringValue(QStringLiteral("exportFormat"),
            full ? QStringLiteral("4.0") + QString(200000, u' ') : QStringLiteral("4.0"));
    }
    QCoreApplication::processEvents();
    if (trouble == QLatin1String("full disk"))
        QVERIFY2(ui->calls.first().detail.contains(qt_error_string(EFBIG)),
            qPrintable(ui->calls.first().detail));
    QCOMPARE(ui->messages(), QStringList { message });
    QVERIFY(ui->calls.first().detail.contains(QDir::toNativeSeparators(file)));
    QVERIFY(prefs.isInMemory());
    // The change made in this run holds for the run; nothing throws, nothing more is shown.
    QCOMPARE(prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0")).trimmed(),
        QStringLiteral("4.0"));
    // booleanText turns the read back into True or False: False shows the earlier row was carried
    // into memory, True shows the default took over.
    QCOMPARE(cPrefs::booleanText(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true)),
        readAfterwards);
    // Deleting after the switch to memory must still work and must not show another message.
    prefs.deleteValue(QStringLiteral("exportFormat"));
    QVERIFY(!prefs.hasKey(QStringLiteral("exportFormat")));
    QCoreApplication::processEvents();
    QCOMPARE(ui->messages().size(), 1);
    // The lock is released before the final comparison so the file can be read whole; it must be
    // unchanged by any write attempted during the run.
    lock.reset();
    QCOMPARE(readAll(file), before);
    // Restores owner write access so the data home can be removed afterwards.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Creates a QCoreApplication with no GUI and runs every test slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
