// Column configurations: the exact file written for a page, and loading files of every shape
// into a page built in the test.
#include "tst_assignwindow.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "app/Language.h"
#include "import/ColumnAssignment.h"
#include "import/ColumnConfig.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// An open failure yields a marker instead of empty bytes, so a missing file never equals an
// expected document.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString fixture(const QString& name)
{
    return TestSupport::dataPath(QStringLiteral("import/") + name);
}

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void saveWritesCompactDocument_data();
    void saveWritesCompactDocument();
    void saveCancelledWritesNothing();
    void saveFailureKeepsTheFile_data();
    void saveFailureKeepsTheFile();
    void load_data();
    void load();
    void loadCustomRows();
    void loadTwiceAddsEntriesAgain();
    void loadCancelledOrMissingDoesNothing_data();
    void loadCancelledOrMissingDoesNothing();
    void saveThenLoadRoundTrip();
};

void TestConfig::saveWritesCompactDocument_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QByteArray>("expected");

    // Headings that are field names are written as they are; the letter heading B is written
    // behind the marker prefix.
    QTest::addRow("assigned-and-free")
        << QStringList { "first name", "B", "company" }
        << QByteArray("<root><fieldlist><fieldname>first name</fieldname>"
                      "<fieldname>$\xC2\xA7"
                      "B</fieldname><fieldname>company</fieldname></fieldlist></root>");
    // A fresh page has ten unassigned columns A to J, so each is written with the prefix.
    QByteArray ten("<root><fieldlist>");
    for (char c = 'A'; c <= 'J'; ++c)
        ten += QByteArray("<fieldname>$\xC2\xA7") + c + "</fieldname>";
    ten += "</fieldlist></root>";
    QTest::addRow("fresh-ten-columns") << QStringList() << ten;
    // A heading that is no field also gets the prefix, and its markup characters are escaped.
    QTest::addRow("unknown-heading-escaped")
        << QStringList { "a<b&c" }
        << QByteArray("<root><fieldlist><fieldname>$\xC2\xA7"
                      "a&lt;b&amp;c</fieldname></fieldlist></root>");
}

void TestConfig::saveWritesCompactDocument()
{
    QFETCH(QStringList, headings);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    AssignTestWindow w;
    // An empty row keeps the fresh page's ten columns.
    if (!headings.isEmpty())
        w.setHeadings(headings);
    const QString path = dir.filePath("columns.xml");
    // The scripted save dialog answers with this path; with no answer queued it acts as cancelled.
    ui->saveAnswers.push_back(path);
    ColumnConfig::saveConfig(w);

    QByteArray written = readAll(path);
    // An XML declaration in front is allowed.
    if (written.startsWith("<?xml"))
        written = written.mid(written.indexOf("?>") + 2).trimmed();
    QCOMPARE(written.trimmed(), expected);
    // The last UI call is the save dialog, whose detail holds its title and the XML filter.
    QCOMPARE(ui->calls.last().kind, QStringLiteral("save"));
    QVERIFY(ui->calls.last().detail.contains("Import config"));
    QVERIFY(ui->calls.last().detail.contains("*.xml"));
    // Saving records no undo step.
    QVERIFY(w.undo.empty());
}

void TestConfig::saveCancelledWritesNothing()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    AssignTestWindow w;
    // No save answer is queued, so the dialog returns no path: nothing is written and no message
    // is shown.
    ColumnConfig::saveConfig(w);
    QCOMPARE(ui->count("save"), 1);
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(ui->messages().isEmpty());
}

void TestConfig::saveFailureKeepsTheFile_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    // The expected reason is the system text for the error the failed write should report.
    QTest::addRow("full disk") << false << qt_error_string(EFBIG);
    QTest::addRow("read-only file") << true << qt_error_string(EACCES);
}

// A configuration that cannot be written whole leaves the chosen file byte for byte, and the
// user is told which file and why.
void TestConfig::saveFailureKeepsTheFile()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    AssignTestWindow w;
    QStringList headings;
    // Forty long headings make the document much larger than the cap set below.
    for (int i = 0; i < 40; ++i)
        headings << QStringLiteral("custom heading number %1").arg(i);
    w.setHeadings(headings);
    const QString path = dir.filePath("layout.xml");
    const QByteArray before(
        "<root><fieldlist><fieldname>first name</fieldname></fieldlist></root>");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }
    if (readOnly)
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ui->saveAnswers.push_back(path);
    {
        // Caps the file size at the old content plus 16 bytes during the save; leaving the scope
        // lifts the cap before the file is read back.
        const FileSizeLimit limit(rlim_t(before.size()) + 16);
        ColumnConfig::saveConfig(w);
    }
    QCOMPARE(readAll(path), before);
    QCOMPARE(ui->messages(), QStringList { Language::kCouldntSaveConfig() });
    const QString detail = ui->calls.last().detail;
    QVERIFY2(detail.startsWith(QDir::toNativeSeparators(path)), qPrintable(detail));
    QVERIFY2(detail.endsWith(reason), qPrintable(detail));
    // No temporary or partial file is left beside it, hidden ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "layout.xml" });
}

void TestConfig::load_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<QString>("status");

    // An empty status means the load applied nothing.
    const QString unchanged;
    // The entries column counts undo steps, one per applied entry; here B's entry counts too,
    // though B ends as a letter, so the status says 2 of 3.
    QTest::addRow("three-columns")
        << "config-three.xml" << QStringList { "first name", "B", "company" } << 3 << false
        << "2nd step: You assigned 2 of 3 columns.";
    QTest::addRow("business-is-company")
        << "config-business.xml" << QStringList { "company", "last name", "C" } << 1 << false
        << "2nd step: You assigned 2 of 3 columns.";
    QTest::addRow("empty-entry-skipped")
        << "config-emptyentry.xml" << QStringList { "A", "B", "first name" } << 2 << false
        << "2nd step: You assigned 1 of 3 columns.";
    // Entries past the third column are left out, so five entries give three undo steps.
    QTest::addRow("more-entries-than-columns")
        << "config-five.xml" << QStringList { "company", "first name", "last name" } << 3 << false
        << "2nd step: You assigned 3 of 3 columns.";
    QTest::addRow("fewer-entries")
        << "config-two.xml" << QStringList { "company", "first name", "C" } << 2 << false
        << "2nd step: You assigned 2 of 3 columns.";
    // Malformed files show one message and change nothing; a well-formed file without an entry
    // list changes nothing and shows no message.
    QTest::addRow("plain-text") << "config-plain.xml" << QStringList { "A", "last name", "C" } << 0
                                << true << unchanged;
    QTest::addRow("truncated") << "config-truncated.xml" << QStringList { "A", "last name", "C" }
                               << 0 << true << unchanged;
    QTest::addRow("no-entry-list")
        << "config-nochild.xml" << QStringList { "A", "last name", "C" } << 0 << false << unchanged;
}

void TestConfig::load()
{
    QFETCH(QString, file);
    QFETCH(bool, invalid);
    QFETCH(QString, status);
    ScopedScriptedUi ui;
    AssignTestWindow w;
    // Column 1 starts assigned to last name; the business row keeps it and counts it with only one
    // entry applied.
    w.setHeadings({ "A", "last name", "C" });
    // A custom row that the field list reset must drop when a load applies.
    w.lists[0]->AddRow(QStringList { "my custom", "0", "" });
    w.status = "before";
    ui->openAnswers.push_back({ fixture(file) });

    ColumnConfig::loadConfig(w);
    QCOMPARE(ui->count("open"), 1);
    QCOMPARE(ui->calls.first().kind, QStringLiteral("open"));
    QVERIFY(ui->calls.first().detail.contains("*.xml"));
    QTEST(w.headings(), "headings");
    QTEST(int(w.undo.size()), "entries");
    QCOMPARE(ui->messages(), invalid ? QStringList { "invalid config file" } : QStringList());
    if (status.isEmpty()) {
        // Nothing applied: the field list keeps its custom row, the status stays.
        QVERIFY(w.fieldNames().contains("my custom"));
        QCOMPARE(w.status, QStringLiteral("before"));
    } else {
        QVERIFY(!w.fieldNames().contains("my custom"));
        QCOMPARE(w.status, status);
    }
}

void TestConfig::loadCustomRows()
{
    ScopedScriptedUi ui;
    AssignTestWindow w;
    w.setHeadings({ "A", "B", "C" });
    ui->openAnswers.push_back({ fixture("config-custom.xml") });
    ColumnConfig::loadConfig(w);
    // Names that are no standard field still become headings.
    QCOMPARE(w.headings(), QStringList({ "Member no", "B", "Tom & Jerry" }));
    QVERIFY(w.fieldNames().contains("Member no"));
    // Custom names are added to the field list and numbered by their column from 1: column 0 gives
    // 1, column 2 gives 3.
    QCOMPARE(w.numberOf("Member no"), QStringLiteral("1"));
    QCOMPARE(w.numberOf("Tom & Jerry"), QStringLiteral("3"));
    // Five standard fields plus the two custom ones, each added once.
    QCOMPARE(w.fieldNames().size(), AssignTestWindow::standardFields().size() + 2);
}

void TestConfig::loadTwiceAddsEntriesAgain()
{
    ScopedScriptedUi ui;
    AssignTestWindow w;
    w.setHeadings({ "A", "B", "C" });
    ui->openAnswers.push_back({ fixture("config-three.xml") });
    ui->openAnswers.push_back({ fixture("config-three.xml") });
    ColumnConfig::loadConfig(w);
    ColumnConfig::loadConfig(w);
    // Each load adds three steps, and the second load leaves the headings as the first one set
    // them.
    QCOMPARE(w.undo.size(), size_t(6));
    QCOMPARE(w.headings(), QStringList({ "first name", "B", "company" }));
    // One undo step per applied column.
    for (int i = 0; i < 3; ++i)
        ColumnAssignment::undoLastAssignment(w.undo);
    // Undoing the second load's three steps restores what the first load set, which is the same.
    QCOMPARE(w.headings(), QStringList({ "first name", "B", "company" }));
    for (int i = 0; i < 3; ++i)
        ColumnAssignment::undoLastAssignment(w.undo);
    // The first load's three steps bring back the starting letters.
    QCOMPARE(w.headings(), QStringList({ "A", "B", "C" }));
}

void TestConfig::loadCancelledOrMissingDoesNothing_data()
{
    QTest::addColumn<QStringList>("answer");
    // No open answer is queued, so the dialog is cancelled; the other row answers with a file that
    // does not exist.
    QTest::addRow("cancel") << QStringList();
    QTest::addRow("missing-file") << QStringList { fixture("config-does-not-exist.xml") };
}

void TestConfig::loadCancelledOrMissingDoesNothing()
{
    QFETCH(QStringList, answer);
    ScopedScriptedUi ui;
    AssignTestWindow w;
    w.lists[0]->AddRow(QStringList { "my custom", "0", "" });
    if (!answer.isEmpty())
        ui->openAnswers.push_back(answer);
    ColumnConfig::loadConfig(w);
    QCOMPARE(ui->count("open"), 1);
    QVERIFY(w.undo.empty());
    QVERIFY(ui->messages().isEmpty());
    // The field list is not reset, so the custom row stays.
    QVERIFY(w.fieldNames().contains("my custom"));
    QCOMPARE(w.statusWrites, 0);
}

void TestConfig::saveThenLoadRoundTrip()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    AssignTestWindow w;
    // Column 0 and column 4 share a heading; assignColumn then names column 2, and whatever
    // headings result are what the load must reproduce.
    w.setHeadings({ "home phone", "B", "Member no", "company", "home phone" });
    ColumnAssignment::assignColumn(w, 2, "Member no");
    const QStringList saved = w.headings();
    const QString path = dir.filePath("layout.xml");
    ui->saveAnswers.push_back(path);
    ColumnConfig::saveConfig(w);

    AssignTestWindow other;
    // Five columns, as in the saved page, all named differently before the load.
    other.setHeadings({ "x", "y", "z", "D", "E" });
    ui->openAnswers.push_back({ path });
    ColumnConfig::loadConfig(other);
    // Unassigned columns go back to their letters ("x" was no field).
    QCOMPARE(other.headings(), saved);
}

QTEST_MAIN(TestConfig)
#include "tst_config.moc"
