/*
 * Writes sample files into a temporary folder, queues each path as the answer to the next open
 * dialog of the scripted UI, and triggers MI_Open on the real main window's menu bar, then checks
 * the grid. write produces the file and openFromMenu makes sure the window exists before looking
 * up the item. column finds a heading case-insensitively, so the checks do not depend on column
 * order. Messages gathered by the scripted UI show the warnings: two tests require none and the
 * truncated vCard exactly one. cleanup closes the main window so each test opens into a fresh one.
 */
#include "MainWindowTestSupport.h"
#include "app/App.h"
#include "app/cPrefs.h"
#include "export/vCardExport.h"
#include "import/FileTypes1.h"
#include "import/ListboxExtensionsSearch.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "mainwindow/winMainBridge.h"
#include "menus/MainMenuBar.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"
#include "tabs/cPopup.h"

#include <QAction>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// Files as other programs write them, opened from the File menu of the real window: a CSV
// file with semicolons or in UTF-32 without a mark, and vCards that state more than the
// standard fields, all reach the grid whole and leave again in the export.
class tst_OpenRealFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void semicolonCsvOpensInColumns();
    void utf32CsvWithoutMarkOpensReadable();
    void vCardKeepsWhatItStates();
    void truncatedVCardKeepsItsLastCard();

private:
    static QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
    static void openFromMenu(ScriptedUiServices& ui, const QString& path);
    static int column(const cEditableListbox& grid, const QString& heading);
};

void tst_OpenRealFiles::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    FileTypes1::_Initialize();
}

void tst_OpenRealFiles::cleanup()
{
    MainWindowTest::closeMainWindow();
}

// Returns an empty path when the file cannot be opened or not every byte was written, so a caller
// can check isEmpty() before opening it.
QString tst_OpenRealFiles::write(
    const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void tst_OpenRealFiles::openFromMenu(ScriptedUiServices& ui, const QString& path)
{
    // The call creates the window if needed, so MainMenuBar::current() has a bar to search.
    winMain::instance();
    // The answer is queued before the trigger, because the open command takes its file from this
    // queue.
    ui.openAnswers.push_back({ path });
    QAction* open = MainMenuBar::current()->findItem(QStringLiteral("MI_Open"));
    QVERIFY(open);
    open->trigger();
}

// Returns the first column whose heading matches without regard to case, or -1 when none does.
int tst_OpenRealFiles::column(const cEditableListbox& grid, const QString& heading)
{
    for (int c = 0; c < grid.ColumnCount(); ++c)
        if (grid.HeaderAt(c).compare(heading, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The "sep=;" line declares the separator, so "Acme, Inc." stays one field despite its comma. The
// byte \xfc must come out as the ü in "Müller".
void tst_OpenRealFiles::semicolonCsvOpensInColumns()
{
    QTemporaryDir dir;
    const QString csv = write(dir, QStringLiteral("export.csv"),
        "sep=;\r\nfirst name;last name;company\r\nAnna;M\xfcller;Acme, Inc.\r\n");
    QVERIFY(!csv.isEmpty());
    ScopedScriptedUi ui;
    openFromMenu(*ui, csv);
    QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" | ")));

    cEditableListbox* grid = winMain::instance().getLBData();
    QVERIFY(grid);
    QCOMPARE(grid->ListCount(), 1); // the sep= line and the recognised headings leave the data
    QCOMPARE(grid->ColumnCount(), 3);
    QCOMPARE(
        grid->Cell(0, column(*grid, QStringLiteral("last name"))), QString::fromUtf8("Müller"));
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("company"))), QStringLiteral("Acme, Inc."));
}

void tst_OpenRealFiles::utf32CsvWithoutMarkOpensReadable()
{
    QTemporaryDir dir;
    // A stateless encoder writes no byte order mark, so the encoding must be found from the bytes
    // alone. The encoding popup must then read UTF-32.
    QStringEncoder utf32(QStringConverter::Utf32LE, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = utf32(QString::fromUtf8("first name,last name\r\nJörg,Öz\r\n"));
    const QString csv = write(dir, QStringLiteral("wide.csv"), bytes);
    ScopedScriptedUi ui;
    openFromMenu(*ui, csv);

    cPopup* popup = winMain::instance().PU_Encoding();
    QVERIFY(popup);
    QCOMPARE(popup->currentText(), QStringLiteral("UTF-32"));
    cEditableListbox* grid = winMain::instance().getLBData();
    QCOMPARE(grid->ListCount(), 1);
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("first name"))), QString::fromUtf8("Jörg"));
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("last name"))), QString::fromUtf8("Öz"));
}

// The card carries grouped properties (item1., item2.), an escaped colon in the URL, a label line
// and an X- property. FN splits into first and last name. ADR ";;6544 Battleford
// Drive;Raleigh;NC;27613;USA" becomes the lines street, "27613 Raleigh", NC, USA, and X-SPOUSE
// appears as a SPOUSE column.
void tst_OpenRealFiles::vCardKeepsWhatItStates()
{
    QTemporaryDir dir;
    const QString vcf = write(dir, QStringLiteral("apple.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Frank Dawson\r\nitem1.ORG:Lotus\r\n"
        "ADR:;;6544 Battleford Drive;Raleigh;NC;27613;USA\r\nitem2.URL:http\\://lotus.example\r\n"
        "item2.X-ABLabel:_$!<HomePage>!$_\r\nX-SPOUSE:Kim\r\n"
        "EMAIL;TYPE=INTERNET:frank@lotus.example\r\nTEL:+1 555 0100\r\nEND:VCARD\r\n");
    ScopedScriptedUi ui;
    openFromMenu(*ui, vcf);
    QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" | ")));

    cEditableListbox* grid = winMain::instance().getLBData();
    QCOMPARE(grid->ListCount(), 1);
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("first name"))), QStringLiteral("Frank"));
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("last name"))), QStringLiteral("Dawson"));
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("company"))), QStringLiteral("Lotus"));
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("homepage"))),
        QStringLiteral("http://lotus.example"));
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("address (other)"))),
        QStringLiteral("6544 Battleford Drive\r\n27613 Raleigh\r\nNC\r\nUSA"));
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("SPOUSE"))), QStringLiteral("Kim"));
    // An address and a number of no stated kind (as Gmail writes them) show as the other ones.
    QCOMPARE(grid->Cell(0, column(*grid, QStringLiteral("other email"))),
        QStringLiteral("frank@lotus.example"));
    QCOMPARE(
        grid->Cell(0, column(*grid, QStringLiteral("other phone"))), QStringLiteral("+1 555 0100"));
    // The custom field's name joined the field list.
    QVERIFY(ListboxExtensions::findRowInColumn(winMain::instance().getLBHeaders(),
                QStringLiteral("SPOUSE"), 0, StringExtensions::eSearchMode::equalsIgnoringCase,
                false, 0)
        >= 0);

    // Exported again into one file, the card says what the file said.
    App::instance().Prefs().setBooleanValue(QStringLiteral("exportToSingleFile"), true);
    const QString target = dir.filePath(QStringLiteral("out.vcf"));
    ui->saveAnswers.push_back(target);
    vCardExport::exportTovCard(winMainBridge::instance());
    QFile out(target);
    QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(ui->messages().join(" | ")));
    const QByteArray card = out.readAll();
    // On export, the address lines are joined with escaped \n into the street part and the
    // remaining parts are left empty.
    QVERIFY2(card.contains("\r\nN:Dawson;Frank;;;\r\n"), card.constData());
    QVERIFY2(card.contains("\r\nORG:Lotus;;\r\n"), card.constData());
    QVERIFY2(card.contains("\r\nADR:;;6544 Battleford Drive\\n27613 Raleigh\\nNC\\nUSA;;;;\r\n"),
        card.constData());
    QVERIFY2(card.contains("SPOUSE: Kim"), card.constData());
    QVERIFY2(card.contains("frank@lotus.example"), card.constData());
    QVERIFY2(card.contains("+1 555 0100"), card.constData());
}

// The second card has no END:VCARD. Exactly one message must say the file ends inside a card, yet
// both rows load, and TEL;CELL lands in the mobile column.
void tst_OpenRealFiles::truncatedVCardKeepsItsLastCard()
{
    QTemporaryDir dir;
    const QString vcf = write(dir, QStringLiteral("cut.vcf"),
        "BEGIN:VCARD\r\nN:First;Ann\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Last;Bo\r\nTEL;CELL:0170");
    ScopedScriptedUi ui;
    openFromMenu(*ui, vcf);
    QCOMPARE(ui->messages().size(), 1);
    QVERIFY2(ui->messages().first().contains(QLatin1String("ends inside a card")),
        qPrintable(ui->messages().first()));
    cEditableListbox* grid = winMain::instance().getLBData();
    QCOMPARE(grid->ListCount(), 2);
    QCOMPARE(grid->Cell(1, column(*grid, QStringLiteral("last name"))), QStringLiteral("Last"));
    QCOMPARE(grid->Cell(1, column(*grid, QStringLiteral("mobile"))), QStringLiteral("0170"));
}

QTEST_MAIN(tst_OpenRealFiles)
#include "tst_openrealfiles.moc"
