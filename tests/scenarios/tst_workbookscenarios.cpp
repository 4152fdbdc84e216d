// Workbooks as a user meets them in the real program: files that can be read only in part,
// values as Excel shows them, the advice given when a workbook cannot be opened, and a
// workbook the program wrote opened again.
#include "BiffWriter.h"
#include "ScenarioSupport.h"
#include "XlsxFixture.h"

#include "app/DateReader.h"
#include "app/Language.h"
#include "platform/base/LineEnd.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

using namespace Scenario;

namespace
{

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString leftOutMessage(const QString& path, const QStringList& parts)
{
    return Language::LoadString(
        Language::kWorkbookReadInPart(), { native(path), parts.join(QStringLiteral(", ")) });
}

QString sheetLeftOut(const QString& name)
{
    return Language::LoadString(Language::kSheetLeftOut(), { name });
}

// .xlsx: sheet "Lost" names no part, sheet "People" has a cell whose string is not in the
// table and one with an empty string value.
QString partlyReadableXlsx(const QString& folder)
{
    const QByteArray people = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                              "<c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                              "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c>"
                              "<c r=\"B2\" t=\"s\"><v>9</v></c><c r=\"C2\" t=\"s\"><v/></c></row>";
    const QByteArray strings = "<si><t>x</t></si><si><t>y</t></si><si><t>Anna</t></si>";
    XlsxFixture::Entries entries = XlsxFixture::workbookEntries(
        { { people, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", people }, strings, {}, false,
            false });
    for (auto& [name, bytes] : entries)
        if (name == QLatin1String("xl/workbook.xml")) {
            bytes.replace("name=\"Sheet1\"", "name=\"People\"");
            bytes.replace("name=\"Sheet2\"", "name=\"Lost\"");
            bytes.replace("name=\"Sheet3\"", "name=\"Again\"");
            bytes.replace("r:id=\"rId2\"", "r:id=\"\"");
        }
    return writeFile(folder, QStringLiteral("partly readable.xlsx"), XlsxFixture::zip(entries));
}

// .xls: the shared string table breaks at its third string (it claims 65,535 characters), and
// the sheet "Gone" is missing from the workbook stream.
QString partlyReadableXls(const QString& folder)
{
    BiffWriter w;
    const int people = w.addSheet(QStringLiteral("People"));
    w.addSheet(QStringLiteral("Gone"));
    QByteArray sst = BiffWriter::u32(4) + BiffWriter::u32(4);
    sst += BiffWriter::u16(1) + char(0) + "x";
    sst += BiffWriter::u16(4) + char(0) + "Anna";
    sst += BiffWriter::u16(65535) + char(0) + "Berg";
    sst += BiffWriter::u16(4) + char(0) + "Cole";
    w.addGlobalRecord(0x00FC, sst);
    w.labelSst(people, 0, 0, 0);
    w.labelSst(people, 1, 0, 1);
    w.labelSst(people, 1, 1, 2);
    w.labelSst(people, 2, 1, 3);
    QByteArray stream = w.stream();
    // The BOF record of a worksheet: type, size 16, version, kind.
    stream.truncate(stream.lastIndexOf(QByteArray("\x09\x08\x10\x00\x00\x06\x10\x00", 8)));
    return writeFile(
        folder, QStringLiteral("partly readable.xls"), compoundFile({ { "Workbook", stream } }));
}

// The readable sheets are on show and one message, once the sheets are there, names the file
// and what was left out: by the menu, on the command line and from the recent-files menu.
void partlyReadableWorkbookSaysWhatWasLeftOut(const QString& files)
{
    const QString xlsx = partlyReadableXlsx(files);
    const QString xls = partlyReadableXls(files);
    const struct {
        QString path;
        QStringList tabs;
        QList<QStringList> rows;
        QString message;
    } cases[] = {
        { xlsx, { "People", "Again" }, { { "x", "y", "" }, { "Anna", "", "" } },
            leftOutMessage(xlsx,
                { Language::LoadString(Language::kCellLeftOut(), { "People" }),
                    sheetLeftOut("Lost"),
                    Language::LoadString(Language::kCellLeftOut(), { "Again" }) }) },
        { xls, { "People" }, { { "x" }, { "Anna" } },
            leftOutMessage(xls,
                { Language::LoadString(Language::kCellsLeftOut(), { "2", "People" }),
                    sheetLeftOut("Gone") }) },
    };
    for (const auto& c : cases) {
        const DataFolder data = newDataFolder();
        {
            Program program({}, data);
            program.openByMenu({ c.path });
            QCOMPARE(program.ui().messages(), QStringList { c.message });
            QCOMPARE(program.tabCaptions(), c.tabs);
            QCOMPARE(program.rowCount(), int(c.rows.size()));
            for (qsizetype i = 0; i < c.rows.size(); ++i)
                QCOMPARE(program.row(int(i)), c.rows.at(i));
        }
        Program handedOver({ c.path }, data);
        QCOMPARE(handedOver.ui().messages(), QStringList { c.message });
        QCOMPARE(handedOver.tabCaptions(), c.tabs);
        handedOver.openRecent(0);
        QCOMPARE(handedOver.ui().messages(), (QStringList { c.message, c.message }));
        QCOMPARE(handedOver.tabCaptions(), c.tabs);
    }
}

// A workbook whose second sheet's part is cut short: the first sheet and the rows of the second
// before the damage are on show, and the one message names the sheet and what was left out.
// The same for an .xls whose last sheet's records break off.
void damagedSheetCostsOnlyItsRowsFromTheDamageOn(const QString& files)
{
    QByteArray rows;
    for (int r = 1; r <= 3; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Name " + n
            + "</t></is></c><c r=\"B" + n + "\"><v>" + n + "</v></c></row>";
    }
    XlsxFixture::Entries entries = XlsxFixture::workbookEntries(
        { { "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Anna</t></is></c></row>", rows }, {},
            {}, false, false });
    for (auto& [name, bytes] : entries) {
        if (name == QLatin1String("xl/workbook.xml")) {
            bytes.replace("name=\"Sheet1\"", "name=\"Intact\"");
            bytes.replace("name=\"Sheet2\"", "name=\"Kunden\"");
        }
        if (name == QLatin1String("xl/worksheets/sheet2.xml"))
            bytes.truncate(bytes.indexOf("<c r=\"B3\""));
    }
    const QString xlsx
        = writeFile(files, QStringLiteral("cut short.xlsx"), XlsxFixture::zip(entries));

    BiffWriter w;
    const int intact = w.addSheet(QStringLiteral("Intact"));
    const int broken = w.addSheet(QStringLiteral("Kunden"));
    w.label(intact, 0, 0, QStringLiteral("Anna"));
    for (int r = 0; r < 3; ++r) {
        w.label(broken, r, 0, QStringLiteral("Name %1").arg(r + 1));
        w.number(broken, r, 1, r + 1);
    }
    QByteArray stream = w.stream();
    stream.truncate(stream.indexOf("Name 3"));
    const QString xls = writeFile(
        files, QStringLiteral("cut short.xls"), compoundFile({ { "Workbook", stream } }));

    for (const QString& path : { xlsx, xls }) {
        Program program;
        program.openByMenu({ path });
        QCOMPARE(program.ui().messages(),
            QStringList { leftOutMessage(
                path, { Language::LoadString(Language::kRowsLeftOut(), { "Kunden", "3" }) }) });
        QCOMPARE(program.tabCaptions(), (QStringList { "Intact", "Kunden" }));
        QCOMPARE(program.rowCount(), 1);
        QCOMPARE(program.row(0).first(), QStringLiteral("Anna"));
        program.clickTab(1);
        QCOMPARE(program.rowCount(), 2);
        QCOMPARE(program.row(0), (QStringList { "Name 1", "1" }));
        QCOMPARE(program.row(1), (QStringList { "Name 2", "2" }));
    }
}

// An .xls whose last sheet's records stop after its cells, as Excel writes them (a DBCELL,
// then WINDOW2): cut inside WINDOW2 or with only its EOF missing, every row is on show and
// nothing is said to be left out. The same where no DBCELL closes the cells and the stream
// ends a few records after them.
void xlsCutAfterItsCellsKeepsItsLastRow(const QString& files)
{
    BiffWriter w;
    const int kunden = w.addSheet(QStringLiteral("Kunden"));
    for (int r = 0; r < 3; ++r) {
        w.label(kunden, r, 0, QStringLiteral("Name %1").arg(r + 1));
        w.number(kunden, r, 1, r + 1);
    }
    w.addRecord(kunden, 0x00D7, BiffWriter::u32(0) + BiffWriter::u16(0));
    w.addRecord(kunden, 0x023E, QByteArray(18, '\0'));
    const QByteArray stream = w.stream();
    const qsizetype window2 = stream.indexOf(QByteArray("\x3E\x02\x12\x00", 4));
    QList<QByteArray> cut;
    for (const qsizetype at : { window2 + 10, stream.size() - 4 })
        cut << stream.left(at);
    // Written without DBCELLs: the cells, then a drawing, the window settings, the selection
    // and the sheet's protection, and the stream ends there.
    BiffWriter plain;
    const int kunden2 = plain.addSheet(QStringLiteral("Kunden"));
    for (int r = 0; r < 3; ++r) {
        plain.label(kunden2, r, 0, QStringLiteral("Name %1").arg(r + 1));
        plain.number(kunden2, r, 1, r + 1);
    }
    plain.addRecord(kunden2, 0x00EC, QByteArray(24, '\x0F'));
    plain.addRecord(kunden2, 0x023E, QByteArray(18, '\0'));
    plain.addRecord(kunden2, 0x001D, QByteArray(15, '\0'));
    plain.addRecord(kunden2, 0x0012, BiffWriter::u16(1));
    cut << plain.stream().chopped(4);
    for (qsizetype i = 0; i < cut.size(); ++i) {
        const QString path = writeFile(files, QStringLiteral("cut %1.xls").arg(i),
            compoundFile({ { "Workbook", cut.at(i) } }));
        Program program;
        program.openByMenu({ path });
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.rowCount(), 3);
        QCOMPARE(program.row(2), (QStringList { "Name 3", "3" }));
    }
}

// An .xlsx whose sheet part and shared strings changed after they were written (a digit, a
// text) while the package kept their CRC: the values as read are on show, and the message
// after the open names the sheet and the shared strings whose values may be wrong. A sheet
// wider than the grid is told in the same message, after it.
void partFailingTheCheckIsNamed(const QString& files)
{
    QByteArray people, strings;
    for (int r = 1; r <= 3; ++r) {
        const QByteArray n = QByteArray::number(r);
        people += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>"
            + QByteArray::number(r - 1) + "</v></c><c r=\"B" + n + "\"><v>100"
            + QByteArray::number(r + 3) + "</v></c></row>";
        strings += "<si><t>City " + QByteArray::number(r + 3) + "</t></si>";
    }
    QByteArray wide = "<row r=\"1\">";
    for (int c = 1; c <= 300; ++c)
        wide += "<c t=\"inlineStr\"><is><t>c" + QByteArray::number(c) + "</t></is></c>";
    wide += "</row>";
    XlsxFixture::Entries entries
        = XlsxFixture::workbookEntries({ { people, wide }, strings, {}, false, false });
    for (auto& [name, bytes] : entries)
        if (name == QLatin1String("xl/workbook.xml")) {
            bytes.replace("name=\"Sheet1\"", "name=\"People\"");
            bytes.replace("name=\"Sheet2\"", "name=\"Wide\"");
        }
    const QString sheetChanged = writeFile(files, QStringLiteral("digit.xlsx"),
        XlsxFixture::zipWithChangedPart(entries, QStringLiteral("xl/worksheets/sheet1.xml"),
            [](QByteArray& b) { b.replace("1006", "1096"); }));
    const QString stringChanged = writeFile(files, QStringLiteral("string.xlsx"),
        XlsxFixture::zipWithChangedPart(entries, QStringLiteral("xl/sharedStrings.xml"),
            [](QByteArray& b) { b.replace("City 6", "City 9"); }));
    const auto told = [](const QString& path, const QString& part) {
        return Language::LoadString(Language::kWorkbookFailedCheck(), { native(path), part })
            + LineEnd::text() + LineEnd::text()
            + Language::LoadString(Language::kWorkbookColumnsLeftOut(),
                { native(path), "255",
                    Language::LoadString(
                        Language::kSheetColumnsLeftOut(), { "45", "300", "Wide" }) });
    };
    const struct {
        QString path;
        QStringList row;
        QString message;
    } cases[] = {
        { sheetChanged, { "City 6", "1096" },
            told(sheetChanged, Language::LoadString(Language::kSheetFailedCheck(), { "People" })) },
        { stringChanged, { "City 9", "1006" },
            told(stringChanged,
                Language::LoadString(Language::kStringsFailedCheck(), { "People" })) },
    };
    for (const auto& c : cases) {
        const DataFolder data = newDataFolder();
        {
            Program program({}, data);
            program.openByMenu({ c.path });
            QCOMPARE(program.ui().messages(), QStringList { c.message });
            QCOMPARE(program.tabCaptions(), (QStringList { "People", "Wide" }));
            QCOMPARE(program.rowCount(), 3);
            QCOMPARE(program.row(2), c.row);
        }
        Program handedOver({ c.path }, data);
        QCOMPARE(handedOver.ui().messages(), QStringList { c.message });
        QCOMPARE(handedOver.row(2), c.row);
    }
}

// An .xlsx whose styles, workbook part or relationships changed after they were written (a
// number format, the date system, the name of a link) while the package kept their CRC: the
// file opens with its data in the grid as read, and the message after the open names what may
// be wrong and what it means. A sheet of texts alone is not named for the formats or dates. A
// sheet whose changed bytes break its XML keeps the rows before the damage, and they are named
// as read from bytes that fail the check.
void bookPartFailingTheCheckIsNamed(const QString& files)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const QByteArray styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.00\"/>"
                              "</numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/>"
                              "<xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>";
    // Birth dates in the 1904 date system: 17 May 1980 and 3 November 1975.
    const QByteArray people
        = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Anna</t></is></c>"
          "<c r=\"B1\" s=\"1\"><v>27896</v></c><c r=\"C1\" s=\"2\"><v>12.5</v></c></row>"
          "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Berg</t></is></c>"
          "<c r=\"B2\" s=\"1\"><v>26239</v></c><c r=\"C2\" s=\"2\"><v>3</v></c></row>";
    const QByteArray notes
        = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>call back</t></is></c></row>";
    XlsxFixture::Entries entries
        = XlsxFixture::workbookEntries({ { people, notes }, {}, styles, true, false });
    for (auto& [name, bytes] : entries)
        if (name == QLatin1String("xl/workbook.xml")) {
            bytes.replace("name=\"Sheet1\"", "name=\"People\"");
            bytes.replace("name=\"Sheet2\"", "name=\"Notes\"");
        }
    const auto changed
        = [&](const QString& file, const char* part, const char* from, const char* to) {
              return writeFile(files, file,
                  XlsxFixture::zipWithChangedPart(entries, QString::fromLatin1(part),
                      [&](QByteArray& b) { b.replace(from, to); }));
          };
    const QString formats
        = changed(QStringLiteral("formats.xlsx"), "xl/styles.xml", "\"0.00\"", "\"0.0%\"");
    const QString dates = changed(
        QStringLiteral("dates.xlsx"), "xl/workbook.xml", "date1904=\"1\"", "date1904=\"0\"");
    const QString links
        = changed(QStringLiteral("links.xlsx"), "xl/_rels/workbook.xml.rels", "rIdT", "rIdX");
    // Row 2's '<' turned into '=' breaks the sheet's XML there, and its bytes fail the check.
    const QString broken = changed(
        QStringLiteral("broken.xlsx"), "xl/worksheets/sheet1.xml", "<row r=\"2\"", "=row r=\"2\"");

    const auto date = [](int y, int m, int d) {
        return QLocale().toString(QDate(y, m, d), DateReader::shortDateForm());
    };
    const auto told = [](const QString& path, const QStringList& parts) {
        return Language::LoadString(
            Language::kWorkbookFailedCheck(), { native(path), parts.join(QStringLiteral(", ")) });
    };
    const struct {
        QString path;
        QList<QStringList> rows;
        QString message;
    } cases[] = {
        { formats,
            { { "Anna", date(1980, 5, 17), "1250,0%" }, { "Berg", date(1975, 11, 3), "300,0%" } },
            told(
                formats, { Language::LoadString(Language::kFormatsFailedCheck(), { "People" }) }) },
        // The date system read is the 1900 one: every date is four years and a day early.
        { dates, { { "Anna", date(1976, 5, 16), "12,50" }, { "Berg", date(1971, 11, 2), "3,00" } },
            told(dates,
                { Language::kSheetListFailedCheck(),
                    Language::LoadString(Language::kDateSystemFailedCheck(), { "People" }) }) },
        { links, { { "Anna", date(1980, 5, 17), "12,50" }, { "Berg", date(1975, 11, 3), "3,00" } },
            told(links, { Language::kPartLinksFailedCheck() }) },
        // The row before the damage is kept and named as read from bytes that fail the check.
        { broken, { { "Anna", date(1980, 5, 17), "12,50" } },
            leftOutMessage(
                broken, { Language::LoadString(Language::kRowsLeftOut(), { "People", "2" }) })
                + LineEnd::text() + LineEnd::text()
                + told(broken,
                    { Language::LoadString(Language::kSheetFailedCheck(), { "People" }) }) },
    };
    for (const auto& c : cases) {
        const DataFolder data = newDataFolder();
        {
            Program program({}, data);
            program.openByMenu({ c.path });
            QCOMPARE(program.ui().messages(), QStringList { c.message });
            QCOMPARE(program.tabCaptions(), (QStringList { "People", "Notes" }));
            QCOMPARE(program.rowCount(), int(c.rows.size()));
            for (qsizetype i = 0; i < c.rows.size(); ++i)
                QCOMPARE(program.row(int(i)), c.rows.at(i));
        }
        Program handedOver({ c.path }, data);
        QCOMPARE(handedOver.ui().messages(), QStringList { c.message });
        QCOMPARE(handedOver.row(0), c.rows.first());
    }
}

// A workbook sheet wider than the grid's 255 columns says, once its sheets are on show, how
// many of its columns were left out, as a CSV file does: a 256-column .xls beside a narrow
// sheet; the grid shows columns A to IU.
void wideSheetSaysColumnsWereLeftOut(const QString& files)
{
    BiffWriter w;
    const int narrow = w.addSheet(QStringLiteral("Narrow"));
    const int wide = w.addSheet(QStringLiteral("Breit"));
    w.label(narrow, 0, 0, QStringLiteral("Anna"));
    for (int c = 0; c < 256; ++c)
        w.label(wide, 0, c, QStringLiteral("c%1").arg(c + 1));
    const QString path = writeFile(files, QStringLiteral("wide.xls"), w.file());
    Program program;
    program.openByMenu({ path });
    QCOMPARE(program.ui().messages(),
        QStringList { Language::LoadString(Language::kWorkbookColumnsLeftOut(),
            { native(path), "255",
                Language::LoadString(Language::kSheetColumnsLeftOut(), { "1", "256", "Breit" }) }) });
    program.clickTab(1);
    QCOMPARE(program.headings().size(), 255);
    QCOMPARE(program.row(0).last(), QStringLiteral("c255"));
}

// A formula saved under the record id of Excel 4.0, and numbers whose format shows dates or
// elapsed time in a later section only, show in the grid as Excel shows them.
void valuesShowAsExcelShowsThem(const QString& files)
{
    BiffWriter w;
    w.addFormat(164, QStringLiteral("[=0]?;[<4.17][hh]:mm:ss;[hh]:mm"));
    const int elapsed = w.addCellFormat(164);
    const int s = w.addSheet(QStringLiteral("Calls"));
    w.label(s, 0, 0, QStringLiteral("total"));
    w.label(s, 0, 1, QStringLiteral("length"));
    w.label(s, 0, 2, QStringLiteral("waiting"));
    w.addRecord(s, 0x0406,
        BiffWriter::u16(1) + BiffWriter::u16(0) + BiffWriter::u16(0) + BiffWriter::f64(17.5)
            + BiffWriter::u16(0) + BiffWriter::u16(0));
    w.number(s, 1, 1, 1.0 / 48, elapsed);
    w.number(s, 1, 2, 0, elapsed);
    const QString path = writeFile(files, QStringLiteral("calls.xls"), w.file());
    Program program;
    program.openByMenu({ path });
    QCOMPARE(program.ui().messages(), QStringList());
    QCOMPARE(program.row(1), (QStringList { "17.5", "00:30:00", "" }));
}

// "Try renaming the file ..." follows only a failure a long name can cause: a file that could
// not be reached. Damaged contents, zip bombs and size caps get no such advice.
void renameAdviceOnlyWhereTheNameCanBeTheCause(const QString& files)
{
    const QString advice = Language::LoadString(Language::kTryToRename(), { "xlsx" });
    const QString damaged = writeFile(files, QStringLiteral("contacts-2024.xlsx"), "PK\x03\x04 no");
    const QString gone = QDir(files).filePath(QStringLiteral("contacts-2023.xlsx"));
    Program program;
    program.openByMenu({ damaged });
    QCOMPARE(program.ui().messages().size(), 1);
    QVERIFY2(!program.ui().messages().last().contains(advice),
        qPrintable(program.ui().messages().last()));
    program.openByMenu({ gone });
    QCOMPARE(program.ui().messages().size(), 2);
    QVERIFY2(program.ui().messages().last().endsWith(LineEnd::text() + QLatin1Char(' ') + advice),
        qPrintable(program.ui().messages().last()));
}

// A workbook the program exported opens again in it with every cell as it was: texts that XML
// cannot carry as they are, markup, line breaks, spaces at either end, letters of every plane.
void exportedWorkbookOpensAgain(const QString& files)
{
    QByteArray csv = "first name,last name,company\r\n";
    for (int i = 0; i < 3000; ++i)
        csv += "J\xc3\xb6rg " + QByteArray::number(i) + ",\"<M\xc3\xbcller> & \"\"Sons\"\"\","
            + (i % 3 == 0        ? "\"  two\r\nlines \""
                    : i % 3 == 1 ? "_x0041_ \x01\xf0\x9f\x98\x80"
                                 : "")
            + "\r\n";
    const QString source = writeFile(files, QStringLiteral("people.csv"), csv);
    const QString exported = QDir(files).filePath(QStringLiteral("people.xlsx"));
    Program program;
    program.openByMenu({ source });
    const QStringList headings = program.headings();
    QList<QStringList> rows;
    for (int i = 0; i < program.rowCount(); ++i)
        rows << program.row(i);
    QCOMPARE(rows.size(), 3000);
    program.exportWorkbook(exported);
    program.openByMenu({ exported });
    QCOMPARE(program.ui().messages(), QStringList());
    QCOMPARE(program.headings(), headings);
    QCOMPARE(program.rowCount(), int(rows.size()));
    for (int i = 0; i < program.rowCount(); ++i)
        QCOMPARE(program.row(i), rows.at(i));
}

} // namespace

using Steps = void (*)(const QString& folder);
Q_DECLARE_METATYPE(Steps)

class tst_WorkbookScenarios : public QObject
{
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
};

void tst_WorkbookScenarios::scenario_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addRow("partly-readable-workbook") << &partlyReadableWorkbookSaysWhatWasLeftOut;
    QTest::addRow("damaged-sheet-costs-its-rows") << &damagedSheetCostsOnlyItsRowsFromTheDamageOn;
    QTest::addRow("xls-cut-after-its-cells-keeps-its-last-row")
        << &xlsCutAfterItsCellsKeepsItsLastRow;
    QTest::addRow("part-failing-the-check-is-named") << &partFailingTheCheckIsNamed;
    QTest::addRow("book-part-failing-the-check-is-named") << &bookPartFailingTheCheckIsNamed;
    QTest::addRow("wide-sheet-says-columns-were-left-out") << &wideSheetSaysColumnsWereLeftOut;
    QTest::addRow("values-as-excel-shows-them") << &valuesShowAsExcelShowsThem;
    QTest::addRow("rename-advice-only-for-unreachable-files")
        << &renameAdviceOnlyWhereTheNameCanBeTheCause;
    QTest::addRow("exported-workbook-opens-again") << &exportedWorkbookOpensAgain;
}

void tst_WorkbookScenarios::scenario()
{
    QFETCH(Steps, steps);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] { steps(files.path()); });
}

QTEST_MAIN(tst_WorkbookScenarios)
#include "tst_workbookscenarios.moc"
