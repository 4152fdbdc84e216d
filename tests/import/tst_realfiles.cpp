// Every file of the real-world corpus loads, and keeps the values it states: what each file
// holds was read by hand from the file and written into corpus-expectations.txt (one value a
// line; the files themselves are not copied).

#include "ImportTestWindow.h"
#include "TestSupport.h"

#include "ContactDescription.h"
#include "contact/Contact.h"
#include "import/ImportRoad.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/xl/Book.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

namespace
{

// One check read from a line of corpus-expectations.txt, for the file named in that line's first
// column.
struct Expectation {
    // "cards", "rows", "columns", "encoding", "sheets", a card or row index, or row.column
    QString where;
    QString value; // a value ending in "..." is a beginning
    // Number of the line in corpus-expectations.txt, counting blank and comment lines, so a
    // failure message points at the line to look at.
    int line;
};

// Turns the escapes of the expectations file into characters. A backslash followed by r, n or t
// gives CR, LF or TAB; any other escaped character stands for itself, so a doubled backslash gives
// one; a backslash at the very end is kept. Example: the text a\tb\\x gives a, TAB, b, one
// backslash, x.
QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar next = text[++i];
            out += next == u'r' ? QChar(u'\r')
                : next == u'n'  ? QChar(u'\n')
                : next == u't'  ? QChar(u'\t')
                                : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// file (as "vcf/name.vcf") -> what it must hold
QMap<QString, QList<Expectation>> expectations()
{
    QMap<QString, QList<Expectation>> table;
    // The file is read again on every call; files() calls this once per data row.
    QFile file(TestSupport::dataPath(QStringLiteral("corpus-expectations.txt")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no corpus expectations");
    int number = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // Counted before the blank and comment checks, so number matches the file's own line
        // numbering.
        ++number;
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // Columns are file, where and value; a tab inside a value must be written as \t, or the
        // line has four columns and stops the run.
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 3)
            qFatal("corpus-expectations.txt:%d: three tab-separated columns expected", number);
        // The file column is the map key, as in vcf/name.vcf, and each file's expectations keep
        // the order of their lines.
        table[parts[0]].append({ parts[1], unescaped(parts[2]), number });
    }
    return table;
}

// An expected value ending in ... is a prefix: Anna B... matches Anna Berg, and ... alone matches
// any text, the empty one included.
bool matches(const QString& actual, const QString& expected)
{
    if (expected.endsWith(QLatin1String("...")))
        return actual.startsWith(expected.chopped(3));
    return actual == expected;
}

// True when at least one entry matches; an empty list matches nothing.
bool anyMatches(const QStringList& actual, const QString& expected)
{
    for (const QString& a : actual)
        if (matches(a, expected))
            return true;
    return false;
}

// A contact as describe() gives it, with the photo as its size.
QStringList entries(const Contact& c)
{
    // Only the photo entry is replaced, so an expectation can state a photo's size without its
    // data; every other entry is describe()'s own text.
    QStringList out = ContactDescription::describe(c);
    for (QString& entry : out)
        if (entry.startsWith(QLatin1String("photo: ")))
            entry = QStringLiteral("photo: %1 bytes").arg(c.photoBinaryString->size());
    return out;
}

} // namespace

class TestRealFiles : public QObject
{
    Q_OBJECT

private slots:
    // Every test row runs under the C locale, so numbers and dates read from the files become the
    // same text on any machine; cleanupTestCase puts the system locale back once at the end.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }
    void everyFileIsDescribed();
    void files_data();
    void files();

private:
    void checkvCardFile(const QString& path, const QList<Expectation>& expected);
    void checkCsvFile(const QString& path, const QList<Expectation>& expected);
    void checkWorkbook(const QString& path, const QList<Expectation>& expected);
};

// The table speaks of every file of the corpus, and of no file that is not there.
void TestRealFiles::everyFileIsDescribed()
{
    TOLVANE_SKIP_WITHOUT_CORPUS();
    // Only plain files in the vcf, csv and xlsx folders are listed, each written as folder/name to
    // match the table's keys.
    const QDir root(TestSupport::corpusPath(QString()));
    QStringList present;
    for (const char* folder : { "vcf", "csv", "xlsx" })
        for (const QString& name :
            QDir(root.filePath(QLatin1String(folder))).entryList(QDir::Files))
            present << QLatin1String(folder) + u'/' + name;
    QStringList described = expectations().keys();
    present.sort();
    // Both lists are sorted so listing order plays no part, and QCOMPARE shows the names that
    // differ.
    described.sort();
    QCOMPARE(described, present);
}

void TestRealFiles::files_data()
{
    QTest::addColumn<QString>("file");
    TOLVANE_SKIP_WITHOUT_CORPUS();
    const auto table = expectations();
    // One row per file named in the table, with the file as the row's name, so a failure names the
    // file.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        QTest::addRow("%s", qPrintable(it.key())) << it.key();
}

void TestRealFiles::files()
{
    QFETCH(QString, file);
    const QString path = TestSupport::corpusPath(file);
    // value() gives an empty list for a file the table does not name; such a file is then only
    // checked to load.
    const QList<Expectation> expected = expectations().value(file);
    // The folder prefix picks the reader; anything outside vcf/ and csv/ is read as a workbook.
    if (file.startsWith(QLatin1String("vcf/")))
        checkvCardFile(path, expected);
    else if (file.startsWith(QLatin1String("csv/")))
        checkCsvFile(path, expected);
    else
        checkWorkbook(path, expected);
}

void TestRealFiles::checkvCardFile(const QString& path, const QList<Expectation>& expected)
{
    // The scripted UI collects anything the loader would show; a clean load shows nothing, and the
    // messages are printed when it does.
    ScopedScriptedUi ui;
    const auto contacts = Contact::newInstancesForvCardFile({ path });
    QVERIFY(contacts.has_value());
    QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
    for (const Expectation& e : expected) {
        const QString where = QStringLiteral("line %1: ").arg(e.line);
        if (e.where == QLatin1String("cards")) {
            // The cards key compares the count of cards; every other key is an index into
            // contacts.
            QVERIFY2(contacts->size() == e.value.toInt(), qPrintable(where + e.value));
            continue;
        }
        const int card = e.where.toInt();
        QVERIFY2(card >= 0 && card < contacts->size(), qPrintable(where + e.where));
        const QStringList actual = entries(*contacts->at(card));
        // A value may be any of the card's entries, in any order, and the whole card is printed on
        // a miss.
        QVERIFY2(anyMatches(actual, e.value),
            qPrintable(where + e.value + "\n  card holds:\n    " + actual.join("\n    ")));
    }
}

void TestRealFiles::checkCsvFile(const QString& path, const QList<Expectation>& expected)
{
    ScopedScriptedUi ui;
    ImportTestWindow window;
    // The encoding popup is set up first because readCSVIntoListbox is handed it, and the encoding
    // key reads its chosen text afterwards.
    ImportRoad::initPUEncoding(window);
    cEditableListbox& grid = *window.importGrid(0);
    FolderItemExtensions::readCSVIntoListbox(path, grid, *window.popup);
    QStringList rows;
    // Each grid row as one string with its cells joined by |, for keys that are a bare row index.
    for (int r = 0; r < grid.ListCount(); ++r)
        rows << window.row(0, r).join(u'|');
    for (const Expectation& e : expected) {
        const QString where = QStringLiteral("line %1: ").arg(e.line);
        QString actual;
        if (e.where == QLatin1String("rows"))
            actual = QString::number(grid.ListCount());
        else if (e.where == QLatin1String("columns"))
            actual = QString::number(grid.ColumnCount());
        else if (e.where == QLatin1String("encoding"))
            actual = window.popup->currentText();
        else if (const qsizetype dot = e.where.indexOf(u'.'); dot > 0)
            actual = grid.Cell(e.where.left(dot).toInt(), e.where.mid(dot + 1).toInt());
        else
            actual = rows.value(e.where.toInt());
        QVERIFY2(matches(actual, e.value), qPrintable(where + e.value + "\n  found: " + actual));
    }
}

void TestRealFiles::checkWorkbook(const QString& path, const QList<Expectation>& expected)
{
    auto book = xl::Book::create(true);
    QVERIFY2(book->load(path), qPrintable(book->errorMessage()));
    for (const Expectation& e : expected) {
        // Workbooks state only their sheet count; any other key fails here.
        QCOMPARE(e.where, QStringLiteral("sheets"));
        QVERIFY2(book->sheetCount() == e.value.toInt(),
            qPrintable(QStringLiteral("line %1: %2 sheets, not %3")
                           .arg(e.line)
                           .arg(book->sheetCount())
                           .arg(e.value)));
    }
}

QTEST_MAIN(TestRealFiles)
#include "tst_realfiles.moc"
