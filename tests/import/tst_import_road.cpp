// Opening files into grids: file types, the extension check, the three roads, the encoding
// guess and re-read, heading recognition and the corpus.

#include "ImportTestWindow.h"
#include "TestSupport.h"

#include "app/Language.h"
#include "contact/Contact.h"
#include "import/FileTypes1.h"
#include "import/ImportRoad.h"
#include "import/cEditableListbox.h"
#include "platform/base/InputFile.h"
#include "platform/base/LineEnd.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every fixture is written into mDir, a temporary directory owned by the test object and removed
// with it, so fixture names only need to differ within one run.
class TestImportRoad : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // Writes the bytes to a file of that name in the temporary directory, replacing any earlier
    // one, and returns its path; a file that cannot be opened stops the whole run through qFatal.
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        file.write(bytes);
        return path;
    }

    // sheets: name -> cells as (row, column, text)
    struct CellSpec {
        // Rows and columns count from zero: { 2, 2, "c3" } lands in cell C3.
        int row, col;
        QString text;
    };
    // Builds a workbook with one sheet per entry, in list order, writes each cell as a string and
    // saves it under the name; a failed save stops the run.
    QString writeBook(const QString& name, const QList<QPair<QString, QList<CellSpec>>>& sheets)
    {
        auto book = xl::Book::create(true);
        for (const auto& [sheetName, cells] : sheets) {
            xl::Sheet* sheet = book->addSheet(sheetName);
            for (const CellSpec& cell : cells)
                sheet->writeString(cell.row, cell.col, cell.text);
        }
        const QString path = mDir.filePath(name);
        if (!book->save(path))
            qFatal("cannot save workbook");
        return path;
    }

    // The first sheet has a heading row of four contact headings, a full row for Ann and a short
    // one for Bo; with extraHeading a fifth heading, "Member no", sits in column E. The second
    // sheet holds a 3 by 2 block "b<row><column>". The two variants get different names, so both
    // can exist at once.
    QString contactsBook(bool extraHeading)
    {
        QList<CellSpec> a { { 0, 0, "first name" }, { 0, 1, "LAST NAME" }, { 0, 2, "E-Mail" },
            { 0, 3, "Position" }, { 1, 0, "Ann" }, { 1, 1, "Lee" }, { 1, 2, "ann@x.org" },
            { 1, 3, "Chef" }, { 2, 0, "Bo" }, { 2, 1, "Berg" } };
        if (extraHeading)
            a.append({ 0, 4, "Member no" });
        QList<CellSpec> b;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                b.append({ r, c, QStringLiteral("b%1%2").arg(r).arg(c) });
        return writeBook(extraHeading ? "members.xlsx" : "contacts.xlsx",
            { { "A-Sheet", a }, { "B-Sheet", b } });
    }

    // The files are queued as the next answer of the scripted open dialog, which
    // openFileCheckAndshow then asks for.
    void open(ImportTestWindow& window, ScriptedUiServices& ui, const QStringList& files)
    {
        ui.openAnswers.push_back(files);
        ImportRoad::openFileCheckAndshow(window);
    }

private slots:
    // Runs once before the first test, so the file types are set up before any test reads them.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        FileTypes1::_Initialize();
    }

    void fileTypesAreDeclaredInOrder()
    {
        FileTypes1::_Initialize(); // a second call changes nothing
        // Names are collected in declared order; exactly six must come back, so the second
        // _Initialize added none.
        QStringList names;
        for (const FileTypePtr& type : FileTypes1::pAllFileTypes())
            names << type->name;
        QCOMPARE(names,
            (QStringList {
                "ExcelXLSX", "vCard", "ExcelXLS", "csv", "XML", "application/vnd.ms-excel" }));
        // Extensions are kept as one ";"-separated string with dots, while the name filter lists
        // each extension in lower case and then in upper case.
        QCOMPARE(FileTypes1::VCard()->extensions, QStringLiteral(".vcf;.vcard"));
        // VCard() gives the same entry that stands second in the list.
        QCOMPARE(FileTypes1::VCard(), FileTypes1::pAllFileTypes().at(1));
        QCOMPARE(FileTypes1::ExcelXLSX()->macType, QStringLiteral("XLS "));
        QCOMPARE(FileTypes1::ExcelXLS()->macType, QStringLiteral("XLS"));
        QVERIFY(FileTypes1::csv()->uniformTypeIdentifier.isEmpty());
        QVERIFY(FileTypes1::ApplicationVndMsExcel()->mimeType.isEmpty());
        QCOMPARE(FileTypes1::VCard()->nameFilter(),
            QStringLiteral("vCard (*.vcf *.vcard *.VCF *.VCARD)"));
        QCOMPARE(FileTypes1::xml()->nameFilter(), QStringLiteral("XML (*.xml *.XML)"));
    }

    // The scripted UI answers the dialog with two paths and records the call, whose detail holds
    // the filter string shown.
    void openDialogFilters()
    {
        ScopedScriptedUi ui;
        ui->openAnswers.push_back({ "/x/a.csv", "/x/b.vcf" });
        QCOMPARE(ImportRoad::getOpenedFiles(), (QStringList { "/x/a.csv", "/x/b.vcf" }));
        // getOpenedFiles asks the dialog once.
        QCOMPARE(ui->calls.size(), 1);
        const QString filter = ui->calls.first().detail;
        QVERIFY(filter.contains("csv (*.csv *.CSV)"));
        QVERIFY(filter.contains("vCard (*.vcf *.vcard *.VCF *.VCARD)"));
        QVERIFY(filter.contains("Excel (*.xlsx *.xlsm *.xls *.XLSX *.XLSM *.XLS)"));
        // The dialog starts on every kind at once.
        QCOMPARE(filter.section(";;", 0, 0),
            QStringLiteral("All supported files (*.csv *.vcf *.vcard *.xlsx *.xlsm *.xls "
                           "*.CSV *.VCF *.VCARD *.XLSX *.XLSM *.XLS)"));
        // With no answer queued the dialog counts as cancelled, and getOpenedFiles gives an empty
        // list.
        QVERIFY(ImportRoad::getOpenedFiles().isEmpty()); // unscripted: cancelled
    }

    // Kinds are told by extension with case ignored; ".card" and ".vc" are only parts of ".vcard"
    // and ".vcf" and count as unknown.
    void extensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addRow("upper-csv") << "DATA.CSV" << int(ImportRoad::FileKind::CSV);
        QTest::addRow("vcf") << "a.vcf" << int(ImportRoad::FileKind::vCard);
        QTest::addRow("upper-vcard") << "a.VCARD" << int(ImportRoad::FileKind::vCard);
        QTest::addRow("upper-xlsm") << "book.XLSM" << int(ImportRoad::FileKind::Workbook);
        QTest::addRow("upper-xls") << "old.XLS" << int(ImportRoad::FileKind::Workbook);
        QTest::addRow("txt") << "list.txt" << int(ImportRoad::FileKind::Unknown);
        QTest::addRow("no-dot") << "contacts" << int(ImportRoad::FileKind::Unknown);
        QTest::addRow("card-fragment") << "contacts.card" << int(ImportRoad::FileKind::Unknown);
        QTest::addRow("vc-fragment") << "contacts.vc" << int(ImportRoad::FileKind::Unknown);
    }
    void extensions()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(ImportRoad::kindOf(name)), kind);
        // checkFile loads a workbook, as brokenWorkbookMessages shows, and these files are never
        // written, so workbook rows stop after the kind check.
        if (kind == int(ImportRoad::FileKind::Workbook))
            return;
        ScopedScriptedUi ui;
        ImportTestWindow window;
        // The path is never created: a CSV or vCard name is accepted by extension alone, and an
        // unknown extension is refused with the single unknown-extension message.
        const bool accepted = ImportRoad::checkFile(window, mDir.filePath(name));
        QCOMPARE(accepted, kind != int(ImportRoad::FileKind::Unknown));
        QCOMPARE(ui->messages(),
            accepted ? QStringList() : QStringList { Language::kUnknownFileExtension() });
    }

    // The first path names no file and has an unknown extension; it is refused with its message,
    // and the CSV after it still opens, naming the window and giving one row for "a,b".
    void rejectedFileDoesNotStopTheNext()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        const QString csv = writeBytes("next.csv", "a,b\n");
        open(window, *ui, { mDir.filePath("list.txt"), csv });
        QCOMPARE(ui->messages(), QStringList { Language::kUnknownFileExtension() });
        QCOMPARE(window.title, QStringLiteral("next.csv"));
        QCOMPARE(window.importGrid(0)->ListCount(), 1);
    }

    // The dialog gets no scripted answer and so is cancelled: title, grid, recent-files list and
    // messages all stay as they were.
    void cancelChangesNothing()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        window.title = "before";
        ImportRoad::openFileCheckAndshow(window); // no scripted answer: cancelled
        QCOMPARE(window.title, QStringLiteral("before"));
        QCOMPARE(window.importGrid(0)->ListCount(), 0);
        QVERIFY(window.recent.isEmpty());
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
    }

    void workbookOpens_data()
    {
        QTest::addColumn<bool>("extraHeading");
        QTest::addRow("all-recognised") << false;
        QTest::addRow("fifth-unknown") << true;
    }
    // Opens the contacts workbook, one variant per data row, and checks tabs, headings, rows,
    // contacts, status, undo entries and recent files.
    void workbookOpens()
    {
        QFETCH(bool, extraHeading);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        const QString path = contactsBook(extraHeading);
        open(window, *ui, { path });

        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
        QCOMPARE(window.title, QFileInfo(path).fileName());
        // One tab per sheet, captioned with the sheet's name, and the first tab and page selected.
        QCOMPARE(window.tabs->tabCount(), 2);
        QCOMPARE(window.tabs->caption(0), QStringLiteral("A-Sheet"));
        QCOMPARE(window.tabs->caption(1), QStringLiteral("B-Sheet"));
        QCOMPARE(window.tabs->value(), 0);
        QCOMPARE(window.panel->SelectedPanelIndex(), 0);
        QVERIFY(!window.tabs->isHidden());
        QVERIFY(window.popup->isHidden());
        // Recognised headings take field names: "LAST NAME" becomes "last name", "E-Mail"
        // "business email" and "Position" "job title". The unrecognised "Member no" gets the
        // column letter "E" and keeps the heading row in the grid, which is why Ann is then in row
        // 1 and there are 3 rows, not 2.
        QStringList expected { "first name", "last name", "business email", "job title" };
        if (extraHeading)
            expected << "E";
        QCOMPARE(window.headings(0), expected);
        QCOMPARE(window.importGrid(0)->ListCount(), extraHeading ? 3 : 2);
        QCOMPARE(window.row(0, extraHeading ? 1 : 0).mid(0, 4),
            (QStringList { "Ann", "Lee", "ann@x.org", "Chef" }));
        // No cell of the second sheet's first row is recognised, so its headings are the letters
        // and all three rows stay; the column tag is the letter behind "$§".
        QCOMPARE(window.headings(1), (QStringList { "A", "B" }));
        QCOMPARE(window.importGrid(1)->ColumnTag(1).toString(), QStringLiteral("$§B"));
        QCOMPARE(window.importGrid(1)->ListCount(), 3);
        QCOMPARE(window.row(1, 2), (QStringList { "b20", "b21" }));
        for (int page = 0; page < 2; ++page) {
            cEditableListbox* grid = window.importGrid(page);
            // Only the page shown, page 0, must be visible within the window's root; the other
            // page need not be.
            QVERIFY(grid->isVisibleTo(&window.root) || page != 0);
            for (int r = 0; r < grid->ListCount(); ++r) {
                // Every row holds a contact, and neighbouring rows hold different ones.
                QVERIFY(grid->getContact(r));
                if (r > 0)
                    QVERIFY(grid->getContact(r) != grid->getContact(r - 1));
            }
        }
        QCOMPARE(window.status, Language::kAssignColumns());
        // The same four undo entries are expected in both variants, although the second has a
        // fifth, unrecognised heading.
        QCOMPARE(window.undo.size(), size_t(4));
        QCOMPARE(window.recent, QStringList { path });
        QCOMPARE(window.exportButtonsEnabled, 1);
    }

    // Checks where sheet cells land in the grid, and what a later workbook keeps of the page
    // selection left by the one before.
    void workbookLayout()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        // Data in C3:D4: grid columns follow sheet columns.
        open(window, *ui,
            { writeBook("layout.xlsx",
                { { "S", { { 2, 2, "c3" }, { 2, 3, "d3" }, { 3, 2, "c4" }, { 3, 3, "d4" } } } }) });
        // Data in C3:D4 gives four columns headed A to D: columns A and B stay, empty, so grid
        // column n is sheet column n, while the two empty sheet rows above the data take no grid
        // rows.
        QCOMPARE(window.headings(0), (QStringList { "A", "B", "C", "D" }));
        QCOMPARE(window.importGrid(0)->ColumnTag(0).toString(), QStringLiteral("$§A"));
        QCOMPARE(window.importGrid(0)->ListCount(), 2);
        QCOMPARE(window.row(0, 0), (QStringList { "", "", "c3", "d3" }));
        QCOMPARE(window.row(0, 1), (QStringList { "", "", "c4", "d4" }));

        // Three sheets, page 2 shown, then two sheets (one empty, one past IU).
        open(window, *ui,
            { writeBook("three.xlsx",
                { { "1", { { 0, 0, "x" } } }, { "2", { { 0, 0, "y" } } },
                    { "3", { { 0, 0, "z" } } } }) });
        // Page 2 of three is shown before the next workbook opens, which has only two sheets.
        QCOMPARE(window.tabs->tabCount(), 3);
        window.tabs->setValue(2);
        window.panel->setSelectedPanelIndex(2);
        const QString two = writeBook("two.xlsx",
            { { "empty", {} }, { "wide", { { 0, 300, "far" }, { 1, 0, "a" } } } });
        open(window, *ui, { two });
        // The columns past IU are told, as a CSV file's are.
        QCOMPARE(ui->messages(),
            QStringList { Language::LoadString(Language::kWorkbookColumnsLeftOut(),
                { QDir::toNativeSeparators(two), "255",
                    Language::LoadString(
                        Language::kSheetColumnsLeftOut(), { "46", "301", "wide" }) }) });
        // The page count follows the new workbook, and the selection goes back to page 0 though
        // page 2 was shown before.
        QCOMPARE(window.tabs->tabCount(), 2);
        QCOMPARE(window.panel->PageCount(), 2);
        QCOMPARE(window.panel->SelectedPanelIndex(), 0);
        // The empty sheet gives a page with no columns and no rows.
        QCOMPARE(window.importGrid(0)->ColumnCount(), 0);
        QCOMPARE(window.importGrid(0)->ListCount(), 0);
        QCOMPARE(window.importGrid(1)->ColumnCount(), 255);
        QCOMPARE(window.importGrid(1)->Heading(254), QStringLiteral("IU"));
        // Both rows of "wide" stay, row 0 included, although its only cell lay past IU.
        QCOMPARE(window.importGrid(1)->ListCount(), 2);
    }

    // showData is called directly: a book with no sheets gives the no-data message, leaves one
    // page and fills nothing, and no book at all gives the no-file message; both texts are
    // compared as their German literals.
    void bookWithoutSheets()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        window.book = xl::Book::create(true);
        ImportRoad::showData(window);
        QCOMPARE(ui->messages(), QStringList { QStringLiteral("Die Datei enthält keine Daten.") });
        QCOMPARE(window.panel->PageCount(), 1);
        QCOMPARE(window.importGrid(0)->ListCount(), 0);

        window.book.reset();
        ImportRoad::showData(window);
        QCOMPARE(ui->messages().last(), QStringLiteral("Keine Datei zum Öffnen gefunden."));
    }

    // The advice to rename the file only where a long name can be the cause: a file that
    // could not be reached, named with more than 10 characters.
    void brokenWorkbookMessages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("there");
        QTest::addColumn<bool>("advice");
        QTest::addRow("missing-ten-characters") << "abcdef.xls" << false << false;
        QTest::addRow("missing-eleven-characters") << "abcdefg.xls" << false << true;
        QTest::addRow("missing-long-xlsx") << "contacts-2024.xlsx" << false << true;
        QTest::addRow("damaged-ten-characters") << "abcdef.xls" << true << false;
        QTest::addRow("damaged-eleven-characters") << "abcdefg.xls" << true << false;
        QTest::addRow("damaged-long-xlsx") << "contacts-2024.xlsx" << true << false;
    }
    void brokenWorkbookMessages()
    {
        QFETCH(QString, name);
        QFETCH(bool, there);
        QFETCH(bool, advice);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        // A damaged file exists but holds no workbook; a missing one is only a path.
        const QString path
            = there ? writeBytes(name, "this is no workbook at all") : mDir.filePath(name);
        // checkFile refuses both, yet keeps the failed book in the window, so its error message
        // can be read.
        QVERIFY(!ImportRoad::checkFile(window, path));
        QVERIFY(window.book);
        const QString error = window.book->errorMessage();
        QVERIFY(!error.isEmpty());
        // The message is the could-not-load text, the quoted native path and the book's error,
        // each followed by a line end; where advice is due, a space and the rename advice for the
        // file's extension come after.
        QString expected = Language::kCouldntLoadFile() + LineEnd::text() + '"'
            + QDir::toNativeSeparators(path) + '"' + LineEnd::text() + error + LineEnd::text();
        const QString extension = QFileInfo(name).suffix();
        if (advice)
            expected += " " + Language::LoadString(Language::kTryToRename(), { extension });
        QCOMPARE(ui->messages(), QStringList { expected });
        // The rename advice must show an example name with the same extension, "123." followed by
        // it.
        if (advice)
            QVERIFY(expected.contains("123." + extension));
    }

    // A sheet's page is made when it is first shown, not while its workbook opens: a page that
    // cannot be made then leaves the workbook open and its rows waiting for the next showing.
    void failureWhileShowingWorkbook()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        window.root.show();
        // With failingPage set to 1, making page 1 fails.
        window.failingPage = 1;
        const QString book = writeBook("fails.xlsx",
            { { "one", { { 0, 0, "a" }, { 1, 0, "b" } } }, { "two", { { 0, 0, "c" } } } });
        // Opening the workbook shows only page 0, so no message comes although page 1 cannot be
        // made.
        open(window, *ui, { book });
        QVERIFY(ui->messages().isEmpty());
        QVERIFY(!window.importGrid(0)->isHidden()); // not left hidden from its fill
        QCOMPARE(window.importGrid(0)->ListCount(), 2);
        QCOMPARE(window.tabs->tabCount(), 2);

        // Showing page 1 fails: the page is selected but holds no grid, only the pending marker
        // that keeps its rows for later.
        window.tabs->setValue(1);
        QCOMPARE(window.panel->SelectedPanelIndex(), 1);
        QVERIFY(!window.panel->Page(1)->findChild<cEditableListbox*>());
        QVERIFY(PendingPage::of(window.panel->Page(1)));

        // Nothing runs between clearing failingPage and asking for page 1's grid, so that request
        // is expected to make the page, fill in its one row "c" and drop the marker.
        window.failingPage = -1;
        QCOMPARE(window.importGrid(1)->ListCount(), 1);
        QCOMPARE(window.row(1, 0), QStringList { "c" });
        QVERIFY(!PendingPage::of(window.panel->Page(1)));
    }

    // gone.csv is never written; the one message is the could-not-load text, and grid 0 stays
    // visible.
    void missingCSVShowsFailure()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        window.root.show();
        open(window, *ui, { mDir.filePath("gone.csv"), writeBytes("after.csv", "x\n") });
        QCOMPARE(ui->messages().size(), 1);
        QVERIFY(ui->messages().first().startsWith(Language::kCouldntLoadFile() + LineEnd::text()));
        QVERIFY(window.importGrid(0)->isVisible());
        // The failure ends the command: the next file is not opened, and the window stays as
        // it was.
        QVERIFY(window.title.isEmpty());
        QCOMPARE(window.importGrid(0)->ListCount(), 0);
    }

    // Names that stand for no regular file, or for one no contact list can be: each is refused
    // before anything reads it (a FIFO would block, /dev/zero never ends) with the file's name
    // and the reason.
    void notAContactFileIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        // Makes a named pipe at that name, readable and writable by its owner only.
        auto fifo = [this](const QString& name) {
            const QString path = mDir.filePath(name);
            if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
                qFatal("cannot make a FIFO");
            return path;
        };
        // Makes a file one byte larger than InputFile::kMaxTextFileBytes.
        auto huge = [this](const QString& name) {
            QFile file(mDir.filePath(name));
            // Sparse: takes no room on disk.
            if (!file.open(QIODevice::WriteOnly) || !file.resize(InputFile::kMaxTextFileBytes + 1))
                qFatal("cannot make a large file");
            return file.fileName();
        };
        // A directory whose name ends in ".csv", so its extension alone would pass the check.
        const QString folder = mDir.filePath("folder.csv");
        QDir().mkpath(folder);
        const QString zero = mDir.filePath("zero.vcf");
        // zero.vcf is a symbolic link to /dev/zero; its row expects "device", so the refusal goes
        // by what the link points to.
        QFile::link("/dev/zero", zero);
        // Made through POSIX open so the name keeps its raw byte 0xE9, which is not valid UTF-8;
        // the file itself is empty.
        const QByteArray latin1Name = QFile::encodeName(mDir.path()) + "/caf\xe9.csv";
        const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            qFatal("cannot write fixture");
        ::close(fd);
        QTest::addRow("fifo-csv") << fifo("pipe.csv") << "pipe (FIFO)";
        QTest::addRow("fifo-vcf") << fifo("pipe.vcf") << "pipe (FIFO)";
        QTest::addRow("fifo-xlsx") << fifo("pipe.xlsx") << "pipe (FIFO)";
        QTest::addRow("dev-zero-behind-vcf") << zero << "device";
        QTest::addRow("folder-named-csv") << folder << "folder";
        // The temporary directory itself: a folder with no extension is refused as a folder, with
        // the could-not-load message rather than the unknown-extension one.
        QTest::addRow("folder-without-extension") << mDir.path() << "folder";
        QTest::addRow("non-utf8-name") << QFile::decodeName(latin1Name) << "not valid UTF-8";
        QTest::addRow("csv-over-2-gb") << huge("huge.csv") << "too large";
        QTest::addRow("vcard-over-2-gb") << huge("huge.vcf") << "too large";
    }
    // Each refusal gives exactly one message, starting with the could-not-load text and naming the
    // native path and the reason; nothing is loaded and the window gets no title.
    void notAContactFileIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        window.root.show();
        open(window, *ui, { path });
        QCOMPARE(ui->messages().size(), 1);
        const QString message = ui->messages().first();
        QVERIFY2(message.startsWith(Language::kCouldntLoadFile()), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(window.importGrid(0)->ListCount(), 0);
        QVERIFY(window.title.isEmpty());
    }

    // Wider files keep their first 255 columns whole and say how many were left out.
    void csvColumnCap_data()
    {
        // widest is the width of the widest row, wideRow which of the three rows has it and
        // leftOut the count the message must give: 1000 − 255 = 745 in the last row.
        QTest::addColumn<int>("widest");
        QTest::addColumn<int>("wideRow");
        QTest::addColumn<int>("leftOut");
        QTest::addRow("within-the-cap") << 255 << 0 << 0;
        QTest::addRow("one-over") << 256 << 0 << 1;
        QTest::addRow("wide-heading") << 300 << 0 << 45;
        QTest::addRow("one-wide-row-later") << 1000 << 2 << 745;
    }
    void csvColumnCap()
    {
        QFETCH(int, widest);
        QFETCH(int, wideRow);
        QFETCH(int, leftOut);
        QByteArray bytes;
        // Three CRLF rows whose cells read "r<row>c<column>"; the wide row has widest cells, the
        // others three.
        for (int row = 0; row < 3; ++row) {
            const int width = row == wideRow ? widest : 3;
            for (int c = 0; c < width; ++c)
                bytes += (c ? "," : "") + QByteArray("r") + QByteArray::number(row) + "c"
                    + QByteArray::number(c);
            bytes += "\r\n";
        }
        const QString path = writeBytes(QStringLiteral("wide%1.csv").arg(widest), bytes);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        window.root.show();
        open(window, *ui, { path });
        cEditableListbox& grid = *window.importGrid(0);
        // The grid is cut at 255 columns; narrower files keep their own width.
        QCOMPARE(grid.ColumnCount(), std::min(widest, 255));
        QCOMPARE(grid.ListCount(), 3);
        const int last = std::min(widest, 255) - 1;
        // The last kept cell of the wide row holds its full text, e.g. "r2c254" for the 1000-wide
        // row 2.
        QCOMPARE(grid.Cell(wideRow, last), QStringLiteral("r%1c%2").arg(wideRow).arg(last));
        // The row after the wide one, row 0 when the wide row is 2, still has its third cell in
        // place.
        QCOMPARE(grid.Cell((wideRow + 1) % 3, 2), QStringLiteral("r%1c2").arg((wideRow + 1) % 3));
        if (leftOut == 0) {
            QCOMPARE(ui->messages(), QStringList());
            return;
        }
        // The message takes the native path, the widest width, the cap and the number left out, in
        // that order.
        QCOMPARE(ui->messages(),
            QStringList { Language::LoadString(Language::kColumnsLeftOut(),
                { QDir::toNativeSeparators(path), QString::number(widest), "255",
                    QString::number(leftOut) }) });
    }

    // A read that fails names the file and gives the system's reason, whatever the road.
    void readFailureNamesTheFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        // The card never ends: there is no END:VCARD line, and the expected reason names that
        // line.
        QTest::addRow("truncated-vcard")
            << writeBytes("cut.vcf", "BEGIN:VCARD\r\nFN:Ann\r\n") << "END:VCARD";
        // The reason is matched with case ignored, so "zip" and "xls" need only appear somewhere
        // in the system's text.
        QTest::addRow("broken-xlsx") << writeBytes("broken.xlsx", "PK\x03\x04 no zip") << "zip";
        QTest::addRow("broken-xls") << writeBytes("broken.xls", "no compound file") << "xls";
    }
    void readFailureNamesTheFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        window.root.show();
        open(window, *ui, { path });
        QVERIFY(!ui->messages().isEmpty());
        const QString message = ui->messages().first();
        QVERIFY2(message.contains('"' + QDir::toNativeSeparators(path) + '"'), qPrintable(message));
        QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    }

    // Feeds bytes straight to the CSV reader and checks the column count and each row, cells
    // joined with "|".
    void csvRecords_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("rows"); // cells joined by "|"
        QTest::addRow("empty-middle") << QByteArray("a,,c") << 3 << QStringList { "a||c" };
        // Rows are padded to the widest row: "a,b" gets an empty third cell.
        QTest::addRow("widening") << QByteArray("a,b\r\nc,d,e\r\n") << 3
                                  << QStringList { "a|b|", "c|d|e" };
        // Empty fields at the end of a record do not widen the grid, so "a,b,," gives 2 columns;
        // "a,  " below also gives 2, because its second field holds blanks, which are trimmed to
        // an empty cell.
        QTest::addRow("trailing-empties") << QByteArray("a,b,,") << 2 << QStringList { "a|b" };
        QTest::addRow("trimmed") << QByteArray("  x  ") << 1 << QStringList { "x" };
        // Lines holding only blanks or a tab make no record, and with none left the grid has no
        // columns.
        QTest::addRow("blank-lines") << QByteArray("\n   \n\t\n") << 0 << QStringList {};
        QTest::addRow("empty-file") << QByteArray() << 0 << QStringList {};
        QTest::addRow("quoted-comma")
            << QByteArray("\"Main St 1, Apt 2\"") << 1 << QStringList { "Main St 1, Apt 2" };
        // The CRLF inside quotes stays in the cell, and the short second record "c" is padded to
        // two cells.
        QTest::addRow("quoted-line-break") << QByteArray("\"line1\r\nline2\",b\nc") << 2
                                           << QStringList { "line1\r\nline2|b", "c|" };
        QTest::addRow("doubled-quotes")
            << QByteArray("\"say \"\"hi\"\"\"") << 1 << QStringList { "say \"hi\"" };
        // The empty line inside quotes stays in the cell, while the empty line between records
        // makes no row.
        QTest::addRow("blank-in-quotes-kept")
            << QByteArray("\"a\n\nb\"\n\nc") << 1 << QStringList { "a\n\nb", "c" };
        QTest::addRow("white-space-field-widens")
            << QByteArray("a,  ") << 2 << QStringList { "a|" };
        // The separator is found from the file.
        QTest::addRow("semicolons-as-german-excel-writes")
            << QByteArray("Name;Ort\r\nM\xFCller;K\xF6ln, Altstadt\r\n") << 2
            << QStringList { "Name|Ort", QString::fromUtf8("Müller|Köln, Altstadt") };
        // A "sep=;" first line sets the separator and makes no row, so the comma in "b,c" stays
        // inside its cell.
        QTest::addRow("excel-sep-line-is-no-record")
            << QByteArray("sep=;\r\na;b,c\r\n") << 2 << QStringList { "a|b,c" };
        QTest::addRow("tabs") << QByteArray("a\tb\tc\n1\t2\t3\n") << 3
                              << QStringList { "a|b|c", "1|2|3" };
    }
    // The encoding popup is set up first, as the reader is handed it along with the grid.
    void csvRecords()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, columns);
        QFETCH(QStringList, rows);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        ImportRoad::initPUEncoding(window);
        cEditableListbox& grid = *window.importGrid(0);
        FolderItemExtensions::readCSVIntoListbox(
            writeBytes("records.csv", content), grid, *window.popup);
        QCOMPARE(grid.ColumnCount(), columns);
        QStringList actual;
        for (int r = 0; r < grid.ListCount(); ++r)
            actual << window.row(0, r).join('|');
        QCOMPARE(actual, rows);
    }

    // Each row is raw file bytes, the encoding name the popup must show after the guess and the
    // expected first cell.
    void encodingGuess_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("firstCell");
        const QString mueller = QStringLiteral("M\u00fcller");
        // Bytes below 0x80 alone are shown as US-ASCII, not as UTF-8.
        QTest::addRow("ascii") << QByteArray("plain,text") << "US-ASCII"
                               << "plain";
        QTest::addRow("utf-8") << mueller.toUtf8() << "UTF-8" << mueller;
        // These bytes are not valid UTF-8, and the guess falls to windows-1252, which reads them
        // as "Müller".
        QTest::addRow("windows-1252")
            << QByteArray("\x4D\xFC\x6C\x6C\x65\x72") << "windows-1252" << mueller;
        // Each UTF-16 unit is written low byte first, giving little-endian bytes: "M" becomes 0x4D
        // 0x00.
        QByteArray le;
        for (QChar ch : mueller)
            le.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
        // Little-endian UTF-16, with or without its byte order mark, is shown as plain "UTF-16",
        // while the big-endian forms below carry "BE".
        QTest::addRow("utf-16le-bom") << QByteArray("\xFF\xFE") + le << "UTF-16" << mueller;
        QTest::addRow("utf-16le-no-bom") << le << "UTF-16" << mueller;
        // Without a mark UTF-32 shows three NUL bytes in every four; plain ASCII in UTF-16 one
        // in two.
        const QString text = QStringLiteral("M\u00fcller,K\u00f6ln\r\n");
        // No WriteBom flag is given, so the encoder writes no byte order mark and the guess must
        // go by the pattern of NUL bytes alone.
        auto bytesOf = [&text](QStringConverter::Encoding encoding) {
            return QByteArray(QStringEncoder(encoding, QStringEncoder::Flag::Stateless)(text));
        };
        QTest::addRow("utf-32le-no-bom")
            << bytesOf(QStringConverter::Utf32LE) << "UTF-32" << mueller;
        QTest::addRow("utf-32be-no-bom")
            << bytesOf(QStringConverter::Utf32BE) << "UTF-32BE" << mueller;
        QTest::addRow("utf-16be-no-bom")
            << bytesOf(QStringConverter::Utf16BE) << "UTF-16BE" << mueller;
        // The length 14 is given because the literal is full of NUL bytes, at which the plain
        // const char* constructor would stop after "p".
        QTest::addRow("utf-16le-ascii-no-bom")
            << QByteArray("p\0l\0a\0i\0n\0,\0x\0", 14) << "UTF-16"
            << "plain";
    }
    // Opens the bytes as a CSV file: no message may come, the popup must show the guessed name and
    // the first cell must be decoded with it.
    void encodingGuess()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, firstCell);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        open(window, *ui, { writeBytes("guess.csv", bytes) });
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
        QCOMPARE(window.popup->currentText(), encoding);
        QCOMPARE(window.importGrid(0)->Cell(0, 0), firstCell);
    }

    // The UTF-8 byte order mark must not become part of the first cell, or "first name" would not
    // be recognised; the row stays in the grid because "x" is no heading.
    void utf8BomHeadingIsRecognised()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        // The literal is split after the mark because a hex escape takes every hex digit after it,
        // and the "f" of "first" would otherwise join "\xBF".
        open(window, *ui,
            { writeBytes("bom.csv",
                "\xEF\xBB\xBF"
                "first name,x\nAnn,1\n") });
        QCOMPARE(window.headings(0).first(), QStringLiteral("first name"));
        QCOMPARE(window.importGrid(0)->Cell(0, 0), QStringLiteral("first name"));
    }

    // Opens a CSV after a three-sheet workbook, with page 2 shown and an extra undo entry planted,
    // and checks that nothing of the workbook stays.
    void csvRoadAfterWorkbook()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        open(window, *ui,
            { writeBook("three2.xlsx",
                { { "1", { { 0, 0, "x" }, { 0, 5, "y" } } }, { "2", { { 0, 0, "y" } } },
                    { "3", { { 0, 0, "z" } } } }) });
        window.tabs->setValue(2);
        window.panel->setSelectedPanelIndex(2);
        window.undo.push_back(std::make_unique<ImportTestWindow::Assignment>());

        // "zz" is no heading, so the column is lettered "B", and the six columns of the workbook's
        // first sheet do not carry over.
        open(window, *ui, { writeBytes("after-book.csv", "first name,zz\nAnn,1\n") });
        QCOMPARE(window.panel->SelectedPanelIndex(), 0);
        QCOMPARE(window.status, Language::kCheckEncodingAndAssignColumns());
        QVERIFY(window.tabs->isHidden());
        QVERIFY(!window.popup->isHidden());
        QCOMPARE(window.headings(0), (QStringList { "first name", "B" }));
        // The workbook's column tags are not left in the CSV's grid.
        QVERIFY(!window.importGrid(0)->ColumnTag(0).isValid()
            || window.importGrid(0)->ColumnTag(0).toString().isEmpty());
        QCOMPARE(window.undo.size(), size_t(1)); // only the CSV's recognition
        QVERIFY(window.importGrid(0)->getContact(0));

        // A second CSV gets its own guess, not the first one's encoding.
        QCOMPARE(window.popup->currentText(), QStringLiteral("US-ASCII"));
        // "R\xE9n\xE9" is not valid UTF-8, so its guess differs from the first file's US-ASCII and
        // the cell reads "Réné".
        open(window, *ui, { writeBytes("second.csv", "R\xE9n\xE9\n") });
        QVERIFY(window.popup->currentText() != QStringLiteral("US-ASCII"));
        QCOMPARE(window.importGrid(0)->Cell(0, 0), QStringLiteral("R\u00e9n\u00e9"));

        // A workbook or vCard file hides the popup again.
        open(window, *ui,
            { writeBytes("one.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nEND:VCARD\r\n") });
        QVERIFY(window.popup->isHidden());
    }

    // Opens UTF-8 text, then picks windows-1252 in the popup, and checks that the file is read
    // again in that encoding while the rest of the window stays.
    void reReadInChosenEncoding()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        open(window, *ui,
            { writeBytes("rene.csv", QStringLiteral("first name\nRen\u00e9\n").toUtf8()) });
        QCOMPARE(window.popup->currentText(), QStringLiteral("UTF-8"));
        QCOMPARE(window.importGrid(0)->Cell(0, 0), QStringLiteral("Ren\u00e9"));
        const int rowsInPopup = window.popup->count();
        const size_t undoBefore = window.undo.size();
        QCOMPARE(undoBefore, size_t(1));
        window.title = "kept";

        // The user's choice raises the change event; the guess's own selection did not.
        const int row = window.popup->findText("windows-1252");
        QVERIFY(row >= 0);
        window.popup->setCurrentIndex(row);
        // Read as windows-1252, the two UTF-8 bytes of "é" become the two characters "Ã©".
        QCOMPARE(window.importGrid(0)->Cell(0, 0), QStringLiteral("Ren\u00c3\u00a9"));
        QCOMPARE(window.headings(0).first(), QStringLiteral("first name"));
        // The heading is recognised again after the re-read, adding one undo entry, while the
        // title and the popup's list stay as they were.
        QCOMPARE(window.undo.size(), undoBefore + 1);
        QCOMPARE(window.title, QStringLiteral("kept"));
        QCOMPARE(window.popup->count(), rowsInPopup);
        // Setting up the popup again does not add its encodings a second time.
        ImportRoad::initPUEncoding(window);
        QCOMPARE(window.popup->count(), rowsInPopup);
        QVERIFY(window.importGrid(0)->getContact(0));
    }

    // Two cards with two work addresses each, in a file with the upper-case extension ".VCF".
    void vCardCards()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        const QByteArray cards
            = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nEMAIL;TYPE=WORK:a1@x.org\r\n"
              "EMAIL;TYPE=WORK:a2@x.org\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Bo\r\nEMAIL;TYPE=WORK:b1@x.org\r\n"
              "EMAIL;TYPE=WORK:b2@x.org\r\nEND:VCARD\r\n";
        const QString path = writeBytes("two.VCF", cards);
        // The cards are read once directly, to be sure the fixture holds two.
        const auto read = Contact::newInstancesForvCardFile({ path });
        QVERIFY(read && read->size() == 2);
        open(window, *ui, { path });
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
        QCOMPARE(window.title, QStringLiteral("two.VCF"));
        QVERIFY(window.tabs->isHidden());
        cEditableListbox* grid = window.importGrid(0);
        QCOMPARE(grid->ListCount(), 2);
        // Each work address gets its own "business email" column, in card order.
        QCOMPARE(window.headings(0).mid(0, 4),
            (QStringList { "first name", "last name", "business email", "business email" }));
        QCOMPARE(
            window.row(0, 1).mid(0, 4), (QStringList { "Bo", "Berg", "b1@x.org", "b2@x.org" }));
        QCOMPARE(grid->getContact(0)->getFieldValue(eNums::eFieldName::firstName),
            FieldValue(QStringLiteral("Ann")));
    }

    // Values a card holds without a standard field show in columns headed by their names.
    void vCardCustomFieldsGetColumns()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        // Only the second card has the X-SPOUSE field, so Ann's cell in that column must be empty.
        const QByteArray cards = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nNICKNAME:Annie\r\n"
                                 "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Bo\r\n"
                                 "X-SPOUSE:Kim\r\nNICKNAME:Bobo\r\nEND:VCARD\r\n";
        open(window, *ui, { writeBytes("custom.vcf", cards) });
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
        const QStringList headings = window.headings(0);
        const qsizetype nickname = headings.indexOf(QStringLiteral("NICKNAME"));
        // The field "X-SPOUSE" is headed "SPOUSE", without its "X-".
        const qsizetype spouse = headings.indexOf(QStringLiteral("SPOUSE"));
        QVERIFY2(nickname >= 0 && spouse >= 0, qPrintable(headings.join(" | ")));
        QCOMPARE(window.row(0, 0).at(nickname), QStringLiteral("Annie"));
        QCOMPARE(window.row(0, 1).at(nickname), QStringLiteral("Bobo"));
        QCOMPARE(window.row(0, 0).at(spouse), QString());
        QCOMPARE(window.row(0, 1).at(spouse), QStringLiteral("Kim"));
    }

    // Whatever the kind, a new file leaves nothing of the one before to undo, and the field
    // list counts the columns of its own grid.
    void newFileStartsAfresh_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("csv") << writeBytes("afresh.csv", "x1,x2\r\n1,2\r\n");
        QTest::addRow("vcard") << writeBytes(
            "afresh.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nEND:VCARD\r\n");
        QTest::addRow("workbook") << writeBook("afresh.xlsx", { { "S", { { 0, 0, "x1" } } } });
    }

    // An undo entry from an earlier file is planted and the "company" row of the field list is
    // given a count of 7; after opening, no planted entry may remain and the count must read 0,
    // that of the new grid, which has no company column.
    void newFileStartsAfresh()
    {
        QFETCH(QString, file);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        auto* earlier = new ImportTestWindow::Assignment;
        earlier->field = QStringLiteral("from the file before");
        window.undo.emplace_back(earlier);
        ListBox& fields = *window.importFieldList(0);
        int company = 0;
        // The "company" row is looked up by its text in column 0, and must exist.
        while (company < fields.ListCount() && fields.Cell(company, 0) != QStringLiteral("company"))
            ++company;
        QVERIFY(company < fields.ListCount());
        fields.setCell(company, 1, QStringLiteral("7"));

        open(window, *ui, { file });
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
        for (const auto& entry : window.undo)
            QVERIFY(static_cast<ImportTestWindow::Assignment&>(*entry).field
                != QStringLiteral("from the file before"));
        QCOMPARE(fields.Cell(company, 1), QStringLiteral("0"));
    }

    void fileWithoutDataIsTold_data()
    {
        // Each row gives the file and the name of the expected message under "Language.", which is
        // filled with the native path.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addRow("empty-csv") << writeBytes("nothing.csv", "") << "kFileHoldsNoData";
        QTest::addRow("blank-csv") << writeBytes("blank.csv", " \r\n\r\n") << "kFileHoldsNoData";
        QTest::addRow("empty-vcard") << writeBytes("nothing.vcf", "") << "kFileHoldsNoData";
        QTest::addRow("blank-vcard") << writeBytes("blank.vcard", "\r\n\r\n") << "kFileHoldsNoData";
        // A missing vCard file gives the not-found message, whereas a missing CSV file gives the
        // could-not-load text, as missingCSVShowsFailure shows.
        QTest::addRow("missing-vcard") << mDir.filePath("missing.vcf") << "kFileNotFound";
    }

    void fileWithoutDataIsTold()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        open(window, *ui, { file });
        QCOMPARE(ui->messages(),
            QStringList { Language::LoadString(
                Language::lookup("Language." + key), { QDir::toNativeSeparators(file) }) });
        QCOMPARE(window.importGrid(0)->ListCount(), 0);
    }

    // Three files in one open: the workbook takes the place of the first card, and the second card
    // is added to the workbook's sheet.
    void vCardWorkbookvCard()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        const QString v1
            = writeBytes("v1.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nEND:VCARD\r\n");
        const QString v2
            = writeBytes("v2.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Bo\r\nEND:VCARD\r\n");
        const QString book
            = writeBook("mixed.xlsx", { { "S", { { 0, 0, "x1" }, { 1, 0, "x2" } } } });
        // No message comes, and the window is named after the last file.
        open(window, *ui, { v1, book, v2 });
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
        QCOMPARE(window.title, QStringLiteral("v2.vcf"));
        // The second card joined the workbook's sheet, which stays within reach of its tab.
        QVERIFY(!window.tabs->isHidden());
        cEditableListbox* grid = window.importGrid(0);
        // "x1" matches no heading, so it stays as row 0, ahead of "x2" and the card.
        QCOMPARE(grid->ListCount(), 3); // the workbook's two rows, then the second card
        QCOMPARE(grid->Cell(0, 0), QStringLiteral("x1"));
        QCOMPARE(window.row(0, 2).join('|').contains("Bo"), true);
    }

    // In these rows a heading row leaves the grid only when every one of its cells is recognised;
    // a single unrecognised cell keeps the whole row as data.
    void recognition_data()
    {
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<bool>("rowRemoved");
        // The leading blank is not trimmed, so " email" is not recognised and the column keeps its
        // letter.
        QTest::addRow("leading-blank") << QStringList { " email" } << QStringList { "A" } << false;
        QTest::addRow("surname") << QStringList { "surname" } << QStringList { "last name" }
                                 << true;
        QTest::addRow("family-name")
            << QStringList { "Family Name" } << QStringList { "last name" } << true;
        // Two columns may map to the same field.
        QTest::addRow("email-twice") << QStringList { "email", "EMAIL" }
                                     << QStringList { "business email", "business email" } << true;
        // "member no" matches the "Member No" row that recognition() adds to the field list, with
        // case ignored, and the heading takes the list's spelling.
        QTest::addRow("custom-row")
            << QStringList { "member no" } << QStringList { "Member No" } << true;
        // "Email Address" is recognised but "x" is not, so the row stays.
        QTest::addRow("email-address") << QStringList { "Email Address", "x" }
                                       << QStringList { "business email", "B" } << false;
    }
    // guessHeaders runs directly on a grid holding the first row and one data row, its column
    // count set to the first row's width.
    void recognition()
    {
        QFETCH(QStringList, firstRow);
        QFETCH(QStringList, headings);
        QFETCH(bool, rowRemoved);
        ImportTestWindow window;
        window.importFieldList(0)->AddRow(QStringList { "Member No", "0", "" });
        cEditableListbox* grid = window.importGrid(0);
        grid->setColumnCount(firstRow.size());
        grid->AddRow(firstRow);
        grid->AddRow(QStringList { "data" });
        ImportRoad::guessHeaders(window);
        QCOMPARE(window.headings(0), headings);
        QCOMPARE(grid->ListCount(), rowRemoved ? 1 : 2);
    }

    // Assigning contacts gives every row its own empty contact, keeps the row marks and lets
    // contacts move with their rows.
    void assignContactsGivesDistinctContacts()
    {
        ImportTestWindow window;
        cEditableListbox* grid = window.importGrid(0);
        // A grid with no rows goes through without effect.
        ImportRoad::assignContactsToListbox(*grid); // no rows: nothing
        for (int i = 0; i < 3; ++i)
            grid->AddRow(QStringLiteral("r%1").arg(i));
        // Row 1 is marked as a search hit before the contacts come, to show that assigning them
        // leaves the mark.
        grid->setIsSearchHit(1, 0, 0, 0);
        ImportRoad::assignContactsToListbox(*grid);
        QVERIFY(grid->getContact(0) && grid->getContact(1) && grid->getContact(2));
        QVERIFY(grid->getContact(0) != grid->getContact(1));
        QVERIFY(grid->getContact(1) != grid->getContact(2));
        QVERIFY(grid->getContact(0) != grid->getContact(2));
        // The same object at every read, empty, and a row's hit mark stays.
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(grid->getContact(r), grid->getContact(r));
            // Each contact finds its own row in the grid.
            QCOMPARE(grid->getContact(r)->findInListbox(grid), qint64(r));
            // The contacts are empty: their tab-delimited text equals that of a default Contact.
            QCOMPARE(grid->getContact(r)->writeToTabDelimitedString(),
                Contact().writeToTabDelimitedString());
        }
        QVERIFY(grid->isHitRow(1));
        QVERIFY(!grid->isHitRow(0));
        // A row added later holds none; a contact set before the first read stays.
        grid->AddRow(QStringLiteral("later"));
        // A row added after the assignment holds no contact until the next call.
        QVERIFY(!grid->getContact(3));
        // setContact then puts a contact of the test's own into row 3, and reading the row gives
        // that one back.
        ImportRoad::assignContactsToListbox(*grid);
        const auto own = std::make_shared<Contact>();
        grid->setContact(own, 3);
        QCOMPARE(grid->getContact(3), own);
        // Rows keep their contacts when others go.
        const std::shared_ptr<Contact> second = grid->getContact(1);
        grid->RemoveRow(0);
        // After row 0 goes, the contact of the former row 1 is found in row 0.
        QCOMPARE(grid->getContact(0), second);
    }

    // Files handed to the window directly: checkFile first, then openAcceptedFile or
    // showHandedOverWorkbook.
    void handedOverFiles()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        window.title = "kept";
        const QString csv = writeBytes("handed.csv", "a,b\n");
        // The CSV opens with one row and the CSV status text, and names the window.
        QVERIFY(ImportRoad::checkFile(window, csv));
        QVERIFY(ImportRoad::openAcceptedFile(window, csv, true));
        QCOMPARE(window.title, QStringLiteral("handed.csv"));
        QCOMPARE(window.importGrid(0)->ListCount(), 1);
        QCOMPARE(window.status, Language::kCheckEncodingAndAssignColumns());

        // A handed-over workbook names the window too, by either way in, but makes no
        // recent-files entry.
        window.title = "kept";
        const QString book = contactsBook(false);
        QVERIFY(ImportRoad::checkFile(window, book));
        QVERIFY(ImportRoad::openAcceptedFile(window, book, true));
        QCOMPARE(window.title, QFileInfo(book).fileName());
        // The workbook leaves the recent-files list empty and shows its tabs without the encoding
        // popup.
        QVERIFY(window.recent.isEmpty());
        QCOMPARE(window.tabs->tabCount(), 2);
        QVERIFY(!window.tabs->isHidden());
        QVERIFY(window.popup->isHidden());

        window.title = "kept";
        QVERIFY(ImportRoad::checkFile(window, book));
        // checkFile loads the workbook again before showHandedOverWorkbook shows it.
        QVERIFY(ImportRoad::showHandedOverWorkbook(window));
        QCOMPARE(window.title, QFileInfo(book).fileName());
        QVERIFY(window.recent.isEmpty());
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(" / ")));
    }

    // One data row per corpus file in the csv, xlsx and vcf folders, named "folder/file"; ".md"
    // files are left out.
    void corpusFilesOpen_data()
    {
        QTest::addColumn<QString>("path");
        TOLVANE_SKIP_WITHOUT_CORPUS();
        for (const char* folder : { "csv", "xlsx", "vcf" }) {
            const QDir dir(TestSupport::corpusPath(QLatin1String(folder)));
            for (const QString& name : dir.entryList(QDir::Files)) {
                if (name.endsWith(".md", Qt::CaseInsensitive))
                    continue;
                QTest::addRow("%s", qPrintable(QLatin1String(folder) + "/" + name))
                    << dir.filePath(name);
            }
        }
    }
    // A corpus file passes when it fills some page without a message, or when it gives exactly one
    // message.
    void corpusFilesOpen()
    {
        QFETCH(QString, path);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        open(window, *ui, { path });
        bool loaded = false;
        // Every page is looked at, so a workbook counts as loaded when any of its sheets has rows.
        for (int page = 0; page < window.panel->PageCount(); ++page)
            loaded = loaded || window.importGrid(page)->ListCount() > 0;
        const int messages = ui->messages().size();
        QVERIFY2(
            (loaded && messages == 0) || messages == 1, qPrintable(ui->messages().join(" / ")));
    }
};

// QTEST_MAIN supplies main, which runs every private slot; the moc include after it is needed
// because the Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestImportRoad)
#include "tst_import_road.moc"
