#include "TestSupport.h"
#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

using Records = QList<QStringList>;

class TestCsvSplitter : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void otherDelimiters_data();
    void otherDelimiters();
    void recordByRecord();
    void separator_data();
    void separator();
    void separatorFit_data();
    void separatorFit();
    void separatorWithCommasInText_data();
    void separatorWithCommasInText();
    void separatorTies_data();
    void separatorTies();
    void separatorWithShortAndLongRecords_data();
    void separatorWithShortAndLongRecords();
    void separatorOfEverydayShapes_data();
    void separatorOfEverydayShapes();
    void separatorOfCorpusFiles_data();
    void separatorOfCorpusFiles();
    void corpusFilesSplitWithoutLoss();
};

void TestCsvSplitter::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("records");
    QTest::addRow("plain") << "a,b,c\r\n1,2,3\r\n"
                           << Records { { "a", "b", "c" }, { "1", "2", "3" } };
    QTest::addRow("no final line end") << "a,b\n1,2" << Records { { "a", "b" }, { "1", "2" } };
    QTest::addRow("lone LF and lone CR") << "a\nb\rc" << Records { { "a" }, { "b" }, { "c" } };
    QTest::addRow("empty text") << "" << Records {};
    QTest::addRow("empty fields") << ",,\r\n" << Records { { "", "", "" } };
    QTest::addRow("empty line kept") << "a\r\n\r\nb" << Records { { "a" }, { "" }, { "b" } };
    QTest::addRow("quoted delimiter") << "\"Smith, Anna\",x" << Records { { "Smith, Anna", "x" } };
    QTest::addRow("quoted line breaks kept")
        << "\"line1\r\nline2\nline3\",x\r\ny"
        << Records { { "line1\r\nline2\nline3", "x" }, { "y" } };
    QTest::addRow("doubled quote")
        << "\"say \"\"hi\"\"\",\"\"\"\"" << Records { { "say \"hi\"", "\"" } };
    QTest::addRow("empty quoted field") << "\"\",a" << Records { { "", "a" } };
    QTest::addRow("quote inside unquoted field") << "a\"b,c" << Records { { "a\"b", "c" } };
    QTest::addRow("text after closing quote kept") << "\"ab\"cd,e" << Records { { "abcd", "e" } };
    QTest::addRow("unclosed quote runs to end") << "\"ab,c\r\nd" << Records { { "ab,c\r\nd" } };
    QTest::addRow("byte-order mark dropped")
        << QString(QChar(0xFEFF)) + "Name,Mail" << Records { { "Name", "Mail" } };
    QTest::addRow("non-latin") << QString::fromUtf8("Müller,Ölz€\r\n")
                               << Records { { "Müller", "Ölz€" } };
}

void TestCsvSplitter::split()
{
    QFETCH(QString, text);
    QFETCH(Records, records);
    QCOMPARE(CsvSplitter::splitAll(text), records);
}

void TestCsvSplitter::otherDelimiters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<Records>("records");
    QTest::addRow("semicolon") << "a;\"b;c\",d\r\n" << QChar(';') << Records { { "a", "b;c,d" } };
    QTest::addRow("tab") << "a\tb c\t\r\n" << QChar('\t') << Records { { "a", "b c", "" } };
}

void TestCsvSplitter::otherDelimiters()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(Records, records);
    QCOMPARE(CsvSplitter::splitAll(text, delimiter), records);
}

void TestCsvSplitter::recordByRecord()
{
    const QString text = QStringLiteral("a,b\r\nc");
    CsvSplitter splitter(text);
    QStringList fields { QStringLiteral("stale") };
    QVERIFY(splitter.next(fields));
    QCOMPARE(fields, (QStringList { "a", "b" }));
    QCOMPARE(splitter.position(), 5);
    QVERIFY(splitter.next(fields));
    QCOMPARE(fields, QStringList { "c" });
    QVERIFY(splitter.atEnd());
    QVERIFY(!splitter.next(fields));
    QVERIFY(fields.isEmpty());
}

void TestCsvSplitter::separator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<int>("dataStart");

    QTest::addRow("comma") << "Name,Mail\r\nDoe,d@x\r\n" << QChar(',') << 0;
    QTest::addRow("semicolon-german-excel")
        << QString::fromUtf8("Name;Vorname;Straße\r\nMüller;Hans;Hauptstraße 1, Hinterhaus\r\n")
        << QChar(';') << 0;
    QTest::addRow("tab") << "Name\tMail\tPhone\nDoe\td@x\t1\n" << QChar('\t') << 0;
    // Decimal commas split the data rows evenly too, but not the heading.
    QTest::addRow("semicolon-with-decimal-commas") << "Name;Amount\nA;1,5\nB;2,5\n"
                                                   << QChar(';') << 0;
    // Quoted delimiters do not count.
    QTest::addRow("comma-with-quoted-semicolons")
        << "Name,Note\n\"Doe; John\",\"a;b;c\"\n\"Roe; Jane\",x\n"
        << QChar(',') << 0;
    QTest::addRow("semicolon-with-quoted-line-break")
        << "Name;Address\n\"Doe\";\"Main St 1\nBerlin, DE\"\nRoe;Side Rd\n"
        << QChar(';') << 0;
    // Of two that split evenly, the one with more fields.
    QTest::addRow("most-fields") << "a;b;c,d\ne;f;g,h\n" << QChar(';') << 0;
    // Of a comma and a semicolon that split the heading and the records alike, the semicolon:
    // commas are common inside text, semicolons rarely; unless only the semicolon is followed
    // by a space, as in a sentence.
    QTest::addRow("tie-goes-to-semicolon") << "a,b;c\nd,e;f\n" << QChar(';') << 0;
    QTest::addRow("tie-with-spaced-semicolons-goes-to-comma") << "a,b; c\nd,e; f\n"
                                                              << QChar(',') << 0;
    // Nothing splits evenly: a comma file as ever.
    QTest::addRow("ragged") << "a,b\nc\nd;e;f,g\n" << QChar(',') << 0;
    QTest::addRow("one-column") << "Name\nDoe\n" << QChar(',') << 0;
    QTest::addRow("blank-lines-skipped") << "a;b\n\n  \nc;d\n" << QChar(';') << 0;
    QTest::addRow("empty") << QString() << QChar(',') << 0;
    // Excel's first line names the separator and is no record.
    QTest::addRow("excel-sep-line") << "sep=;\r\na;b\r\n" << QChar(';') << 7;
    QTest::addRow("excel-sep-line-quoted") << "\"sep=|\"\na|b\n" << QChar('|') << 8;
    QTest::addRow("excel-sep-line-upper-case-lf") << "SEP=,\na;b;c\n" << QChar(',') << 6;
    QTest::addRow("excel-sep-line-after-mark") << QString(QChar(0xFEFF)) + "sep=\t\na\tb\n"
                                               << QChar('\t') << 7;
    // No "sep=" line: a record like any, and the best candidate splits the other.
    QTest::addRow("sep-line-without-character") << "sep=\na;b\n" << QChar(';') << 0;
}

void TestCsvSplitter::separator()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(int, dataStart);
    const CsvSplitter::Separator found = CsvSplitter::detectSeparator(text);
    QCOMPARE(found.delimiter, delimiter);
    QCOMPARE(found.dataStart, qsizetype(dataStart));
}

namespace
{

// A semicolon file as German Excel writes it: six fields a record, a comma inside a field and
// quoted line breaks; rows 5 and 12 (of 20 records) have two and eight fields.
QString raggedSemicolonFile()
{
    QString text = QStringLiteral("Vorname;Nachname;Firma;Strasse;Ort;Notiz\r\n");
    for (int i = 1; i < 20; ++i) {
        if (i == 5)
            text += QStringLiteral("Nur;Zwei\r\n");
        else if (i == 12)
            text += QStringLiteral("A;B;C;D;E;F;G;H\r\n");
        else
            text += QStringLiteral("Anna%1;Berg;\"Berg, M\u00FCller & Co\";\"Hauptstr. %1\r\n"
                                   "Hinterhaus\";M\u00FCnchen;\"Zeile 1\r\nZeile 2, mehr\"\r\n")
                        .arg(i);
    }
    return text;
}

} // namespace

// The separator is the candidate that splits most of the first records alike: a ragged record
// does not decide. How well it fits is told, so that a file none fits can say so.
void TestCsvSplitter::separatorFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<bool>("fitsWell");
    QTest::addColumn<int>("alike");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("fields");

    QTest::addRow("one ragged row of two and one of eight do not decide")
        << raggedSemicolonFile() << QChar(';') << true << 18 << 20 << 6;
    QString names = QStringLiteral("Name;Ort;Telefon\n");
    for (int i = 0; i < 9; ++i)
        names += QStringLiteral("Berg, Anna;Bonn;%1\n").arg(i);
    names += QStringLiteral("Cole, Ben;Ulm\n");
    QTest::addRow("a comma in every row: the fitting candidate of most fields")
        << names << QChar(';') << true << 10 << 11 << 3;
    QTest::addRow("three in four fit") << "a,b,c\nd,e,f\ng,h\ni,j,k\n"
                                       << QChar(',') << true << 3 << 4 << 3;
    // Records of two fields more than the heading row are not alike with it.
    QTest::addRow("none fits: the most rows alike") << "a;b\nc;d;e;f\ng\nh,i;j;k;l\nm;n\n"
                                                    << QChar(';') << false << 2 << 5 << 4;
    QTest::addRow("none fits: of field counts as common, the most fields")
        << "a;b\nc;d;e;f\ng,x\nh;i;j;k;l\n"
        << QChar(';') << false << 1 << 4 << 5;
    QTest::addRow("ragged rows of the only candidate that splits any leave no doubt")
        << "a;b\nc;d;e\nf\ng;h;i;j\n"
        << QChar(';') << true << 1 << 4 << 4;
    QTest::addRow("one column fits") << "Name\nDoe\nRoe\n" << QChar(',') << true << 0 << 0 << 0;
    QTest::addRow("a one-column file with a comma in some rows")
        << "Berg, Anna\nCole\nDoe\nRoe\n"
        << QChar(',') << true << 1 << 4 << 2;
    QTest::addRow("a one-column file with a comma or a semicolon in some rows")
        << "Berg, Anna\nCole\nDoe; Jon\nRoe\nLee\n"
        << QChar(',') << false << 1 << 5 << 2;
}

void TestCsvSplitter::separatorFit()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(bool, fitsWell);
    QFETCH(int, alike);
    QFETCH(int, records);
    QFETCH(int, fields);
    const CsvSplitter::Separator found = CsvSplitter::detectSeparator(text);
    QCOMPARE(found.delimiter, delimiter);
    QCOMPARE(found.fitsWell, fitsWell);
    QCOMPARE(found.alike, qsizetype(alike));
    QCOMPARE(found.records, qsizetype(records));
    QCOMPARE(found.fields, qsizetype(fields));
    if (fitsWell && alike > 0) {
        // The records the separator splits into fields: every quoted line break stays in its field.
        const QList<QStringList> split = CsvSplitter::splitAll(text, delimiter);
        QCOMPARE(split.size(), qsizetype(records));
    }
}

namespace
{

// A heading row, then 22 records made from the pattern, "%1" standing for the record's number.
QString file(const QString& heading, const QString& record)
{
    QString text = heading + QStringLiteral("\r\n");
    for (int i = 1; i <= 22; ++i)
        text += record.arg(i) + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Files as spreadsheet programs write them, whose text holds commas (names as "Müller, Hans",
// addresses, decimal commas): the separator is the one that splits the heading row like the
// records, also where commas split every record into as many fields.
void TestCsvSplitter::separatorWithCommasInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QStringList>("heading"); // the first record
    QTest::addColumn<QStringList>("record"); // the second record
    QTest::addColumn<bool>("fitsWell");

    const QString mueller = QStringLiteral("M\u00FCller, Hans");
    QTest::addRow("semicolon, two columns, a comma in every name")
        << file("Name;E-Mail", mueller + ";hans%1@example.de") << QChar(';')
        << QStringList { "Name", "E-Mail" } << QStringList { mueller, "hans1@example.de" } << true;
    QTest::addRow("tab, two columns, a comma in every name")
        << file("Name\tE-Mail", mueller + "\thans%1@example.de") << QChar('\t')
        << QStringList { "Name", "E-Mail" } << QStringList { mueller, "hans1@example.de" } << true;
    QTest::addRow("semicolon, three columns, commas in names and addresses")
        << file("Name;Firma;Adresse", mueller + ";ACME;Hauptstr. %1, Berlin") << QChar(';')
        << QStringList { "Name", "Firma", "Adresse" }
        << QStringList { mueller, "ACME", "Hauptstr. 1, Berlin" } << true;
    QTest::addRow("tab, three columns, commas in names and addresses")
        << file("Name\tFirma\tAdresse", mueller + "\tACME\tHauptstr. %1, Berlin") << QChar('\t')
        << QStringList { "Name", "Firma", "Adresse" }
        << QStringList { mueller, "ACME", "Hauptstr. 1, Berlin" } << true;
    QTest::addRow("semicolon, two columns, two commas in every address")
        << file("Name;Adresse",
               QStringLiteral("Hans M\u00FCller;Hauptstr. %1, 10110 Berlin, "
                              "Deutschland"))
        << QChar(';') << QStringList { "Name", "Adresse" }
        << QStringList { QStringLiteral("Hans M\u00FCller"),
               "Hauptstr. 1, 10110 Berlin, Deutschland" }
        << true;
    QTest::addRow("semicolon, a decimal comma in every record")
        << file("Name;Betrag", "Kunde %1;%1,50") << QChar(';') << QStringList { "Name", "Betrag" }
        << QStringList { "Kunde 1", "1,50" } << true;
    QTest::addRow("semicolon, a quoted heading that holds commas")
        << file("\"Name, Vorname\";E-Mail", mueller + ";hans%1@example.de") << QChar(';')
        << QStringList { "Name, Vorname", "E-Mail" } << QStringList { mueller, "hans1@example.de" }
        << true;
    QTest::addRow("semicolon, a title line above the heading row")
        << file("Kontakte Mai 2024\r\nName;E-Mail", mueller + ";hans%1@example.de") << QChar(';')
        << QStringList { "Kontakte Mai 2024" } << QStringList { "Name", "E-Mail" } << true;
    QTest::addRow("semicolon, every record but the heading row ends in a separator")
        << file("Name;E-Mail", mueller + ", Dr.;hans%1@example.de;") << QChar(';')
        << QStringList { "Name", "E-Mail" }
        << QStringList { mueller + ", Dr.", "hans1@example.de", "" } << true;
    // Kept as they were.
    QTest::addRow("comma, a quoted heading that holds semicolons")
        << file("\"Name; Vorname\",E-Mail,Telefon", "Berg %1,b%1@example.de,030 %1") << QChar(',')
        << QStringList { "Name; Vorname", "E-Mail", "Telefon" }
        << QStringList { "Berg 1", "b1@example.de", "030 1" } << true;
    QTest::addRow("comma, ragged records")
        << "First,Last,Email,Phone\r\nAnn,Berg,a@x,1\r\nBo,Ray\r\nCy,Lee,c@x,3,x,y\r\n"
           "Di,Fox,d@x,4\r\n"
        << QChar(',') << QStringList { "First", "Last", "Email", "Phone" }
        << QStringList { "Ann", "Berg", "a@x", "1" } << true;
    // A record that leaves out its last field is alike with the heading row; one of two fields
    // more is not, but most are alike.
    QTest::addRow("comma, ragged records with a semicolon in every note")
        << "First,Last,Note,Phone\r\nAnn,Berg,a;b,1\r\nBo,Ray,c;d\r\nCy,Lee,e;f,3,x,y\r\n"
           "Di,Fox,g;h,4,\r\nEd,Ek,i;j,5\r\n"
        << QChar(',') << QStringList { "First", "Last", "Note", "Phone" }
        << QStringList { "Ann", "Berg", "a;b", "1" } << true;
    QTest::addRow("semicolon, decimal commas in some records")
        << "Name;Amount\r\nA;1,5\r\nB;2\r\nC;2,5\r\n"
        << QChar(';') << QStringList { "Name", "Amount" } << QStringList { "A", "1,5" } << true;
    QTest::addRow("comma, no heading row")
        << file("Berg,Anna,a@example.de", "Name %1,First,n%1@example.de") << QChar(',')
        << QStringList { "Berg", "Anna", "a@example.de" }
        << QStringList { "Name 1", "First", "n1@example.de" } << true;
}

void TestCsvSplitter::separatorWithCommasInText()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(QStringList, heading);
    QFETCH(QStringList, record);
    QFETCH(bool, fitsWell);
    const CsvSplitter::Separator found = CsvSplitter::detectSeparator(text);
    QCOMPARE(found.delimiter, delimiter);
    QCOMPARE(found.fitsWell, fitsWell);
    const QList<QStringList> split = CsvSplitter::splitAll(text, found.delimiter);
    QVERIFY(split.size() >= 2);
    QCOMPARE(split[0], heading);
    QCOMPARE(split[1], record);
}

namespace
{

const QStringList& kNames = TestSupport::namesWithCommas();

// n records made from the pattern, "%1" standing for a name written "Müller, Hans" and "%2" for
// the record's number, each after a line of its own.
QString records(const QString& pattern, int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QString(pattern)
                    .replace(QLatin1String("%1"), kNames[i % kNames.size()])
                    .replace(QLatin1String("%2"), QString::number(i + 1))
            + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Where two candidates split the first records equally well, the file says which was taken and
// which one splits them as well.
void TestCsvSplitter::separatorTies_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QChar>("alsoFits");

    QTest::addRow("semicolon, 2 columns, 'Name, Vorname' heading") << "Name, Vorname;E-Mail\r\n"
            + records("%1;p%2@example.de", 12) << QChar(';') << QChar(',');
    QTest::addRow("tab, 2 columns, 'Name, Vorname' heading")
        << "Name, Vorname\tE-Mail\r\n" + records("%1\tp%2@example.de", 12) << QChar('\t')
        << QChar(',');
    QTest::addRow("semicolon, 2 columns, no heading")
        << records("%1;p%2@example.de", 12) << QChar(';') << QChar(',');
    // The comma leaves the heading row whole: no doubt.
    QTest::addRow("semicolon, 2 columns, 'Name' heading")
        << "Name;E-Mail\r\n" + records("%1;p%2@example.de", 12) << QChar(';') << QChar();
    // The semicolon splits every record in two, the comma only most: no doubt either.
    QTest::addRow("semicolon, 2 columns, a few companies with two commas")
        << "Firma, Abteilung;Telefon\r\n" + records("Firma %2, Einkauf;030 %2", 6)
            + "ACME, Inc., Vertrieb;030 7\r\n" + records("Firma %2, Einkauf;030 %2", 6)
            + "Novo, A/S, Einkauf;030 14\r\n" + records("Firma %2, Einkauf;030 %2", 4)
        << QChar(';') << QChar();
    // Semicolons followed by a space are a sentence's.
    QTest::addRow("comma, spaced semicolons in every note, no heading")
        << records("Anna %2,a%2@example.de,Mo; Di; Mi", 12) << QChar(',') << QChar(';');
    QTest::addRow("comma, spaced semicolons in every note, heading")
        << "Name,Email,Notes\r\n" + records("Anna %2,a%2@example.de,Mo; Di; Mi", 12) << QChar(',')
        << QChar();
    // Nothing tells a comma file whose every record holds one semicolon and no heading from a
    // semicolon file whose every record holds two commas: the semicolon, and a word.
    QTest::addRow("comma, one semicolon in every note, no heading")
        << records("Anna %2,a%2@example.de,Mo;Di", 12) << QChar(';') << QChar(',');
    QTest::addRow("semicolon and tab split alike") << "a;b\tc\r\nd;e\tf\r\n"
                                                   << QChar(';') << QChar('\t');
    // A title line decides nothing: below it the comma leaves the heading row whole.
    QTest::addRow("comma title above a semicolon file with commas in its rows")
        << "Kontakte, Stand Mai 2024\r\nName;E-Mail;Telefon\r\n"
            + records("%1;p%2@example.de;030 %2", 12)
        << QChar(';') << QChar();
}

void TestCsvSplitter::separatorTies()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(QChar, alsoFits);
    const CsvSplitter::Separator found = CsvSplitter::detectSeparator(text);
    QCOMPARE(found.delimiter, delimiter);
    QVERIFY(found.fitsWell);
    QCOMPARE(found.alsoFits, alsoFits);
}

namespace
{

// Lines of fields between "|" for twelve contacts: "%1" stands for a name written "Müller, Hans",
// "%2" for the same written "Hans Müller", "%3" for the contact's number.
QList<QStringList> contactLines(const QString& heading, const std::function<QString(int)>& record)
{
    QList<QStringList> lines;
    if (!heading.isEmpty())
        lines << heading.split(u'|');
    for (int i = 0; i < 12; ++i) {
        const QString& name = kNames[i];
        const QStringList parts = name.split(QStringLiteral(", "));
        lines << QString(record(i))
                     .replace(QLatin1String("%1"), name)
                     .replace(QLatin1String("%2"), parts[1] + u' ' + parts[0])
                     .replace(QLatin1String("%3"), QString::number(i + 1))
                     .split(u'|');
    }
    return lines;
}

// The lines written with the separator, a field that holds it quoted.
QString written(const QList<QStringList>& lines, QChar d)
{
    QString text;
    for (const QStringList& line : lines) {
        QStringList fields;
        for (const QString& field : line)
            fields << (field.contains(d) ? u'"' + field + u'"' : field);
        text += fields.join(d) + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace

// Records that leave out their empty last fields, or hold a field more, split at the separator
// of the heading row, wherever they stand and however many there are; files without a heading
// row split at the separator that gives more fields, and say nothing.
void TestCsvSplitter::separatorWithShortAndLongRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QList<QStringList>>("records");

    const auto shortAt = [](std::initializer_list<int> at, QString full) {
        return [at = std::vector<int>(at), full](int i) {
            return std::find(at.begin(), at.end(), i) == at.end() ? full
                                                                  : full.section(u'|', 0, -2);
        };
    };
    const auto everySecond = [](QString full) {
        return [full](int i) { return i % 2 ? full : full.section(u'|', 0, -2); };
    };
    const QString names = QStringLiteral("%1|p%3@example.de|030 555%3");
    const struct {
        const char* name;
        QList<QStringList> lines;
        QString separators;
    } shapes[] = {
        { "short first record, names with commas",
            contactLines(QStringLiteral("Name|E-Mail|Telefon"), shortAt({ 0 }, names)),
            QStringLiteral(";\t") },
        { "short first record, addresses with commas",
            contactLines(QStringLiteral("Name|Anschrift|Telefon"),
                shortAt({ 0 }, QStringLiteral("%2|Hauptstr. %3, 10115 Berlin|030 555%3"))),
            QStringLiteral(";\t") },
        { "short first record, decimal amounts",
            contactLines(QStringLiteral("Name|Betrag|Bemerkung"),
                shortAt({ 0 }, QStringLiteral("%2|%3,50|bar"))),
            QStringLiteral(";\t") },
        { "short first record, five columns",
            contactLines(QStringLiteral("Name|E-Mail|Firma|Anschrift|Telefon"),
                shortAt({ 0 },
                    QStringLiteral("%1|p%3@example.de|Firma %3|Hauptstr. %3, Berlin|030 555%3"))),
            QStringLiteral(";\t") },
        { "two of twelve records short, the first among them",
            contactLines(QStringLiteral("Name|E-Mail|Telefon"), shortAt({ 0, 6 }, names)),
            QStringLiteral(";\t") },
        { "every second record short",
            contactLines(QStringLiteral("Name|E-Mail|Telefon"), everySecond(names)),
            QStringLiteral(";\t") },
        { "long first record, a second phone",
            contactLines(QStringLiteral("Name|E-Mail|Telefon"),
                [&](int i) { return i == 0 ? names + QStringLiteral("|0171 555%3") : names; }),
            QStringLiteral(";\t") },
        { "heading of four fields, records of two or three",
            contactLines(QStringLiteral("Name|Telefon|E-Mail|Notiz"),
                [](int i) {
                    return i % 3 == 2 ? QStringLiteral("%1|030 555%3|p%3@example.de")
                                      : QStringLiteral("%1|030 555%3");
                }),
            QStringLiteral(";\t") },
        { "short records, a tag cell in each",
            contactLines(QStringLiteral("Name|E-Mail|Tags|Telefon"),
                everySecond(QStringLiteral("%2|p%3@example.com|kunde;vip|030 555%3"))),
            QStringLiteral(",\t") },
        { "no heading, a decimal comma in every record",
            contactLines(QString(), [](int) { return QStringLiteral("%2|Kunde %3|1%3,56"); }),
            QStringLiteral(";\t") },
        { "no heading, names with commas", contactLines(QString(), [&](int) { return names; }),
            QStringLiteral(";\t") },
    };
    for (const auto& shape : shapes)
        for (const QChar d : shape.separators)
            QTest::addRow("%s, '%s'", shape.name, d == u'\t' ? "\\t" : qPrintable(QString(d)))
                << written(shape.lines, d) << d << shape.lines;
}

void TestCsvSplitter::separatorWithShortAndLongRecords()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(QList<QStringList>, records);
    const CsvSplitter::Separator found = CsvSplitter::detectSeparator(text);
    QCOMPARE(found.delimiter, delimiter);
    // Nothing is in doubt: no message after the open.
    QVERIFY(found.fitsWell);
    QCOMPARE(found.alsoFits, QChar());
    QCOMPARE(CsvSplitter::splitAll(text, found.delimiter), records);
}

namespace
{

// The parts everyday files are made of.
enum Shape : unsigned {
    CommaNames = 1, // "Müller, Hans" in every record
    HeadingComma = 2, // "Name, Vorname" heads the names
    NoHeading = 4,
    Phone = 8, // a third column
    FewCompanies = 16, // a company column, a few of them with two commas
    Amounts = 32, // decimal commas in every record
    SpacedNotes = 64, // comma files: "Mo; Di; Mi" in every note
    SomeNotes = 128, // comma files: a semicolon in some notes
    TightNotes = 256, // comma files: "Mo;Di" in every note
    Categories = 512, // comma files: "Business;VIP" in some records
    Ragged = 1024, // every fifth record lacks its last field
    ExtraField = 2048, // every record has one field more than the heading row
    ShortFirst = 4096, // the first record lacks its last field
    HalfShort = 8192, // every second record lacks its last field, the first among them
    LongFirst = 16384, // the first record has a field more (a second phone)
};

// A field with the separator, a quote or a line break in it, quoted.
QString quoted(const QString& field, QChar delimiter)
{
    if (!field.contains(delimiter) && !field.contains(u'"'))
        return field;
    return u'"' + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString everydayFile(unsigned shape, QChar d, int n, const QStringList& title, int trailing)
{
    const QStringList headingNames
        = { (shape & HeadingComma) ? QStringLiteral("Name, Vorname") : QStringLiteral("Name"),
              QStringLiteral("E-Mail"), QStringLiteral("Firma"), QStringLiteral("Telefon"),
              QStringLiteral("Betrag"), QStringLiteral("Notiz"), QStringLiteral("Kategorien") };
    QList<QStringList> rows;
    qsizetype columns = 0;
    for (int i = 0; i < n; ++i) {
        const QString& name = kNames[i % kNames.size()];
        QStringList cells { (shape & CommaNames) ? name
                                                 : name.section(QStringLiteral(", "), 1) + u' '
                    + name.section(QStringLiteral(", "), 0, 0),
            QStringLiteral("p%1@example.com").arg(i) };
        if (shape & FewCompanies)
            cells << (i % 6 == 2 ? QStringLiteral("ACME, Inc., Vertrieb")
                                 : QStringLiteral("Firma %1").arg(i));
        if (shape & Phone)
            cells << QStringLiteral("+49 30 %1").arg(1000 + i);
        if (shape & Amounts)
            cells << QStringLiteral("%1,50").arg(i);
        if (shape & SpacedNotes)
            cells << (i % 2 ? QStringLiteral("Mo; Di") : QStringLiteral("call; email; VIP"));
        if (shape & SomeNotes)
            cells << (i % 3 == 0 ? QStringLiteral("Mo; Di") : QStringLiteral("note"));
        if (shape & TightNotes)
            cells << QStringLiteral("Mo;Di");
        if (shape & Categories)
            cells << (i % 3 == 0 ? QStringLiteral("Business;VIP") : QStringLiteral("Business"));
        if (shape & ExtraField)
            cells << QStringLiteral("Stadt %1").arg(i);
        columns = cells.size() - ((shape & ExtraField) ? 1 : 0);
        if (((shape & Ragged) && i % 5 == 3) || ((shape & ShortFirst) && i == 0)
            || ((shape & HalfShort) && i % 2 == 0))
            cells.removeLast();
        if ((shape & LongFirst) && i == 0)
            cells << QStringLiteral("+49 171 %1").arg(5550100 + i);
        rows << cells;
    }
    QStringList lines = title;
    const auto line = [&](const QStringList& cells, bool trailingSeparator) {
        QStringList fields;
        for (const QString& cell : cells)
            fields << quoted(cell, d);
        lines << fields.join(d) + (trailingSeparator ? QString(d) : QString());
    };
    if (!(shape & NoHeading))
        line(headingNames.first(columns), trailing == 2);
    for (const QStringList& row : std::as_const(rows))
        line(row, trailing >= 1);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// Files in the shapes everyday programs write, each in comma, semicolon and tab form where it
// has one, with and without title lines above the heading row and separators at the ends of
// the records: the separator they are written with.
void TestCsvSplitter::separatorOfEverydayShapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    const unsigned shapes[] = { 0, CommaNames, CommaNames | HeadingComma, CommaNames | Phone,
        CommaNames | HeadingComma | Phone, FewCompanies, CommaNames | FewCompanies,
        CommaNames | HeadingComma | FewCompanies, HeadingComma | FewCompanies | Phone, Amounts,
        CommaNames | Amounts, SpacedNotes, SomeNotes, SpacedNotes | NoHeading, SomeNotes | Ragged,
        TightNotes, TightNotes | Ragged, TightNotes | Phone | Ragged, Categories,
        Categories | Phone, CommaNames | Phone | Ragged, CommaNames | Phone | ExtraField,
        ExtraField, NoHeading, CommaNames | NoHeading,
        CommaNames | HeadingComma | NoHeading | Phone, CommaNames | Phone | ShortFirst,
        CommaNames | Phone | HalfShort, CommaNames | Phone | LongFirst,
        CommaNames | HeadingComma | Phone | ShortFirst, CommaNames | FewCompanies | HalfShort,
        Amounts | Phone | ShortFirst, Amounts | Phone | HalfShort, FewCompanies | Phone | LongFirst,
        CommaNames | Phone | Amounts | HalfShort, CommaNames | NoHeading | Phone | LongFirst,
        Categories | Phone | ShortFirst, Categories | Phone | HalfShort,
        TightNotes | Phone | ShortFirst, TightNotes | Phone | LongFirst };
    const QList<QPair<const char*, QStringList>> titles
        = { { "no title", {} }, { "title", { QStringLiteral("Kontakte Mai 2024") } },
              { "comma title", { QStringLiteral("Kontakte, Stand Mai 2024") } },
              { "semicolon title", { QStringLiteral("Kontakte; Stand Mai 2024") } },
              { "tab title", { QStringLiteral("Kontakte\tStand Mai 2024") } },
              { "two title lines",
                  { QStringLiteral("Kontakte"), QStringLiteral("Stand: 1. Mai 2024, intern") } },
              { "padded comma title", { QStringLiteral("Kontakte, Stand Mai 2024%1%1") } } };
    const char* const ends[]
        = { "", ", records end in a separator", ", every line ends in a separator" };
    for (const unsigned shape : shapes)
        for (const QChar d : { u',', u';', u'\t' }) {
            // Semicolons in notes and categories are a comma file's.
            if (d != u',' && (shape & (SpacedNotes | SomeNotes | TightNotes | Categories)))
                continue;
            for (const auto& [titleName, title] : titles)
                for (int trailing = 0; trailing < 3; ++trailing)
                    for (const int n : { 3, 8, 30 }) {
                        QStringList lines = title;
                        for (QString& line : lines)
                            if (line.contains(QLatin1String("%1")))
                                line = line.arg(d);
                        QTest::addRow("shape %u, '%s', %s%s, %d records", shape,
                            d == u'\t' ? "\\t" : qPrintable(QString(d)), titleName, ends[trailing],
                            n)
                            << everydayFile(shape, d, n, lines, trailing) << d;
                    }
        }
}

void TestCsvSplitter::separatorOfEverydayShapes()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QCOMPARE(CsvSplitter::detectSeparator(text).delimiter, delimiter);
}

void TestCsvSplitter::separatorOfCorpusFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QChar>("delimiter");
    QTest::addRow("gmail") << "rc__gmail.csv" << QChar(',');
    QTest::addRow("outlook") << "rc__outlook.csv" << QChar(',');
    QTest::addRow("thunderbird") << "tb__basic_csv_addressbook.csv" << QChar(',');
    QTest::addRow("no-header") << "tb__csv_no_header.csv" << QChar(',');
    QTest::addRow("semicolon") << "tb__csv_semicolon.csv" << QChar(';');
    QTest::addRow("export") << "tb__export.csv" << QChar(',');
}

void TestCsvSplitter::separatorOfCorpusFiles()
{
    QFETCH(QString, file);
    QFETCH(QChar, delimiter);
    TOLVANE_SKIP_WITHOUT_CORPUS();
    QFile f(TestSupport::corpusPath(QStringLiteral("csv/") + file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(CsvSplitter::detectSeparator(TextEncoding::utf8().decode(f.readAll())).delimiter,
        delimiter);
}

void TestCsvSplitter::corpusFilesSplitWithoutLoss()
{
    // Every character of a real file ends up in a field, a separator, a quote or a line end.
    TOLVANE_SKIP_WITHOUT_CORPUS();
    const QDir dir(TestSupport::corpusPath(QStringLiteral("csv")));
    const QStringList files = dir.entryList({ QStringLiteral("*.csv") }, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = TextEncoding::utf8().decode(file.readAll());
        qsizetype fieldChars = 0;
        int records = 0;
        CsvSplitter splitter(text);
        QStringList fields;
        while (splitter.next(fields)) {
            ++records;
            QVERIFY(!fields.isEmpty());
            for (const QString& f : fields)
                fieldChars += f.size();
        }
        QVERIFY2(records > 0 || text.isEmpty(), qPrintable(name));
        QVERIFY2(fieldChars <= text.size(), qPrintable(name));
        QCOMPARE(splitter.position(), text.size());
    }
}

QTEST_GUILESS_MAIN(TestCsvSplitter)
#include "tst_csvsplitter.moc"
