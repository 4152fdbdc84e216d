#include "AppTestSupport.h"
#include "app/cPrefs.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace
{
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE tblPreferences(id integer PRIMARY KEY AUTOINCREMENT,key varchar,value varchar)");

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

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
    void missingTableReportsOnceAndChangesNothing();
    void unconnectableStore_data();
    void unconnectableStore();
    void uncreatableStore();
};

void TestPrefs::newStoreHoldsExactlyTheTable()
{
    ScopedDataHome home;
    ScopedScriptedUi ui;
    {
        cPrefs prefs(QStringLiteral("Tolvane"));
        QCOMPARE(prefs.filePath(), home.prefsFile());
        QCOMPARE(prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0")),
            QStringLiteral("3.0"));
        QCOMPARE(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true), true);
        QCOMPARE(prefs.getIntegerValue(QStringLiteral("count"), -7), qint64(-7));
        QVERIFY(!prefs.hasKey(QStringLiteral("exportFormat")));
    }
    QCOMPARE(PrefsFile::tables(home.prefsFile()), QStringList { kCreateTable });
    QCOMPARE(PrefsFile::rows(home.prefsFile()), QStringList());
    QCOMPARE(ui->calls.size(), 0);
}

void TestPrefs::secondStoreReadsFirstStoresValues()
{
    ScopedDataHome home;
    ScopedScriptedUi ui;
    {
        cPrefs first(QStringLiteral("Tolvane"));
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
    QSignalSpy changed(&prefs, &cPrefs::PreferencesChanged);
    prefs.setBooleanValue(QStringLiteral("exportToSingleFile"), true);
    QCOMPARE(prefs.getBooleanValue(QStringLiteral("EXPORTTOSINGLEFILE"), false), true);
    QCOMPARE(PrefsFile::rows(home.prefsFile()),
        QStringList { QStringLiteral("EXPORTTOSINGLEFILE=True") });

    prefs.setBooleanValue(QStringLiteral("ExportToSingleFile"), false);
    QVERIFY(prefs.hasKey(QStringLiteral("exporttosinglefile")));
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
    QTest::addRow("12.9 truncates") << "12.9" << qint64(12);
    QTest::addRow("-12.9 truncates toward zero") << "-12.9" << qint64(-12);
    QTest::addRow("plain") << "42" << qint64(42);
    QTest::addRow("exponent") << "1e3" << qint64(1000);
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
    QCOMPARE(prefs.getIntegerValue(QStringLiteral("n"), 5), expected);
}

void TestPrefs::numberAndColourRoundTrip()
{
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    prefs.setIntegerValue(QStringLiteral("int"), -1234567890123LL);
    prefs.setDoubleValue(QStringLiteral("double"), 0.1 + 0.2);
    prefs.setSingleValue(QStringLiteral("single"), 3.14159f);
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
    prefs.setStringValue(QStringLiteral("exportFormat"), QStringLiteral("2.1"));
    prefs.setStringValue(QStringLiteral("other"), QStringLiteral("kept"));
    prefs.setStringValue(key, value);
    QCOMPARE(prefs.getStringValue(key, QString()), value);
    prefs.setStringValue(key, value + value); // the update path too
    QCOMPARE(prefs.getStringValue(key, QString()), value + value);
    QCOMPARE(
        prefs.getStringValue(QStringLiteral("exportFormat"), QString()), QStringLiteral("2.1"));
    QCOMPARE(prefs.getStringValue(QStringLiteral("other"), QString()), QStringLiteral("kept"));
    prefs.deleteValue(key);
    QCOMPARE(PrefsFile::rows(home.prefsFile()),
        (QStringList { QStringLiteral("EXPORTFORMAT=2.1"), QStringLiteral("OTHER=kept") }));
}

void TestPrefs::deleteValue()
{
    ScopedDataHome home;
    cPrefs prefs(QStringLiteral("Tolvane"));
    prefs.setStringValue(QStringLiteral("a"), QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, prefs.deleteValue(QStringLiteral("b")));
    QCOMPARE(PrefsFile::rows(home.prefsFile()), QStringList { QStringLiteral("A=1") });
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

    QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, prefs.getPictureValue(QStringLiteral("pic")));
    const QImage fromDefault = prefs.getPictureValue(QStringLiteral("pic"), &picture);
    QCOMPARE(fromDefault.convertToFormat(QImage::Format_ARGB32), picture);

    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, prefs.setPictureValue(QStringLiteral("pic"), QImage()));
    QVERIFY(!prefs.hasKey(QStringLiteral("pic")));

    prefs.setPictureValue(QStringLiteral("pic"), picture);
    QCOMPARE(prefs.getPictureValue(QStringLiteral("pic")).convertToFormat(QImage::Format_ARGB32),
        picture);
    const QString stored = prefs.getStringValue(QStringLiteral("pic"), QString());
    const QStringList lines = stored.split(QStringLiteral("\r\n"));
    QVERIFY(lines.size() > 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines[i].size(), 76);

    prefs.setStringValue(QStringLiteral("pic"), QStringLiteral("bm90IGFuIGltYWdl"));
    QVERIFY(prefs.getPictureValue(QStringLiteral("pic")).isNull());
}

void TestPrefs::missingTableReportsOnceAndChangesNothing()
{
    ScopedDataHome home;
    QDir().mkpath(home.path() + QStringLiteral("/Tolvane"));
    PrefsFile::exec(home.prefsFile(), "CREATE TABLE other(x); INSERT INTO other VALUES (1);");
    const QByteArray before = readAll(home.prefsFile());

    ScopedScriptedUi ui;
    cPrefs prefs(QStringLiteral("Tolvane"));
    QCOMPARE(ui->calls.size(), 0);
    for (int i = 0; i < 3; ++i) {
        QVERIFY_THROWS_EXCEPTION(NilObjectException,
            prefs.getBooleanValue(QStringLiteral("userWantsToMarkHitCells"), false));
        QVERIFY_THROWS_EXCEPTION(
            NilObjectException, prefs.setStringValue(QStringLiteral("a"), QStringLiteral("b")));
    }
    QCOMPARE(ui->messages().size(), 1);
    QVERIFY2(ui->messages().first().contains(QStringLiteral("tblPreferences")),
        qPrintable(ui->messages().first()));
    QCOMPARE(readAll(home.prefsFile()), before);
}

void TestPrefs::unconnectableStore_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addRow("file is a folder") << true;
    QTest::addRow("file is no database") << false;
}

void TestPrefs::unconnectableStore()
{
    QFETCH(bool, directory);
    ScopedDataHome home;
    QDir().mkpath(home.path() + QStringLiteral("/Tolvane"));
    if (directory) {
        QVERIFY(QDir().mkdir(home.prefsFile()));
    } else {
        QFile f(home.prefsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QByteArray before = directory ? QByteArray() : readAll(home.prefsFile());

    ScopedScriptedUi ui;
    cPrefs prefs(QStringLiteral("Tolvane"));
    QCOMPARE(
        ui->messages(), QStringList { QStringLiteral("Error connecting to preferences file") });
    // Unconnected reads yield the empty text, not the default; writes are dropped silently.
    QCOMPARE(prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true), false);
    QCOMPARE(
        prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0")), QString());
    QCOMPARE(prefs.getIntegerValue(QStringLiteral("n"), 9), qint64(0));
    QVERIFY(!prefs.hasKey(QStringLiteral("x")));
    prefs.setStringValue(QStringLiteral("x"), QStringLiteral("y"));
    prefs.deleteValue(QStringLiteral("x"));
    QCOMPARE(ui->messages().size(), 1);
    if (!directory)
        QCOMPARE(readAll(home.prefsFile()), before);
}

void TestPrefs::uncreatableStore()
{
    ScopedDataHome home;
    {
        // A plain file where the store's folder belongs.
        QFile blocker(home.path() + QStringLiteral("/Tolvane"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    ScopedScriptedUi ui;
    cPrefs prefs(QStringLiteral("Tolvane"));
    QCOMPARE(ui->messages(), QStringList { QStringLiteral("Error creating preferences file") });
    QCOMPARE(
        prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0")), QString());
    prefs.setBooleanValue(QStringLiteral("a"), true);
    QCOMPARE(ui->messages().size(), 1);
    QVERIFY(QFileInfo(home.path() + QStringLiteral("/Tolvane")).isFile());
}

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
