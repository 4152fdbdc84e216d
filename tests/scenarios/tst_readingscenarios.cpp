// Files read as a user opens them in the real program: vCard cards that end early, in one
// encoding or another, categories that hold a comma, and CSV files whose separator is not
// plain from every record or whose text holds the other separators.
#include "ScenarioSupport.h"

#include "app/Language.h"
#include "import/cEditableListbox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Scenario;

namespace
{

const QString kLast = QStringLiteral("last name");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Text in UTF-16, little-endian, with its byte-order mark.
QByteArray utf16le(const QString& text)
{
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

QByteArray card(const QByteArray& body)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "\r\nEND:VCARD\r\n";
}

QStringList column(const Program& program, const QString& heading)
{
    const int at = program.headings().indexOf(heading);
    QStringList cells;
    for (int row = 0; at >= 0 && row < program.rowCount(); ++row)
        cells << program.row(row).at(at);
    return cells;
}

QStringList linesStartingWith(const QString& path, const QString& start)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("(no file)") };
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n")))
        if (line.startsWith(start))
            lines << line;
    return lines;
}

// --- vCard cards that end early ----------------------------------------------------------

// A UTF-8 card, then a UTF-16 card with its mark that ends before its END:VCARD line: the cut
// card is on show as far as it goes, as one in a file of one encoding is, and the message says
// that the last card was read in part.
void cutLastCardInAnotherEncodingIsKept(const QString& files)
{
    const QString path = writeFile(files, QStringLiteral("cut in utf16.vcf"),
        card("N:Berg;Anna;;;")
            + utf16le(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\u00FCller;J\u00F6rg;;;\r\n"
                                     "TEL;TYPE=WORK:+49 1\r\n")));
    Program program;
    program.openByMenu({ path });
    QCOMPARE(column(program, kLast), (QStringList { "Berg", QStringLiteral("M\u00FCller") }));
    QVERIFY(column(program, Language::kBusinessPhone()).contains(QStringLiteral("+49 1")));
    const QStringList messages = program.ui().messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(Language::kvCardLastCardReadInPart()),
        qPrintable(messages.first()));
    QVERIFY(messages.first().contains(native(path)));
}

// A card without its END:VCARD line among whole ones: every card is on show, and the one
// message names the card that lacked its end instead of saying the file ends inside a card.
void middleCardWithoutEndIsNamed(const QString& files)
{
    const QString path = writeFile(files, QStringLiteral("middle.vcf"),
        card("N:Adler;Anna") + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Beispiel;Bernd\r\nTEL:1\r\n"
            + card("N:Cole;Cleo"));
    Program program;
    program.openByMenu({ path });
    QCOMPARE(column(program, kLast), (QStringList { "Adler", "Beispiel", "Cole" }));
    QCOMPARE(program.ui().messages(),
        QStringList { Language::LoadString(Language::kvCardCardsWithoutEnd(),
            { native(path),
                Language::LoadString(
                    Language::kvCardCardNumberNamed(), { "2", "Bernd Beispiel" }) }) });
}

// A 2.1 card that holds two whole cards and then its own phone, and a note that quotes a card
// over quoted-printable soft breaks: every card is on show with its own values, the outer
// card's phone and the whole note included, and nothing is said.
void cardsInsideACardKeepTheirLines(const QString& files)
{
    const QByteArray begin = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    const QString path = writeFile(files, QStringLiteral("inside.vcf"),
        begin + "N:Outer;Otto\r\n" + begin + "N:Inner;Ida\r\nEND:VCARD\r\n" + begin
            + "N:Other;Ina\r\nEND:VCARD\r\nTEL;WORK:+49 1\r\nEND:VCARD\r\n" + begin
            + "N:Fwd;Fred\r\nNOTE;ENCODING=QUOTED-PRINTABLE:Forwarded card:=0D=0A=\r\n"
              "BEGIN:VCARD=0D=0A=\r\nFN:Quoted Person=0D=0A=\r\nEND:VCARD=0D=0A=\r\nend\r\n"
              "TEL;WORK:+49 2\r\nEND:VCARD\r\n");
    Program program;
    program.openByMenu({ path });
    QCOMPARE(program.ui().messages(), QStringList());
    QCOMPARE(column(program, kLast), (QStringList { "Outer", "Inner", "Other", "Fwd" }));
    QCOMPARE(
        column(program, Language::kBusinessPhone()), (QStringList { "+49 1", "", "", "+49 2" }));
    const QString note = column(program, Language::kNotes()).value(3);
    QCOMPARE(QStringList(note.split(QRegularExpression(QStringLiteral("\r\n|\n")))),
        (QStringList { "Forwarded card:", "BEGIN:VCARD", "FN:Quoted Person", "END:VCARD", "end" }));
}

// --- categories ------------------------------------------------------------------------------

// A category that holds a comma stays one category through the grid, an .xlsx export and a vCard
// export; a second CATEGORIES line joins the list; blanks after the commas of a cell are no part
// of the categories written.
void categoriesKeepTheirCommas(const QString& files)
{
    const QString source = writeFile(files, QStringLiteral("categories.vcf"),
        card("N:Berg;Anna\r\nCATEGORIES:Smith\\, Jones,Work\r\nCATEGORIES:Verein"));
    const QString cell = QStringLiteral("\"Smith, Jones\",Work,Verein");
    const QString line = QStringLiteral("CATEGORIES:Smith\\, Jones,Work,Verein");
    const QString book = QDir(files).filePath(QStringLiteral("categories.xlsx"));
    {
        Program program;
        program.openByMenu({ source });
        QCOMPARE(column(program, Language::kCategories()), QStringList { cell });
        const QString target = QDir(files).filePath(QStringLiteral("from vcard.vcf"));
        program.exportvCards(QStringLiteral("3.0"), true, target);
        QCOMPARE(linesStartingWith(target, QStringLiteral("CATEGORIES")), QStringList { line });
        QCOMPARE(linesStartingWith(target, QStringLiteral("X-CATEGORIES")), QStringList());
        program.exportWorkbook(book);
    }
    const QList<QStringList> sheet = readWorkbook(book);
    QCOMPARE(sheet.value(1).value(sheet.value(0).indexOf(Language::kCategories())), cell);
    {
        Program again;
        again.openByMenu({ book });
        const QString target = QDir(files).filePath(QStringLiteral("from workbook.vcf"));
        again.exportvCards(QStringLiteral("4.0"), true, target);
        // The sheet's heading row names columns no field has, so it stays a row of its own.
        QVERIFY(linesStartingWith(target, QStringLiteral("CATEGORIES")).contains(line));
    }
    Program typed;
    typed.openByMenu({ writeFile(files, QStringLiteral("typed.csv"),
        "first name,last name,categories\r\nAnna,Berg,\"Familie, Freunde, Verein\"\r\n") });
    const QString written = QDir(files).filePath(QStringLiteral("typed.vcf"));
    typed.exportvCards(QStringLiteral("2.1"), true, written);
    QCOMPARE(linesStartingWith(written, QStringLiteral("CATEGORIES")),
        QStringList { QStringLiteral("CATEGORIES:Familie,Freunde,Verein") });
}

// --- CSV separators --------------------------------------------------------------------------

// A semicolon file with a comma inside a field and quoted line breaks, and among its first 20
// records one of two fields and one of eight: the ragged rows do not decide, the file opens in
// its columns with each line break in its cell, and nothing is said.
void raggedRowsDoNotPickTheSeparator(const QString& files)
{
    QByteArray csv = "x1;x2;x3;x4;x5;x6\r\n";
    for (int i = 1; i < 20; ++i) {
        if (i == 4)
            csv += "Nur;Zwei\r\n";
        else if (i == 9)
            csv += "a;b;c;d;e;f;g;h\r\n";
        else
            csv += "Anna" + QByteArray::number(i)
                + ";Berg;\"Berg, M\xC3\xBCller & Co\";\"Zeile 1\r\nZeile 2\";Bonn;"
                + QByteArray::number(1000 + i) + "\r\n";
    }
    Program program;
    program.openByMenu({ writeFile(files, QStringLiteral("ragged.csv"), csv) });
    QCOMPARE(program.ui().messages(), QStringList());
    QCOMPARE(program.rowCount(), 20);
    QCOMPARE(program.grid().ColumnCount(), 8);
    QCOMPARE(program.row(1).mid(0, 6),
        (QStringList { "Anna1", "Berg", QStringLiteral("Berg, M\u00FCller & Co"),
            "Zeile 1\r\nZeile 2", "Bonn", "1001" }));
    QCOMPARE(program.row(4).mid(0, 3), (QStringList { "Nur", "Zwei", "" }));
    QCOMPARE(program.row(9).at(7), QStringLiteral("h"));
    QCOMPARE(program.row(19).at(5), QStringLiteral("1019"));
}

// A file whose first records no separator splits alike (records of two fields more than the
// heading row are not alike with it), where more than one splits some, opens with the best of
// them, and a message after the open says so and how the user can name the separator.
void noFittingSeparatorIsTold(const QString& files)
{
    const QString path = writeFile(
        files, QStringLiteral("uneven.csv"), "a;b\r\nc;d;e;f\r\ng,x\r\nh;i;j;k;l\r\nm;n\r\n");
    Program program;
    program.openByMenu({ path });
    QCOMPARE(program.rowCount(), 5);
    QCOMPARE(program.row(3), (QStringList { "h", "i", "j", "k", "l" }));
    QCOMPARE(program.ui().messages(),
        QStringList { Language::LoadString(Language::kCsvSeparatorUncertain(),
            { native(path), Language::kCsvSemicolons(), "2", "5", "2" }) });
}

// A semicolon file as a European spreadsheet program writes it, whose names and addresses
// hold commas that split every record into as many fields as its semicolons do: it opens in
// its columns, its headings are recognised and the heading row leaves the grid, and nothing is
// said.
void semicolonFileWithCommasInItsText(const QString& files)
{
    QByteArray csv = "company;E-Mail;business address\r\n";
    for (int i = 1; i <= 22; ++i)
        csv += "M\xC3\xBCller, Hans " + QByteArray::number(i) + ";hans" + QByteArray::number(i)
            + "@example.de;Hauptstr. " + QByteArray::number(i) + ", 10110 Berlin\r\n";
    Program program;
    program.openByMenu({ writeFile(files, QStringLiteral("kontakte.csv"), csv) });
    QCOMPARE(program.ui().messages(), QStringList());
    QCOMPARE(program.grid().ColumnCount(), 3);
    QCOMPARE(program.headings(),
        (QStringList {
            Language::kbusiness(), Language::kBusinessEmail(), Language::kbusinessAddress() }));
    QCOMPARE(program.rowCount(), 22);
    QCOMPARE(program.row(0),
        (QStringList { QStringLiteral("M\u00FCller, Hans 1"), "hans1@example.de",
            "Hauptstr. 1, 10110 Berlin" }));
    QCOMPARE(program.row(21).at(2), QStringLiteral("Hauptstr. 22, 10110 Berlin"));
}

} // namespace

using Steps = void (*)(const QString& folder);
Q_DECLARE_METATYPE(Steps)

class tst_ReadingScenarios : public QObject
{
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
};

void tst_ReadingScenarios::scenario_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addRow("cut-last-card-in-another-encoding-kept") << &cutLastCardInAnotherEncodingIsKept;
    QTest::addRow("middle-card-without-end-named") << &middleCardWithoutEndIsNamed;
    QTest::addRow("cards-inside-a-card-keep-their-lines") << &cardsInsideACardKeepTheirLines;
    QTest::addRow("categories-keep-their-commas") << &categoriesKeepTheirCommas;
    QTest::addRow("ragged-rows-do-not-pick-the-separator") << &raggedRowsDoNotPickTheSeparator;
    QTest::addRow("no-fitting-separator-told") << &noFittingSeparatorIsTold;
    QTest::addRow("semicolon-file-with-commas-in-its-text") << &semicolonFileWithCommasInItsText;
}

void tst_ReadingScenarios::scenario()
{
    QFETCH(Steps, steps);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] { steps(files.path()); });
}

QTEST_MAIN(tst_ReadingScenarios)
#include "tst_readingscenarios.moc"
