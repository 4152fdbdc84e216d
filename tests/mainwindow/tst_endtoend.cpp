/*
 * Drives the real main window from file to export. CSV and vCard files open through winMainBridge,
 * while .xls and .xlsx files open through the File menu's MI_Open with the scripted open dialog;
 * the grid then leaves through vCardExport or ExcelExport. Dialog answers are queued on
 * ScopedScriptedUi before the step that asks for them, and the messages shown are read from it
 * afterwards. Input files are written into temporary folders, the .xls built in memory by
 * BiffWriter and the .xlsx by xl::Book. cleanup closes the main window after each test, so the
 * next winMain::instance() call starts from an empty window.
 */
#include "BiffWriter.h"
#include "MainWindowTestSupport.h"
#include "app/App.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "export/ExcelExport.h"
#include "export/vCardExport.h"
#include "import/FileTypes1.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "mainwindow/winMainBridge.h"
#include "menus/MainMenuBar.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// A user's whole road through the real window: a file opens into the grid with its headings
// recognised, and the rows leave again as vCards or as a workbook.
class tst_EndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void csvOpensAssignedAndExportsAsOneVCardFile();
    void vCardFileOpensAndExportsToWorkbook();
    void brokenFileLeavesTheWindowAsItWas();
    void xlsOpensFromTheFileMenuAsExcelShowsIt();
    void csvExportRequestChecksDataFirst();
    void workbookRowsExportAsCardsWithoutKeepingAContactEach_data();
    void workbookRowsExportAsCardsWithoutKeepingAContactEach();

private:
    static QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
};

void tst_EndToEnd::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    FileTypes1::_Initialize();
}

void tst_EndToEnd::cleanup()
{
    MainWindowTest::closeMainWindow();
}

// Returns an empty path when the file cannot be opened or is written short, so each caller checks
// for a non-empty result before going on.
QString tst_EndToEnd::write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void tst_EndToEnd::csvOpensAssignedAndExportsAsOneVCardFile()
{
    QTemporaryDir dir;
    // The last name is UTF-8 and the third company is quoted because it holds a comma, so the
    // reader's quoting and encoding are both on the path.
    const QString csv = write(dir, QStringLiteral("people.csv"),
        "first name,last name,company\r\nAnna,M\xc3\xbcller,Acme\r\nBen,Berg,\"Foo, Inc.\"\r\n");
    QVERIFY(!csv.isEmpty());

    ScopedScriptedUi ui;
    winMainBridge& bridge = winMainBridge::instance();
    // checkFile runs before openCSVFile, as it does for a file the user picks; a refused file
    // would end the test here.
    QVERIFY(bridge.checkFile(csv));
    bridge.openCSVFile(csv);

    cEditableListbox* grid = winMain::instance().getLBData();
    QVERIFY(grid);
    QCOMPARE(grid->ListCount(), 2); // the recognised heading row leaves the data
    QCOMPARE(grid->HeaderAt(0).toLower(), QStringLiteral("first name"));
    QCOMPARE(grid->HeaderAt(1).toLower(), QStringLiteral("last name"));
    // With the headings recognised, at least one column is assigned, which the vCard export needs
    // before it writes anything.
    QVERIFY(!bridge.exportIsNoColumnAssigned());

    const QString target = dir.filePath(QStringLiteral("out.vcf"));
    // The save answer is queued before the export asks for it; without it the scripted save dialog
    // has no path to give.
    ui->saveAnswers.push_back(target);
    vCardExport::exportTovCard(bridge);

    QFile out(target);
    QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(ui->messages().join(" | ")));
    const QByteArray bytes = out.readAll();
    QVERIFY(bytes.count("BEGIN:VCARD") >= 2);
    QVERIFY(bytes.contains("N:M\xc3\xbcller;Anna"));
    // The comma inside the quoted company comes out escaped with a backslash in the ORG line.
    QVERIFY(bytes.contains("ORG:Foo\\, Inc."));

    // Deleting the selected row leaves the other one.
    grid->setSelected(0, true);
    winMain::instance().deleteSelectedRows();
    QCOMPARE(grid->ListCount(), 1);
    QCOMPARE(grid->Cell(0, 0), QStringLiteral("Ben"));
}

void tst_EndToEnd::vCardFileOpensAndExportsToWorkbook()
{
    QTemporaryDir dir;
    // One card with a name, a formatted name and a work email, so the grid holds exactly one row.
    const QString vcf = write(dir, QStringLiteral("cards.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\n"
        "EMAIL;TYPE=WORK:john@example.org\r\nEND:VCARD\r\n");
    QVERIFY(!vcf.isEmpty());

    ScopedScriptedUi ui;
    winMainBridge& bridge = winMainBridge::instance();
    QVERIFY(bridge.checkFile(vcf));
    bridge.openvCardFile(vcf);
    cEditableListbox* grid = winMain::instance().getLBData();
    QVERIFY(grid);
    QCOMPARE(grid->ListCount(), 1);

    const QString target = dir.filePath(QStringLiteral("out.xlsx"));
    ui->saveAnswers.push_back(target);
    ExcelExport::exportToExcel(bridge);

    auto book = xl::Book::create(true);
    QVERIFY2(book->load(target), qPrintable(book->errorMessage() + ui->messages().join(" | ")));
    QCOMPARE(book->sheetCount(), 1);
    const auto sheet = book->sheets().at(0);
    bool foundDoe = false;
    // Every cell between the first and last row and column is searched, so the test does not
    // depend on which column the exporter puts the last name in.
    for (int r = sheet->firstRow(); r < sheet->lastRow(); ++r)
        for (int c = sheet->firstCol(); c < sheet->lastCol(); ++c)
            foundDoe |= sheet->readString(r, c) == QStringLiteral("Doe");
    QVERIFY(foundDoe);
}

void tst_EndToEnd::brokenFileLeavesTheWindowAsItWas()
{
    QTemporaryDir dir;
    // The bytes start with the zip signature but are no zip, so the file passes a look at its
    // start and fails when read.
    const QString bad = write(dir, QStringLiteral("broken.xlsx"), "PK\x03\x04 not a zip at all");
    ScopedScriptedUi ui;
    winMainBridge& bridge = winMainBridge::instance();
    // A refused file shows one message and loads nothing into the window.
    QVERIFY(!bridge.checkFile(bad));
    QCOMPARE(ui->count(QStringLiteral("message")), 1);
    QVERIFY(!winMain::instance().isDataLoaded());
}

void tst_EndToEnd::xlsOpensFromTheFileMenuAsExcelShowsIt()
{
    // US English makes dates and decimals come out as the expectations below write them, such as
    // 1/1/1990 and -21.00.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // An Excel 97-2003 workbook of two sheets with computed columns, booleans, an error,
    // dates and a number format with decimals.
    BiffWriter w;
    // The two formats are used below: date for the birthday cell and twoDecimals for the balance
    // formula.
    const int date = w.addCellFormat(14);
    const int twoDecimals = w.addCellFormat(2);
    const int contacts = w.addSheet(QStringLiteral("Kontakte"));
    const int notes = w.addSheet(QStringLiteral("Notizen"));
    const QStringList headings { "first name", "last name", "mobile phone", "birthday", "full name",
        "member", "balance" };
    for (qsizetype c = 0; c < headings.size(); ++c)
        w.labelSst(contacts, 0, int(c), w.addSharedString(headings.at(c)));
    w.labelSst(contacts, 1, 0, w.addSharedString(QStringLiteral("Anna")));
    w.label(contacts, 1, 1, QStringLiteral("Müller"));
    // A twelve-digit number stored as a number must come back as all its digits, with no exponent,
    // since it is a phone number.
    w.number(contacts, 1, 2, 491761234567);
    // 32874 with the date format is expected as 1/1/1990 in the grid.
    w.number(contacts, 1, 3, 32874, date);
    w.formulaText(contacts, 1, 4, QStringLiteral("Anna Müller"));
    // A boolean cell holding 1 shows as true; the one holding 0 in Ben's row shows as false.
    w.boolErr(contacts, 1, 5, 1, false);
    // A formula result of -20.998 with two decimals is shown rounded as -21.00, the way the cell's
    // format displays it.
    w.formulaNumber(contacts, 1, 6, -20.998, twoDecimals);
    w.label(contacts, 2, 0, QStringLiteral("Ben"));
    w.label(contacts, 2, 1, QStringLiteral("Kraus"));
    w.number(contacts, 2, 2, 1.5);
    // An error result is expected in the grid as the text Error: N/A.
    w.formulaSpecial(contacts, 2, 4, 2, 42);
    w.boolErr(contacts, 2, 5, 0, false);
    w.label(notes, 0, 0, QStringLiteral("zweite Seite"));
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("Kontakte.xls"), w.file());
    QVERIFY(!path.isEmpty());

    ScopedScriptedUi ui;
    ui->openAnswers.push_back({ path });
    winMain& window = winMain::instance();
    // Opening goes through the menu item, as a user does, with the path taken from the queued open
    // answer.
    MainMenuBar::current()->findItem(QStringLiteral("MI_Open"))->trigger();
    QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" | ")));
    QVERIFY(window.isDataLoaded());
    // Each sheet of the workbook becomes a tab, captioned with the sheet's name in sheet order.
    QCOMPARE(window.CTP()->tabCount(), 2);
    QCOMPARE(window.CTP()->caption(0), QStringLiteral("Kontakte"));
    QCOMPARE(window.CTP()->caption(1), QStringLiteral("Notizen"));

    cEditableListbox* grid = window.getLBData();
    QVERIFY(grid);
    // The heading row is recognised or kept; the data rows are the last two either way.
    QVERIFY(grid->ListCount() >= 2);
    // With two data rows, Anna's row is the second to last whether or not a heading row stayed in
    // the grid.
    const int anna = grid->ListCount() - 2, ben = anna + 1;
    const QStringList expectedAnna { "Anna", "Müller", "491761234567", "1/1/1990", "Anna Müller",
        "true", "-21.00" };
    for (int c = 0; c < expectedAnna.size(); ++c)
        QCOMPARE(grid->Cell(anna, c), expectedAnna.at(c));
    QCOMPARE(grid->Cell(ben, 2), QStringLiteral("1.5"));
    // Column 3 of Ben's row was never written and reads as empty text.
    QCOMPARE(grid->Cell(ben, 3), QString());
    QCOMPARE(grid->Cell(ben, 4), QStringLiteral("Error: N/A"));
    QCOMPARE(grid->Cell(ben, 5), QStringLiteral("false"));
}

void tst_EndToEnd::csvExportRequestChecksDataFirst()
{
    ScopedScriptedUi ui;
    winMain& window = winMain::instance();
    // No file is open in this window, so the request stops at its data check: only the open-a-file
    // message is shown and no dialog opens.
    window.handleExportToCSVRequest();
    QCOMPARE(ui->messages(), QStringList { Language::kOpenAFile() });
    QCOMPARE(ui->count(QStringLiteral("dialog")), 0);
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"

void tst_EndToEnd::workbookRowsExportAsCardsWithoutKeepingAContactEach_data()
{
    // The same rows are exported once into one vCard file and once into one file per contact.
    QTest::addColumn<bool>("singleFile");
    QTest::addRow("one-file") << true;
    QTest::addRow("file-per-contact") << false;
}

// A workbook's rows become cards; a row whose contact nobody made yet keeps none after the
// export, and its card is the one a contact made for the row gives.
void tst_EndToEnd::workbookRowsExportAsCardsWithoutKeepingAContactEach()
{
    QFETCH(bool, singleFile);
    // The one-file run uses 600 rows; the file-per-contact run uses 40, since it writes a file for
    // each row.
    const int rows = singleFile ? 600 : 40;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.xlsx"));
    {
        auto book = xl::Book::create(true);
        xl::Sheet* sheet = book->addSheet(QStringLiteral("Contacts"));
        // The headings are the program's own column names, so the heading row is recognised and
        // the grid holds only the data rows, as the ListCount check below expects.
        const QStringList headings { Language::kFirstName(), Language::kLastName(),
            Language::kbusiness(), Language::kMobile(), Language::kHomeEmail(),
            Language::kNotes() };
        for (int c = 0; c < headings.size(); ++c)
            sheet->writeString(0, c, headings.at(c));
        for (int r = 1; r <= rows; ++r) {
            const QString n = QString::number(r);
            sheet->writeString(r, 0, QStringLiteral("J\u00f6rg") + n);
            sheet->writeString(r, 1, QStringLiteral("M\u00fcller") + n);
            // Every third row without a company or mobile: nothing of the row before is kept.
            if (r % 3 != 0) {
                sheet->writeString(r, 2, QStringLiteral("Acme"));
                sheet->writeString(r, 3, QStringLiteral("+49 170 55") + n);
            }
            sheet->writeString(r, 4, QStringLiteral("j%1@home.example").arg(r));
            // The notes hold a comma and a non-ASCII letter, which vCard text must escape and
            // encode.
            sheet->writeString(r, 5, QStringLiteral("caf\u00e9, bitte"));
        }
        QVERIFY2(book->save(path), qPrintable(book->errorMessage()));
    }

    ScopedScriptedUi ui;
    ui->openAnswers.push_back({ path });
    winMain& window = winMain::instance();
    MainMenuBar::current()->findItem(QStringLiteral("MI_Open"))->trigger();
    QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" | ")));
    cEditableListbox* grid = window.getLBData();
    QVERIFY(grid);
    QCOMPARE(grid->ListCount(), rows);
    const int last = rows - 1;
    // RowTagWaiting stays true for a row until getContact is called for it; the export below must
    // not change that.
    QVERIFY(grid->RowTagWaiting(last));

    cPrefs& prefs = App::instance().Prefs();
    // The choices are stored: the tests after this one find them as they were.
    const bool wasSingleFile = prefs.getBooleanValue(QStringLiteral("exportToSingleFile"), true);
    const QString wasFormat
        = prefs.getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0"));
    // The scope guard restores both preferences even when a check below fails and leaves the test
    // early.
    const auto restore = qScopeGuard([&] {
        prefs.setBooleanValue(QStringLiteral("exportToSingleFile"), wasSingleFile);
        prefs.setStringValue(QStringLiteral("exportFormat"), wasFormat);
    });
    prefs.setBooleanValue(QStringLiteral("exportToSingleFile"), singleFile);
    prefs.setStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0"));
    // Everything the export wrote into folder, file by file in name order.
    const auto exportInto = [&](const QString& folder) {
        QDir().mkpath(folder);
        if (singleFile)
            ui->saveAnswers.push_back(QDir(folder).filePath(QStringLiteral("all.vcf")));
        else
            ui->folderAnswers.push_back(folder);
        vCardExport::exportTovCard(winMainBridge::instance());
        QByteArray all;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            QFile file(QDir(folder).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all += name.toUtf8() + '\n' + file.readAll();
        }
        return all;
    };
    const QByteArray first = exportInto(dir.filePath(QStringLiteral("first")));
    QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" | ")));
    // One BEGIN and one END for every row, whichever way the cards were split into files.
    QCOMPARE(first.count("BEGIN:VCARD"), rows);
    QCOMPARE(first.count("END:VCARD\r\n"), rows);
    QVERIFY(first.contains("N:M\xc3\xbcller1;J\xc3\xb6rg1;"));
    QVERIFY(first.contains("j" + QByteArray::number(rows) + "@home.example"));
    // Cards come out in grid order: row 1 before row 2.
    QVERIFY(first.indexOf("M\xc3\xbcller1;") < first.indexOf("M\xc3\xbcller2;"));
    // Row 3 has no company and no mobile: none of row 2's.
    const qsizetype third = first.indexOf("N:M\xc3\xbcller3;");
    QVERIFY(third > 0);
    // The third card runs from its N line to the next END:VCARD, so only its own lines are
    // searched.
    const QByteArray thirdCard = first.mid(third, first.indexOf("END:VCARD", third) - third);
    QVERIFY2(!thirdCard.contains("Acme") && !thirdCard.contains("+49"), thirdCard.constData());
    // Exporting read the rows without keeping a contact for the last one.
    QVERIFY(grid->RowTagWaiting(last));

    // With a contact made for every row, the same cards.
    for (int r = 0; r < rows; ++r)
        QVERIFY(grid->getContact(r));
    QVERIFY(!grid->RowTagWaiting(last));
    // Cards exported from the made contacts must equal those exported straight from the rows, file
    // names and bytes alike.
    QCOMPARE(exportInto(dir.filePath(QStringLiteral("second"))), first);
}
