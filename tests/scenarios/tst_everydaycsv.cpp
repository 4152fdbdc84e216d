// CSV files in the shapes everyday programs write, opened as a user opens them (File > Open):
// every cell of the grid is the cell Python's csv module reads with the file's true separator
// and encoding, after the program's reading rules (blank records skipped, cells trimmed, empty
// fields at the end add no column, a heading row whose every column names a field removed).
// The files of ../shared/corpus/everyday-csv, and small files of our own in the shapes that
// split wrongly before: two columns whose names hold commas, commas that split a few rows into
// more fields, title lines above the heading row. A file that stays ambiguous says after the
// open which separator it was split at and how a "sep=" line names another.
#include "ScenarioSupport.h"

#include "OtherReaders.h"
#include "TestSupport.h"

#include "app/Language.h"
#include "import/cEditableListbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Scenario;

namespace
{

// The records of a file as Python's csv module reads them, after skip lines (a "sep=" line).
const char* const kPythonReader = R"(
import csv, io, json, re, sys
path, encoding, delimiter, skip = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
if encoding.lower() in ('utf-8', 'utf8'):
    encoding = 'utf-8-sig'
with open(path, encoding=encoding, newline='') as f:
    text = f.read()
for _ in range(skip):
    text = text[re.match(r'[^\r\n]*(\r\n|\n|\r)?', text).end():]
json.dump(list(csv.reader(io.StringIO(text, newline=''), delimiter=delimiter)), sys.stdout)
)";

// The grid a file opens into: its rows of cells and how many columns.
struct Grid {
    QList<QStringList> rows;
    int columns = 0;
};

// What the program should show of the records Python reads.
std::optional<Grid> expectedGrid(
    const QString& path, const QString& encoding, QChar delimiter, int skipLines)
{
    const OtherReaders::PythonRun run
        = OtherReaders::runPython(QStringLiteral("csv"), QLatin1String(kPythonReader),
            { path, encoding, QString(delimiter), QString::number(skipLines) });
    if (!run.ok) {
        qWarning("python3 csv: %s", qPrintable(run.problem));
        return std::nullopt;
    }
    Grid grid;
    for (const QJsonValue& record : QJsonDocument::fromJson(run.output).array()) {
        QStringList fields;
        for (const QJsonValue& field : record.toArray())
            fields << field.toString();
        if (std::all_of(fields.cbegin(), fields.cend(),
                [](const QString& field) { return field.trimmed().isEmpty(); }))
            continue;
        qsizetype filled = fields.size();
        while (filled > 0 && fields[filled - 1].isEmpty())
            --filled;
        QStringList cells;
        for (qsizetype i = 0; i < filled; ++i)
            cells << fields[i].trimmed();
        grid.columns = std::max(grid.columns, int(filled));
        grid.rows << cells;
    }
    return grid;
}

QStringList letterHeadings(int columns)
{
    QStringList headings;
    for (int c = 0; c < columns; ++c)
        headings << cEditableListbox::getExcelLikeHeaderForColumnIndex(c);
    return headings;
}

QString separatorName(QChar separator)
{
    return separator == u';' ? Language::kCsvSemicolons()
        : separator == u'\t' ? Language::kCsvTabs()
                             : Language::kCsvCommas();
}

// Opens path by File > Open and compares every cell with what Python reads; the messages after
// the open are returned.
void opensAsPythonReads(const QString& path, const QString& encoding, QChar delimiter,
    int skipLines, QStringList& messages)
{
    const std::optional<Grid> expected = expectedGrid(path, encoding, delimiter, skipLines);
    require(expected.has_value(), QStringLiteral("python3 could not read ") + path);
    Program program;
    program.openByMenu({ path });
    messages = program.ui().messages();
    QList<QStringList> rows = expected->rows;
    const QStringList headings = program.headings();
    QCOMPARE(headings.size(), expected->columns);
    // A heading row whose every column names a field leaves the rows and heads the columns.
    if (headings != letterHeadings(expected->columns) && program.rowCount() == rows.size() - 1)
        rows.removeFirst();
    QCOMPARE(program.rowCount(), int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells = rows[r];
        while (cells.size() < expected->columns)
            cells << QString();
        const QStringList shown = program.row(r);
        if (shown != cells)
            QFAIL(qPrintable(
                QStringLiteral("row %1:\n  shown:    %2\n  expected: %3")
                    .arg(r)
                    .arg(shown.join(QStringLiteral(" | ")), cells.join(QStringLiteral(" | ")))));
    }
}

// Whether message is text filled with arguments, "#" standing for any number and "*" for any
// text.
bool says(const QString& message, const QString& text, QStringList arguments)
{
    const QString number = QStringLiteral("NUMBERxTOKEN");
    const QString any = QStringLiteral("ANYxTOKEN");
    for (QString& argument : arguments)
        if (argument == u'#')
            argument = number;
        else if (argument == u'*')
            argument = any;
    QString pattern = QRegularExpression::escape(Language::LoadString(text, arguments));
    pattern.replace(number, QStringLiteral("[0-9]+"));
    pattern.replace(any, QStringLiteral(".+"));
    return QRegularExpression(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"))
        .match(message)
        .hasMatch();
}

// --- our own files ---------------------------------------------------------------------------

QByteArray encoded(const QString& text, const char* encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

const QStringList& kNames = TestSupport::namesWithCommas();

// "Hans Müller" from "Müller, Hans".
QString plainName(const QString& name)
{
    const QStringList parts = name.split(QStringLiteral(", "));
    return parts.value(1) + u' ' + parts.value(0);
}

// Lines joined by CR LF, one after the last.
QString lines(const QStringList& all)
{
    return all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// A heading row (none where empty), then a row made from the pattern for each name ("%1" the
// name, "%2" its number).
QString table(const QString& heading, const QString& pattern, bool plain = false)
{
    QStringList all;
    if (!heading.isEmpty())
        all << heading;
    for (qsizetype i = 0; i < kNames.size(); ++i)
        all << QString(pattern)
                   .replace(QLatin1String("%1"), plain ? plainName(kNames[i]) : kNames[i])
                   .replace(QLatin1String("%2"), QString::number(i + 1));
    return lines(all);
}

// The message expected after the open.
enum class Said { Nothing, AlsoFits, NoFit };

struct OwnFile {
    QByteArray bytes;
    QString encoding; // as Python names it
    QChar delimiter;
    Said said = Said::Nothing;
    QChar alsoFits = QChar(); // Said::AlsoFits: the other separator
};

} // namespace

Q_DECLARE_METATYPE(OwnFile)

class tst_EverydayCsv : public QObject
{
    Q_OBJECT

private slots:
    void corpusFile_data();
    void corpusFile();
    void ownFile_data();
    void ownFile();
};

void tst_EverydayCsv::corpusFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("skipLines");
    TOLVANE_SKIP_WITHOUT_CORPUS();
    QFile manifest(TestSupport::corpusPath(QStringLiteral("everyday-csv/manifest.json")));
    QVERIFY2(manifest.open(QIODevice::ReadOnly), qPrintable(manifest.fileName()));
    const QJsonArray files = QJsonDocument::fromJson(manifest.readAll()).array();
    QVERIFY(!files.isEmpty());
    for (const QJsonValue& entry : files) {
        const QJsonObject file = entry.toObject();
        QTest::addRow("%s", qPrintable(file.value(QLatin1String("file")).toString()))
            << file.value(QLatin1String("file")).toString()
            << file.value(QLatin1String("encoding")).toString()
            << file.value(QLatin1String("delimiter")).toString()
            << file.value(QLatin1String("skip_lines")).toInt();
    }
}

// Every file opens in its true columns; where the separator stays in doubt, the message names
// the one the file was split at.
void tst_EverydayCsv::corpusFile()
{
    QFETCH(QString, file);
    QFETCH(QString, encoding);
    QFETCH(QString, delimiter);
    QFETCH(int, skipLines);
    QCOMPARE(delimiter.size(), 1);
    QStringList messages;
    run([&] {
        opensAsPythonReads(TestSupport::corpusPath(QStringLiteral("everyday-csv/") + file),
            encoding, delimiter.front(), skipLines, messages);
    });
    if (QTest::currentTestFailed())
        return;
    const QString native
        = QDir::toNativeSeparators(TestSupport::corpusPath(QStringLiteral("everyday-csv/") + file));
    const QString taken = separatorName(delimiter.front());
    for (const QString& message : std::as_const(messages))
        QVERIFY2(says(message, Language::kCsvSeparatorAlsoFits(),
                     { native, taken, "*", taken, "#", "*", "*" })
                || says(
                    message, Language::kCsvSeparatorUncertain(), { native, taken, "#", "#", "#" }),
            qPrintable(message));
}

void tst_EverydayCsv::ownFile_data()
{
    QTest::addColumn<OwnFile>("file");
    const QString name = QStringLiteral("Name;E-Mail;Telefon");
    const QString rows3 = QStringLiteral("%1;p%2@example.de;+49 30 100%2");

    // Two columns whose every name holds a comma: commas split the heading and every row into
    // two as well.
    QTest::addRow("semicolon, 2 columns, 'Name, Vorname' heading, windows-1252") << OwnFile {
        encoded(table(QStringLiteral("Name, Vorname;E-Mail"), QStringLiteral("%1;p%2@example.de")),
            "windows-1252"),
        QStringLiteral("cp1252"), u';', Said::AlsoFits, u','
    };
    QTest::addRow("tab, 2 columns, 'Name, Vorname' heading, UTF-16 (Excel's Unicode Text)")
        << OwnFile { encoded(table(QStringLiteral("Name, Vorname\tE-Mail"),
                                 QStringLiteral("%1\tp%2@example.de")),
                         "UTF-16LE"),
               QStringLiteral("utf-16"), u'\t', Said::AlsoFits, u',' };
    QTest::addRow("tab, 2 columns, 'Name, Vorname' heading, UTF-8") << OwnFile {
        table(QStringLiteral("Name, Vorname\tE-Mail"), QStringLiteral("%1\tp%2@example.de"))
            .toUtf8(),
        QStringLiteral("utf-8"), u'\t', Said::AlsoFits, u','
    };
    // Commas split the heading row into fewer fields: nothing is in doubt.
    QTest::addRow("semicolon, 3 columns, 'Name, Vorname' heading")
        << OwnFile { table(QStringLiteral("Name, Vorname;E-Mail;Telefon"), rows3).toUtf8(),
               QStringLiteral("utf-8"), u';' };
    QTest::addRow("semicolon, 2 columns, no heading") << OwnFile {
        table(kNames[11] + QStringLiteral(";p0@example.de"), QStringLiteral("%1;p%2@example.de"))
            .toUtf8(),
        QStringLiteral("utf-8"), u';', Said::AlsoFits, u','
    };
    QTest::addRow("semicolon, 2 columns, every row ends in a separator") << OwnFile {
        table(QStringLiteral("Name, Vorname;E-Mail"), QStringLiteral("%1;p%2@example.de;"))
            .toUtf8(),
        QStringLiteral("utf-8"), u';', Said::AlsoFits, u','
    };

    // Commas split most rows like the semicolons, a few companies into more fields.
    QString companies = QStringLiteral("Firma, Abteilung;Telefon\r\n");
    for (int i = 1; i <= 16; ++i)
        companies += (i % 5 == 2 ? QStringLiteral("ACME, Inc., Vertrieb;030 %1\r\n")
                                 : QStringLiteral("Firma %1, Einkauf;030 %1\r\n"))
                         .arg(i);
    QTest::addRow("semicolon, 2 columns, a few companies with two commas")
        << OwnFile { companies.toUtf8(), QStringLiteral("utf-8"), u';' };
    QTest::addRow("semicolon, 2 columns, a few companies with two commas, cp1252")
        << OwnFile { encoded(companies, "windows-1252"), QStringLiteral("cp1252"), u';' };

    // Title lines above the heading row decide nothing.
    const QString commaTitle = QStringLiteral("Kontakte, Stand Mai 2024\r\n");
    QTest::addRow("comma title above a semicolon file with commas in its rows")
        << OwnFile { encoded(commaTitle + table(name, rows3), "windows-1252"),
               QStringLiteral("cp1252"), u';' };
    QTest::addRow("comma title above a semicolon file without commas in its rows")
        << OwnFile { (commaTitle + table(name, rows3, true)).toUtf8(), QStringLiteral("utf-8"),
               u';' };
    QTest::addRow("comma title above a tab file")
        << OwnFile { (commaTitle
                         + table(QStringLiteral("Name\tE-Mail\tTelefon"),
                             QStringLiteral("%1\tp%2@example.de\t+49 30 100%2")))
                         .toUtf8(),
               QStringLiteral("utf-8"), u'\t' };
    QTest::addRow("comma title above a 2-column semicolon file with a 'Name, Vorname' heading")
        << OwnFile { (commaTitle
                         + table(QStringLiteral("Name, Vorname;E-Mail"),
                             QStringLiteral("%1;p%2@example.de")))
                         .toUtf8(),
               QStringLiteral("utf-8"), u';', Said::AlsoFits, u',' };
    QTest::addRow("two title lines, one with a comma, above a semicolon file")
        << OwnFile { (QStringLiteral("Kontakte\r\nStand: 1. Mai 2024, intern\r\n")
                         + table(QStringLiteral("Name;Betrag"), QStringLiteral("%1;%2,50")))
                         .toUtf8(),
               QStringLiteral("utf-8"), u';' };
    QTest::addRow("semicolon title above a comma file")
        << OwnFile { (QStringLiteral("Kontakte; Stand Mai 2024\r\n")
                         + table(QStringLiteral("Name,E-Mail,Telefon"),
                             QStringLiteral("%1,p%2@example.de,+49 30 100%2"), true))
                         .toUtf8(),
               QStringLiteral("utf-8"), u',' };
    QTest::addRow("semicolon title above a comma file whose notes hold a semicolon")
        << OwnFile { (QStringLiteral("Kontakte; Stand Mai 2024\r\n")
                         + table(QStringLiteral("Name,E-Mail,Notiz"),
                             QStringLiteral("%1,p%2@example.de,Mo;Di"), true))
                         .toUtf8(),
               QStringLiteral("utf-8"), u',' };
    QTest::addRow("tab title above a comma file")
        << OwnFile { (QStringLiteral("Kontakte\tMai 2024\r\n")
                         + table(QStringLiteral("Name,E-Mail,Telefon"),
                             QStringLiteral("\"%1\",p%2@example.de,+49 30 100%2")))
                         .toUtf8(),
               QStringLiteral("utf-8"), u',' };

    // Shapes that opened right before stay so.
    QTest::addRow("comma file, every note holds spaced semicolons, no heading")
        << OwnFile { table(plainName(kNames[11]) + QStringLiteral(",p0@example.de,Mo; Di; Mi"),
                         QStringLiteral("%1,p%2@example.de,Mo; Di; Mi"), true)
                         .toUtf8(),
               QStringLiteral("utf-8"), u',', Said::AlsoFits, u';' };
    QTest::addRow("comma file, every note holds semicolons, heading") << OwnFile {
        table(QStringLiteral("Name,E-Mail,Notiz"), QStringLiteral("%1,p%2@example.de,Mo;Di"), true)
            .toUtf8(),
        QStringLiteral("utf-8"), u','
    };
    // A record that leaves out its last field is alike with the heading row.
    QTest::addRow("comma file, a semicolon in every note, a short record")
        << OwnFile { QByteArray("First,Last,Note,Phone\r\nAnn,Berg,a;b,1\r\nBo,Ray,c;d\r\n"
                                "Cy,Lee,e;f,3,x,y\r\nDi,Fox,g;h,4,\r\nEd,Ek,i;j,5\r\n"),
               QStringLiteral("utf-8"), u',' };
    QTest::addRow("ragged comma file, a semicolon in one note")
        << OwnFile { QByteArray("First,Last,Note,Phone\r\nAnn,Berg,x,1,a,b\r\nBo,Ray,c;d\r\n"
                                "Cy,Lee,e,3,x,y,z\r\nDi,Fox,g,4,p,q\r\nEd,Ek,i,5\r\n"),
               QStringLiteral("utf-8"), u',', Said::NoFit };

    // Records that leave out their empty last fields split where the heading row does, also
    // where the first one does so, and files without a heading row split at the separator of
    // more fields, without a word.
    const QString germanList = lines({ QStringLiteral("Name;E-Mail;Telefon"),
        QStringLiteral("M\u00FCller, Hans;hans.mueller@example.de"),
        QStringLiteral("Sch\u00E4fer, Grete;grete@baeckerei-schaefer.de;0221 987654"),
        QStringLiteral("Wei\u00DF, J\u00FCrgen;j.weiss@weiss-consulting.de;030 5556667") });
    QTest::addRow("semicolon file, the first record without its phone, windows-1252")
        << OwnFile { encoded(germanList + table(QString(), rows3), "windows-1252"),
               QStringLiteral("cp1252"), u';' };
    QStringList halfShort { QStringLiteral("Name\tE-Mail\tTelefon") };
    for (qsizetype i = 0; i < kNames.size(); ++i)
        halfShort << kNames[i] + QStringLiteral("\tp%1@example.de").arg(i)
                + (i % 2 ? QStringLiteral("\t030 555%1").arg(i) : QString());
    QTest::addRow("tab file, every second record without its phone")
        << OwnFile { lines(halfShort).toUtf8(), QStringLiteral("utf-8"), u'\t' };
    QTest::addRow("comma file, short records with a tag cell in each")
        << OwnFile { table(QStringLiteral("Name,E-Mail,Tags,Telefon"),
                         QStringLiteral("%1,p%2@example.de,kunde;vip"), true)
                         .toUtf8(),
               QStringLiteral("utf-8"), u',' };
    QTest::addRow("semicolon file without a heading row, a decimal comma in every record")
        << OwnFile { table(QStringLiteral("M\u00FCller;Hans;1234,56"),
                         QStringLiteral("%1;Kunde %2;%2,50"), true)
                         .toUtf8(),
               QStringLiteral("utf-8"), u';' };
    QTest::addRow("semicolon file without a heading row, names with commas")
        << OwnFile { table(kNames[11] + QStringLiteral(";p0@example.de;030 1"), rows3).toUtf8(),
               QStringLiteral("utf-8"), u';' };
    QTest::addRow("semicolon file, decimal commas, rows end in a separator")
        << OwnFile { table(QStringLiteral("Name;Betrag"), QStringLiteral("%1;%2,50;")).toUtf8(),
               QStringLiteral("utf-8"), u';' };
}

void tst_EverydayCsv::ownFile()
{
    QFETCH(OwnFile, file);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("kontakte.csv"));
    QStringList messages;
    run([&] {
        writeFile(folder.path(), QStringLiteral("kontakte.csv"), file.bytes);
        opensAsPythonReads(path, file.encoding, file.delimiter, 0, messages);
    });
    if (QTest::currentTestFailed())
        return;
    const QString taken = separatorName(file.delimiter);
    const QString native = QDir::toNativeSeparators(path);
    const QString number = QStringLiteral("#");
    switch (file.said) {
    case Said::Nothing:
        QCOMPARE(messages, QStringList());
        break;
    case Said::AlsoFits: {
        // The separator taken, the other, and the line that names the other.
        const QString line = file.alsoFits == u';' ? Language::kCsvSepLineSemicolon()
            : file.alsoFits == u'\t'               ? Language::kCsvSepLineTab()
                                                   : Language::kCsvSepLineComma();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(says(messages.front(), Language::kCsvSeparatorAlsoFits(),
                     { native, taken, separatorName(file.alsoFits), taken, number,
                         separatorName(file.alsoFits), line }),
            qPrintable(messages.front()));
        break;
    }
    case Said::NoFit:
        QCOMPARE(messages.size(), 1);
        QVERIFY2(says(messages.front(), Language::kCsvSeparatorUncertain(),
                     { native, taken, number, number, number }),
            qPrintable(messages.front()));
        break;
    }
}

QTEST_MAIN(tst_EverydayCsv)
#include "tst_everydaycsv.moc"
