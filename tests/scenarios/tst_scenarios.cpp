// The program as a user drives it: every row starts the real program (application object,
// main window, menu bar) afresh, works it through its menus, tool items, keys, encoding popup
// and tab bar, and looks at what the window shows and what landed on disk.
#include "ScenarioSupport.h"
#include "TestSupport.h"

#include "app/Language.h"
#include "contact/eNums.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "menus/winAbout.h"
#include "platform/ui/ListBox.h"
#include "search/winSearchAndReplace.h"
#include "tabs/cPopup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

using namespace Scenario;

namespace
{

// --- fixtures ---------------------------------------------------------------------------------

QString peopleCsv(const QString& folder, const QString& name = QStringLiteral("people.csv"))
{
    // The heading row names three fields the program recognises, so opening assigns all three
    // columns and removes that row from the grid, leaving two data rows. The quoted third field of
    // the last row holds a comma, which must stay inside one cell; the workbook export expects it
    // back whole. Without a name argument every call rewrites the same file, so calls in one
    // scenario return the same path.
    return writeFile(folder, name,
        "first name,last name,company\r\nAnna,Berg,Acme\r\nBen,Cole,\"Foo, Inc.\"\r\n");
}

// Headings nobody recognises: nothing is assigned when it opens.
QString plainCsv(const QString& folder)
{
    // One data row under headings the program does not recognise, so the columns keep their
    // letters A to C. The config and second-file scenarios rely on exactly this starting state.
    return writeFile(folder, QStringLiteral("plain.csv"), "x1,x2,x3\r\n1,2,3\r\n");
}

// "Müller" in windows-1252.
QString latin1Csv(const QString& folder)
{
    // The two high bytes are single bytes and not valid UTF-8, which is why the CSV scenarios see
    // the encoding popup after opening this file. The expected text appears only once windows-1252
    // or ISO-8859-1 is chosen.
    return writeFile(folder, QStringLiteral("latin.csv"),
        "first name,last name\r\nAnna,M\xfcller\r\nBen,B\xe4r\r\n");
}

// UTF-8 rows of Latin-1 letters only, of letters past Latin-1, and of both.
QString mixedScriptsCsv(const QString& folder)
{
    // The literal is split into adjacent pieces because a C++ hex escape runs on through every
    // following hex digit. Written as one piece, a letter such as the d after an escape would
    // become part of that escape. The decoded rows these bytes must give are spelled out as opened
    // in replaceAcrossScriptsThenUndo.
    return writeFile(folder, QStringLiteral("mixed.csv"),
        "first name,last name\r\nJ\xc3\xb6rg,K\xc3\xb6hler\r\n\xc5\x81ukasz,"
        "\xc5\x81\xc3\xb3"
        "d\xc5\xba\r\nZo\xc3\xab,\xe6\x9d\xb1\xc3\xb6\r\n");
}

// Sheet order fixes the tab captions, and the tab scenarios click tabs by index. Only the first
// sheet's headings are recognised, so only it loses its heading row and shows field names. The
// second sheet keeps letters A and B. The third has one column, so it shows A and still counts its
// heading as a row, which is why vCardJoinsTheSheetOnShow expects two rows there before the cards
// join.
QString peopleWorkbook(const QString& folder, const QString& name = QStringLiteral("book.xlsx"))
{
    return writeWorkbook(folder, name,
        { { QStringLiteral("People"),
              { { QStringLiteral("first name"), QStringLiteral("last name"),
                    QStringLiteral("business email") },
                  { QStringLiteral("Anna"), QStringLiteral("Berg"),
                      QStringLiteral("anna@example.org") },
                  { QStringLiteral("Ben"), QStringLiteral("Cole"),
                      QStringLiteral("ben@example.org") } } },
            { QStringLiteral("Other"),
                { { QStringLiteral("x"), QStringLiteral("y") },
                    { QStringLiteral("1"), QStringLiteral("2") } } },
            { QStringLiteral("Third"), { { QStringLiteral("z") }, { QStringLiteral("3") } } } });
}

// Two cards. The first carries a work email and a birthday, and vCardBirthdayShowsTheDateOnly
// reads that birthday from row 0. The second card is minimal. The default name lets a CSV and this
// file sit side by side under the same stem.
QString peoplevCard(const QString& folder, const QString& name = QStringLiteral("people.vcf"))
{
    return writeFile(folder, name,
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\n"
        "EMAIL;TYPE=WORK:anna@example.org\r\nBDAY:1980-05-17\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Ben;;;\r\nFN:Ben Cole\r\nEND:VCARD\r\n");
}

// Builds one entry of the recent-items file: a 4-byte little-endian byte count, then the path as
// UTF-8 with no terminator. For a 10-byte path the entry is 0A 00 00 00 followed by those 10
// bytes. recentFilesOnDisk parses the same layout back.
QByteArray recentRecord(const QString& path)
{
    // The path is made absolute and stripped of redundant separators and dot segments, so a
    // relative or untidy path still yields one canonical entry.
    const QByteArray text = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toUtf8();
    char length[4];
    // qToLittleEndian fixes the byte order of the count whatever the host's order is.
    qToLittleEndian<qint32>(qint32(text.size()), length);
    return QByteArray(length, 4) + text;
}

// "RecentItems2" as an earlier run left it, oldest entry first.
void seedRecentItems(const DataFolder& data, const QStringList& files)
{
    // mkpath creates the data subfolder the list is written into and succeeds quietly if it
    // already exists.
    QDir().mkpath(data->filePath(QStringLiteral("Tolvane")));
    QByteArray bytes;
    // Entries are appended in list order, so the last path given is the newest. In
    // csvAndvCardFromRecentMenu the vCard, seeded second, becomes menu index 0.
    for (const QString& file : files)
        bytes += recentRecord(file);
    writeFile(data->filePath(QStringLiteral("Tolvane")), QStringLiteral("RecentItems2"), bytes);
}

// Reads the recent-items file the way the program should have written it and returns bare file
// names, newest first. A missing file yields an empty list, just as an empty file does.
QStringList recentFilesOnDisk(const Program& program)
{
    QStringList names;
    const QByteArray bytes = QFile::exists(program.recentItemsFile())
        ? readFile(program.recentItemsFile())
        : QByteArray();
    // The loop stops once fewer than four bytes remain for a count. If a count points past the
    // end, mid returns whatever bytes are left.
    for (qsizetype p = 0; p + 4 <= bytes.size();) {
        const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + p);
        // prepend reverses the file's oldest-first order, so the result can be compared directly
        // with recentCaptions, which lists newest first.
        names.prepend(QFileInfo(QString::fromUtf8(bytes.mid(p + 4, length))).fileName());
        p += 4 + length;
    }
    return names;
}

// These are the headings the grid shows once a column is assigned. They match the heading words
// written by peopleCsv.
const QString kFirst = QStringLiteral("first name");
const QString kLast = QStringLiteral("last name");
const QString kCompany = QStringLiteral("company");

// The umask can only be read by setting it, so it is set to 0 and restored at once. With a mask of
// 022 the result is 0666 & ~022 = 0644, the mode an ordinary newly created file gets. Exported
// files are compared against this value.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Fails the scenario through require when the file is absent. Masking with 0777 keeps only the
// permission bits and drops the file-type bits of st_mode.
mode_t modeOf(const QString& path)
{
    struct stat info {
    };
    require(::stat(QFile::encodeName(path).constData(), &info) == 0,
        QStringLiteral("no file %1").arg(path));
    return info.st_mode & 0777;
}

// Undo by key until the menu offers no more.
void undoEverything(Program& program)
{
    // The guard caps the loop at 100 presses, so an undo entry that stays enabled ends the loop
    // instead of hanging the test. The check after the loop then reports it.
    for (int guard = 0; guard < 100 && program.isEnabled(QStringLiteral("EditUndo")); ++guard)
        program.undoByKey();
    QVERIFY(!program.isEnabled(QStringLiteral("EditUndo")));
}

// The CSV's three columns assigned, then taken back one by one and given again.
void undoAndRedoTheRecognisedHeadings(Program& program)
{
    // Opening makes one undo step per assigned column, and undo takes them back from the right.
    // The first undo returns the company column to its letter C, and the next returns the
    // last-name column to B.
    QCOMPARE(program.headings(), (QStringList { kFirst, kLast, kCompany }));
    QCOMPARE(program.fieldCount(kCompany), QStringLiteral("3"));

    program.undoByKey();
    QCOMPARE(program.headings(), (QStringList { kFirst, kLast, QStringLiteral("C") }));
    QCOMPARE(program.fieldCount(kCompany), QStringLiteral("0"));
    // After one undo, two of the three columns are assigned, and the status bar reports that
    // count.
    QCOMPARE(program.statusText(),
        Language::LoadString(Language::kNumOfColumnsAssigned(), { "2", "3" }));

    // The menu's undo works on the same history as the key, so it takes the next step back: the
    // last-name column.
    program.choose(QStringLiteral("EditUndo"));
    QCOMPARE(
        program.headings(), (QStringList { kFirst, QStringLiteral("B"), QStringLiteral("C") }));

    // One redo by key and one by menu restore both steps in order. After that, redo is greyed out,
    // which proves the history held exactly these steps.
    program.redoByKey();
    program.choose(QStringLiteral("MI_Redo"));
    QCOMPARE(program.headings(), (QStringList { kFirst, kLast, kCompany }));
    QCOMPARE(program.fieldCount(kCompany), QStringLiteral("3"));
    QVERIFY(!program.isEnabled(QStringLiteral("MI_Redo")));
}

// --- opening files and undoing what opening assigned ----------------------------------------

void csvByMenuThenUndoRedo(const QString& files)
{
    // The window title is the bare file name, without its folder.
    Program program;
    program.openByMenu({ peopleCsv(files) });
    QCOMPARE(program.rowCount(), 2);
    QCOMPARE(program.window().windowTitle(), QStringLiteral("people.csv"));
    undoAndRedoTheRecognisedHeadings(program);
}

// Opening from the tool bar must leave the same undo history as opening from the menu.
void csvByToolThenUndoRedo(const QString& files)
{
    Program program;
    program.openByTool({ peopleCsv(files) });
    undoAndRedoTheRecognisedHeadings(program);
}

// A file passed at start-up goes through the same recognition and leaves undoable steps, as if it
// had been opened by menu.
void csvOnCommandLineThenUndoRedo(const QString& files)
{
    Program program({ peopleCsv(files) });
    undoAndRedoTheRecognisedHeadings(program);
}

// Only the first sheet's headings are recognised. Undo touches only its last assigned column, and
// switching to the second sheet shows its own letters, untouched by that undo.
void workbookByMenuThenUndoRedo(const QString& files)
{
    Program program;
    program.openByMenu({ peopleWorkbook(files) });
    QCOMPARE(program.tabCaptions(),
        (QStringList {
            QStringLiteral("People"), QStringLiteral("Other"), QStringLiteral("Third") }));
    QVERIFY(program.tabBarVisible());
    QCOMPARE(program.pageOnShow(), 0);
    QCOMPARE(program.rowCount(), 2);
    const QStringList assigned { kFirst, kLast, QStringLiteral("business email") };
    QCOMPARE(program.headings(), assigned);
    program.undoByKey();
    QCOMPARE(program.headings().last(), QStringLiteral("C"));
    program.redoByKey();
    QCOMPARE(program.headings(), assigned);
    // Sheets after the first keep their letters.
    program.clickTab(1);
    QCOMPARE(program.pageOnShow(), 1);
    QCOMPARE(program.headings(), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
}

// Opened at start-up, the workbook still gets all three tabs and the same undoable assignments as
// an opening by menu.
void workbookOnCommandLineThenUndoRedo(const QString& files)
{
    Program program({ peopleWorkbook(files) });
    QCOMPARE(program.tabCaptions().size(), 3);
    QCOMPARE(program.window().windowTitle(), QStringLiteral("book.xlsx"));
    program.undoByKey();
    QCOMPARE(program.headings().last(), QStringLiteral("C"));
    program.redoByKey();
    QCOMPARE(program.headings().last(), QStringLiteral("business email"));
}

// A vCard has no encoding choice, so the popup stays hidden. Which fields undo takes back is not
// fixed here: only that the headings change and redo restores them exactly.
void vCardByMenuThenUndoRedo(const QString& files)
{
    Program program;
    program.openByMenu({ peoplevCard(files) });
    QCOMPARE(program.rowCount(), 2);
    QVERIFY(!program.encodingPopupVisible());
    const QStringList before = program.headings();
    QVERIFY(before.contains(kFirst) && before.contains(kLast));
    program.undoByKey();
    QVERIFY(program.headings() != before);
    program.redoByKey();
    QCOMPARE(program.headings(), before);
}

// Undo by menu after a start-up open must change the headings, just as the key does after an
// opening by menu.
void vCardOnCommandLineThenUndo(const QString& files)
{
    Program program({ peoplevCard(files) });
    QCOMPARE(program.rowCount(), 2);
    const QStringList before = program.headings();
    program.choose(QStringLiteral("EditUndo"));
    QVERIFY(program.headings() != before);
}

// A workbook opened in one run is on File > Open recent in the next, and opens from there.
void workbookFromRecentMenuThenUndo(const QString& files)
{
    // The inner block destroys the first program before the second starts, and both share one data
    // folder. The recent list must therefore come from disk, written while the first program quit.
    const QString book = peopleWorkbook(files);
    DataFolder data = newDataFolder();
    {
        Program first({}, data);
        first.openByMenu({ book });
        first.quit();
    }
    Program second({}, data);
    QCOMPARE(second.recentCaptions(), QStringList { QStringLiteral("book.xlsx") });
    second.openRecent(0);
    QCOMPARE(second.tabCaptions().size(), 3);
    QCOMPARE(second.rowCount(), 2);
    second.undoByKey();
    QCOMPARE(second.headings().last(), QStringLiteral("C"));
}

// Entries of other kinds in the list (written by another version) open by their kind.
void csvAndvCardFromRecentMenu(const QString& files)
{
    // The CSV is seeded before the vCard, so the menu lists the vCard first. Index 1 opens the
    // CSV, which shows the encoding popup and leaves undoable assignments. Index 0 then adds the
    // two cards to the sheet on show, giving 4 rows and hiding the popup again.
    DataFolder data = newDataFolder();
    seedRecentItems(data, { peopleCsv(files), peoplevCard(files) });
    Program program({}, data);
    QCOMPARE(program.recentCaptions(),
        (QStringList { QStringLiteral("people.vcf"), QStringLiteral("people.csv") }));
    program.openRecent(1);
    QCOMPARE(program.rowCount(), 2);
    QVERIFY(program.encodingPopupVisible());
    program.undoByKey();
    QCOMPARE(program.headings().last(), QStringLiteral("C"));
    program.openRecent(0);
    QCOMPARE(program.rowCount(), 4);
    QVERIFY(!program.encodingPopupVisible());
}

// --- the encoding popup ---------------------------------------------------------------------

void csvEncodingChosenAfterOpen(const QString& files)
{
    // Each chosen encoding reads the file again. Only the single-byte encodings turn the high
    // bytes into the letters checked. Because each read recognises the headings anew,
    // undoEverything must walk back through all of them to reach A and B.
    Program program;
    program.openByMenu({ latin1Csv(files) });
    QVERIFY(program.encodingPopupVisible());
    program.chooseEncoding(QStringLiteral("windows-1252"));
    QCOMPARE(program.row(0).at(1), QStringLiteral("Müller"));
    program.chooseEncoding(QStringLiteral("UTF-8"));
    QVERIFY(program.row(0).at(1) != QStringLiteral("Müller"));
    program.chooseEncoding(QStringLiteral("ISO-8859-1"));
    QCOMPARE(program.row(1).at(1), QStringLiteral("Bär"));
    // Every read recognised the headings again; all of it can be undone.
    undoEverything(program);
    QCOMPARE(program.headings(), (QStringList { "A", "B" }));
}

void csvEncodingChosenAfterCommandLine(const QString& files)
{
    // The popup also works for a file opened at start-up: ISO-8859-1 reads the high byte of the
    // first row as the expected letter.
    Program program({ latin1Csv(files) });
    program.chooseEncoding(QStringLiteral("ISO-8859-1"));
    QCOMPARE(program.row(0).at(1), QStringLiteral("Müller"));
}

// --- column configurations -------------------------------------------------------------------

void configLoadedThenUndone(const QString& files)
{
    // The first program opens the recognised CSV and saves its column setup, then is destroyed.
    // The second program opens the letter-only CSV, so any field names it shows come from loading
    // the saved config. Each load assigns one step per column, which is why one undo takes back
    // only the company column.
    const QString config = QDir(files).filePath(QStringLiteral("people.xml"));
    {
        Program program;
        program.openByMenu({ peopleCsv(files) });
        // The scripted dialog answers are queued before the action that asks for them, so the save
        // dialog gets this path.
        program.ui().saveAnswers.push_back(config);
        program.chooseToolMenuEntry(Language::kSaveConfig());
        QVERIFY(QFile::exists(config));
    }
    Program program;
    program.openByMenu({ plainCsv(files) });
    QCOMPARE(program.headings(), (QStringList { "A", "B", "C" }));
    program.ui().openAnswers.push_back({ config });
    program.clickTool(QStringLiteral("TI_ImportConfig"));
    QCOMPARE(program.headings(), (QStringList { kFirst, kLast, kCompany }));
    program.undoByKey();
    QCOMPARE(program.headings(), (QStringList { kFirst, kLast, QStringLiteral("C") }));
    program.ui().openAnswers.push_back({ config });
    program.chooseToolMenuEntry(Language::kLoadConfig());
    QCOMPARE(program.headings(), (QStringList { kFirst, kLast, kCompany }));
    program.choose(QStringLiteral("EditUndo"));
    QCOMPARE(program.headings(), (QStringList { kFirst, kLast, QStringLiteral("C") }));
    undoEverything(program);
    QCOMPARE(program.headings(), (QStringList { "A", "B", "C" }));
}

// --- search and replace ----------------------------------------------------------------------

void searchReplaceAllThenUndoFromTheSearchWindow(const QString& files)
{
    // The search window must be a tool window owned by the main window, with its centre inside the
    // main window's frame. The replace-all, undo and redo that follow operate on grid cells, not
    // on the window's text fields.
    Program program;
    program.openByMenu({ peopleCsv(files) });
    program.choose(QStringLiteral("EditSearchAndReplace"));
    winSearchAndReplace* search = searchWindow();
    QVERIFY(search);
    // A tool window of the main window, over it.
    QCOMPARE(search->windowType(), Qt::Tool);
    QCOMPARE(search->parentWidget(), &program.window());
    QVERIFY(program.window().geometry().contains(search->geometry().center()));

    program.activate(*search);
    search->TF_Search()->setFocus();
    QTest::keyClicks(search->TF_Search(), QStringLiteral("Anna"));
    QTest::keyClicks(search->TF_ReplaceWith(), QStringLiteral("Anne"));
    QTest::mouseClick(search->PB_ReplaceAll(), Qt::LeftButton);
    QCOMPARE(program.row(0).at(0), QStringLiteral("Anne"));

    // Where the window's message tells the user to press it.
    search->TF_ReplaceWith()->setFocus();
    // With focus in a text field of the search window, the undo key still reaches the grid. The
    // field's own text stays as typed, which the next check confirms.
    program.undoByKey();
    QCOMPARE(program.row(0).at(0), QStringLiteral("Anna"));
    QCOMPARE(search->TF_ReplaceWith()->text(), QStringLiteral("Anne"));
    program.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(program.row(0).at(0), QStringLiteral("Anne"));

    // A click into the grid leaves it where it is.
    QTest::mouseClick(program.grid().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QVERIFY(search->isVisible());
    QCOMPARE(searchWindow(), search);
}

// Rows kept one byte a character and rows that are not read, change and change back alike: a
// replacement that brings a letter past Latin-1 into a Latin-1 row, and its undo.
void replaceAcrossScriptsThenUndo(const QString& files)
{
    // The rows lambda keeps only the first two cells of each row, so the comparisons ignore any
    // further columns. The middle row holds no letter matching the search text, so it must come
    // through replace, undo and redo unchanged.
    Program program;
    program.openByMenu({ mixedScriptsCsv(files) });
    const QList<QStringList> opened {
        { QString::fromUtf8("Jörg"), QString::fromUtf8("Köhler") },
        { QString::fromUtf8("Łukasz"), QString::fromUtf8("Łódź") },
        { QString::fromUtf8("Zoë"), QString::fromUtf8("東ö") },
    };
    auto rows = [&program] {
        QList<QStringList> all;
        for (int r = 0; r < program.rowCount(); ++r)
            all.append(program.row(r).mid(0, 2));
        return all;
    };
    QCOMPARE(rows(), opened);

    program.choose(QStringLiteral("EditSearchAndReplace"));
    winSearchAndReplace* search = searchWindow();
    QVERIFY(search);
    program.activate(*search);
    search->TF_Search()->setFocus();
    // The contains mode is chosen and confirmed, so the single searched letter is replaced inside
    // longer cells.
    QTest::mouseClick(search->rb_contains(), Qt::LeftButton);
    QVERIFY(search->rb_contains()->isChecked());
    search->TF_Search()->setFocus();
    // Typed letters past ASCII, as a keyboard layout that has them sends them.
    QTest::sendKeyEvent(
        QTest::Click, search->TF_Search(), Qt::Key_unknown, QString::fromUtf8("ö"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, search->TF_ReplaceWith(), Qt::Key_unknown,
        QString::fromUtf8("ő"), Qt::NoModifier);
    QCOMPARE(search->TF_Search()->text(), QString::fromUtf8("ö"));
    QCOMPARE(search->TF_ReplaceWith()->text(), QString::fromUtf8("ő"));
    // QTRY_VERIFY polls until the button becomes enabled, since that can happen after the key
    // events are handled.
    QTRY_VERIFY(search->PB_ReplaceAll()->isEnabled());
    QTest::mouseClick(search->PB_ReplaceAll(), Qt::LeftButton);
    const QList<QStringList> replaced {
        { QString::fromUtf8("Jőrg"), QString::fromUtf8("Kőhler") },
        { QString::fromUtf8("Łukasz"), QString::fromUtf8("Łódź") },
        { QString::fromUtf8("Zoë"), QString::fromUtf8("東ő") },
    };
    QCOMPARE(rows(), replaced);

    search->TF_ReplaceWith()->setFocus();
    program.undoByKey();
    QCOMPARE(rows(), opened);
    program.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rows(), replaced);
    program.undoByKey();
    QCOMPARE(rows(), opened);
}

// --- exports -----------------------------------------------------------------------------------

void exportEveryvCardVersionAndReadBack(const QString& files)
{
    // For each version the scenario writes a single file and then one file per contact into its
    // own folder. Every file must carry the mode a new file gets under the current umask.
    // Per-contact files are named after the first and last name joined by an underscore and hold
    // one card each.
    Program program;
    program.openByMenu({ peopleCsv(files) });
    // Each literal in the list is converted to a QString for the loop variable, so it can be
    // passed on and concatenated.
    for (const QString version : { "2.1", "3.0", "4.0" }) {
        const QString single = QDir(files).filePath(QStringLiteral("all-%1.vcf").arg(version));
        program.exportvCards(version, true, single);
        const QStringList cards = cardsOf(QString::fromUtf8(readFile(single)));
        QCOMPARE(cards.size(), 2);
        QVERIFY(cards.at(0).contains(QStringLiteral("VERSION:") + version));
        QVERIFY(cards.at(1).contains(QStringLiteral("Cole")));
        QCOMPARE(modeOf(single), newFileMode());

        const QString folder = QDir(files).filePath(QStringLiteral("each-%1").arg(version));
        QVERIFY(QDir().mkpath(folder));
        program.exportvCards(version, false, folder);
        const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written, (QStringList { "Anna_Berg.vcf", "Ben_Cole.vcf" }));
        for (const QString& name : written) {
            const QString path = QDir(folder).filePath(name);
            QCOMPARE(cardsOf(QString::fromUtf8(readFile(path))).size(), 1);
            QCOMPARE(modeOf(path), newFileMode());
        }
    }
    // The status bar reports the last export, here two contacts.
    QCOMPARE(program.statusText(),
        Language::LoadString(Language::kSuccessfullyExported(), { QStringLiteral("2") }));
}

// Categories typed into one cell of a CSV, separated by commas, are written as a list of
// categories, and the card read back shows the cell as it was.
void categoriesOfACsvCellExportAsAList(const QString& files)
{
    // One cell holds two categories joined by a comma, and every version must write them as one
    // CATEGORIES list. The first program is destroyed before the readers open, so each read-back
    // starts from the file alone.
    const QString csv = writeFile(files, QStringLiteral("grouped.csv"),
        "first name,last name,categories\r\nAnna,Berg,\"Familie,Freunde\"\r\n");
    QStringList targets;
    {
        Program program;
        program.openByMenu({ csv });
        QVERIFY(program.headings().contains(Language::kCategories()));
        for (const QString version : { "2.1", "3.0", "4.0" }) {
            targets << QDir(files).filePath(QStringLiteral("grouped-%1.vcf").arg(version));
            program.exportvCards(version, true, targets.last());
            const QString card = QString::fromUtf8(readFile(targets.last()));
            QVERIFY2(card.contains(QStringLiteral("\r\nCATEGORIES:Familie,Freunde\r\n")),
                qPrintable(card));
        }
    }
    for (const QString& target : std::as_const(targets)) {
        Program reader;
        reader.openByMenu({ target });
        // Reading back must give the cell with its comma and no blanks, as it was typed.
        const int read = reader.headings().indexOf(Language::kCategories());
        QVERIFY(read >= 0);
        QCOMPARE(reader.row(0).at(read), QStringLiteral("Familie,Freunde"));
    }
}

// An empty target makes the per-contact export ask for a folder. The scripted call packs its
// detail as prompt, button label and start folder joined by vertical bars, and the start folder
// must exist.
void perContactFolderDialogAsks(const QString& files)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    program.exportvCards(QStringLiteral("3.0"), false, QString());
    QCOMPARE(program.ui().count(QStringLiteral("folder")), 1);
    const ScriptedUiServices::Call& asked = program.ui().calls.last();
    QCOMPARE(asked.text, Language::kTargetFolder());
    const QStringList detail = asked.detail.split(QLatin1Char('|'));
    QCOMPARE(detail.value(0), Language::kPleaseSelectFolderToImportvCardsTo());
    QCOMPARE(detail.value(1), Language::kSelect());
    QVERIFY(!detail.value(2).isEmpty() && QFileInfo(detail.value(2)).isDir());
}

// Each export is decoded with the matching QStringDecoder. hasError stays false only if every
// byte, line ends included, belongs to that encoding, so a stray single-byte line break would fail
// the check.
void vCard21InUtf16HasEveryLineEndInUtf16(const QString& files)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    for (const char* encoding : { "UTF-16LE", "UTF-16BE", "UTF-32LE" }) {
        const QString target = QDir(files).filePath(QLatin1String(encoding) + ".vcf");
        program.exportvCards(QStringLiteral("2.1"), true, target, QLatin1String(encoding));
        QStringDecoder decode(encoding);
        const QString text = decode(readFile(target));
        QVERIFY(!decode.hasError());
        QVERIFY2(text.contains(QStringLiteral("END:VCARD\r\nBEGIN:VCARD\r\n")), encoding);
        QVERIFY(text.endsWith(QStringLiteral("END:VCARD\r\n")));
        QCOMPARE(cardsOf(text).size(), 2);
    }
}

// The workbook's first row holds the field names as headings, followed by two data rows. The comma
// in the quoted company survives as one cell.
void exportWorkbookAndReadBack(const QString& files)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    const QString target = QDir(files).filePath(QStringLiteral("out.xlsx"));
    program.exportWorkbook(target);
    const QList<QStringList> rows = readWorkbook(target);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), (QStringList { kFirst, kLast, kCompany }));
    QCOMPARE(rows.at(2), (QStringList { "Ben", "Cole", "Foo, Inc." }));
    QCOMPARE(modeOf(target), newFileMode());
}

// The Escape press before the export must not cancel the later export. Cancelling counts only
// while rows are being built.
void escapeCountsOnlyWhileAnExportRuns(const QString& files)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    program.key(Qt::Key_Escape); // closing something long before the export
    const QString all = QDir(files).filePath(QStringLiteral("all.vcf"));
    program.exportvCards(QStringLiteral("3.0"), true, all);
    QCOMPARE(cardsOf(QString::fromUtf8(readFile(all))).size(), 2);
    QCOMPARE(program.statusText(),
        Language::LoadString(Language::kSuccessfullyExported(), { QStringLiteral("2") }));

    // Pressed while the cards are built: no file, and the status text says why.
    const QString stopped = QDir(files).filePath(QStringLiteral("stopped.vcf"));
    // The scripted UI counts its asks in escapeAsks. Setting escapeAtAsk one past that count
    // presses Escape at the next ask, so the vCard export stops after 1 row. Two past it lets the
    // workbook export stop after 2 rows, and neither export leaves a file.
    program.ui().escapeAtAsk = program.ui().escapeAsks + 1;
    program.exportvCards(QStringLiteral("3.0"), true, stopped);
    QVERIFY(!QFile::exists(stopped));
    QCOMPARE(
        program.statusText(), QStringLiteral("Export stopped after 1 rows. No file was written."));

    const QString book = QDir(files).filePath(QStringLiteral("stopped.xlsx"));
    program.ui().escapeAtAsk = program.ui().escapeAsks + 2;
    program.exportWorkbook(book);
    QVERIFY(!QFile::exists(book));
    QCOMPARE(
        program.statusText(), QStringLiteral("Export stopped after 2 rows. No file was written."));
    // A stopped export is reported only in the status bar, never as a message box.
    QVERIFY(program.ui().messages().isEmpty());
}

// A target name without an extension is written exactly as given, so the existing .vcf file of
// that stem keeps its old bytes.
void exportsReplaceNothingUnasked(const QString& files)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    const QDir dir(files);
    // The dialog answered "report": that name is written, report.vcf stays as it was.
    writeFile(files, QStringLiteral("report.vcf"), "old bytes");
    program.exportvCards(QStringLiteral("3.0"), true, dir.filePath(QStringLiteral("report")));
    QCOMPARE(
        cardsOf(QString::fromUtf8(readFile(dir.filePath(QStringLiteral("report"))))).size(), 2);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("report.vcf"))), QByteArray("old bytes"));

    // A read-only workbook is refused with a message naming it and the reason.
    const QString locked = writeFile(files, QStringLiteral("locked.xlsx"), "old bytes");
    // The workbook is made read-only for its owner, so writing must fail. The message must name
    // the path and end in the system's reason text, and the file must keep its old bytes.
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    program.exportWorkbook(locked);
    QCOMPARE(program.ui().messages().size(), 1);
    QVERIFY(program.ui().messages().at(0).contains(QDir::toNativeSeparators(locked)));
    QVERIFY(program.ui().messages().at(0).endsWith(QStringLiteral("Permission denied")));
    QCOMPARE(readFile(locked), QByteArray("old bytes"));

    // A link is written through: it stays a link, its target gets the workbook.
    const QString real = dir.filePath(QStringLiteral("real.xlsx"));
    const QString link = dir.filePath(QStringLiteral("link.xlsx"));
    // The link points at a file that does not exist yet. Writing through it must create that
    // target and leave the link itself a symbolic link.
    QVERIFY(QFile::link(real, link));
    program.exportWorkbook(link);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readWorkbook(real).size(), 3);
}

// --- tabs and pages ----------------------------------------------------------------------------

void closeATabThenUndo(const QString& files)
{
    // Closing the second tab shifts the third to index 1, whose single column shows as A. Back on
    // the first sheet, undo still reaches the assignments made when the workbook was opened.
    Program program;
    program.openByMenu({ peopleWorkbook(files) });
    program.closeTab(1);
    QCOMPARE(program.tabCaptions(), (QStringList { "People", "Third" }));
    QCOMPARE(program.window().PagePanel1()->PageCount(), 2);
    program.clickTab(1);
    QCOMPARE(program.headings(), QStringList { QStringLiteral("A") });
    program.clickTab(0);
    program.undoByKey();
    QCOMPARE(program.headings().last(), QStringLiteral("C"));
}

// The cards are added to the sheet on show, the third, rather than opening a tab of their own. The
// other sheets keep their rows.
void vCardJoinsTheSheetOnShow(const QString& files)
{
    Program program;
    program.openByMenu({ peopleWorkbook(files) });
    program.clickTab(2);
    program.openByMenu({ peoplevCard(files) });
    QCOMPARE(program.pageOnShow(), 2);
    QCOMPARE(program.rowCount(), 4); // the sheet's two rows and the two contacts
    QCOMPARE(program.tabCaptions().size(), 3);
    QVERIFY(program.tabBarVisible());
    program.clickTab(0);
    QCOMPARE(program.rowCount(), 2);
}

// Cards that join a file on show fill its columns of their fields and empty unassigned ones; a
// column the user has not assigned yet that holds the file's text keeps it and its letters, and
// the cards' company gets a column of its own, so the text is not exported as a company.
void vCardKeepsTheUnassignedTextOnShow(const QString& files)
{
    // The third heading is not recognised, so its column keeps the letter C and its text. The
    // card's organisation must then get a new column to the right, so that text is never exported
    // as a company.
    const QString csv = writeFile(files, QStringLiteral("people.csv"),
        "First Name,Last Name,Spitzname\r\nAnna,Berg,Annie\r\n");
    const QString card = writeFile(files, QStringLiteral("ben.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Ben;;;\r\nORG:Acme\r\nEND:VCARD\r\n");
    Program program;
    program.openByMenu({ csv });
    const QStringList before = program.headings();
    // The unassigned column is found by its letter, not by a fixed index, so it does not matter
    // which of the other headings were recognised.
    const int nickColumn = int(before.indexOf(QStringLiteral("C")));
    QVERIFY2(nickColumn >= 0, qPrintable(before.join(u'|')));
    // The heading row leaves the grid, so the CSV's one data row is the last row before the card
    // is added.
    const int annie = program.rowCount() - 1;
    QCOMPARE(program.row(annie).at(nickColumn), QStringLiteral("Annie"));

    program.openByMenu({ card });
    const QStringList after = program.headings();
    QCOMPARE(after.at(nickColumn), QStringLiteral("C"));
    // The company column is found by the user-friendly field name, the same heading the grid shows
    // for that field.
    const int company = int(after.indexOf(eNums::getUserFriendlyFieldName(eNums::eFieldName::company)));
    QVERIFY2(company > nickColumn, qPrintable(after.join(u'|')));
    QCOMPARE(program.rowCount(), annie + 2);
    QCOMPARE(program.row(annie).at(nickColumn), QStringLiteral("Annie"));
    QCOMPARE(program.row(annie).at(company), QString());
    QCOMPARE(program.row(annie + 1).at(0), QStringLiteral("Ben"));
    QCOMPARE(program.row(annie + 1).at(nickColumn), QString());
    QCOMPARE(program.row(annie + 1).at(company), QStringLiteral("Acme"));
}

// A card with more phones than the columns so far gets columns of its own for the others,
// later cards fill the first ones again, and custom fields whose names differ in case alone
// share one column.
void vCardListsAndCustomFieldsFindTheirColumns(const QString& files)
{
    // The first card's one phone gets the first phone column, and its custom field comes next. The
    // second card's two further phones get two new phone columns after that. The lower-case custom
    // field name shares the same column, and the third card's phone fills the first phone column
    // again.
    const QString path = writeFile(files, QStringLiteral("lists.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nTEL;TYPE=WORK:1\r\nX-FOO:a\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Ben;;;\r\nTEL;TYPE=WORK:2\r\nTEL;TYPE=WORK:3\r\n"
        "TEL;TYPE=WORK:4\r\nx-foo:b\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dahl;Cy;;;\r\nTEL;TYPE=WORK:5\r\nX-FOO:c\r\n"
        "END:VCARD\r\n");
    Program program;
    program.openByMenu({ path });
    const QString phone = Language::kBusinessPhone();
    // The seventh heading is a plain letter, which shows that the phone columns and the custom
    // column come first and a column without a field follows them.
    QCOMPARE(program.headings().mid(0, 7),
        (QStringList { "first name", "last name", phone, "FOO", phone, phone, "G" }));
    QCOMPARE(program.rowCount(), 3);
    QCOMPARE(program.row(0).mid(0, 7), (QStringList { "Anna", "Berg", "1", "a", "", "", "" }));
    QCOMPARE(program.row(1).mid(0, 7), (QStringList { "Ben", "Cole", "2", "b", "3", "4", "" }));
    QCOMPARE(program.row(2).mid(0, 7), (QStringList { "Cy", "Dahl", "5", "c", "", "", "" }));
}

// What few cards hold (a suffix, an organisation unit, gender, Skype, a social profile, a
// position) shows in columns of its own beside an everyday card, and an export writes it again.
void vCardRareFieldsShowAndExport(const QString& files)
{
    // The first card has only a name, so every rare column must stay empty in its row. The second
    // card holds all of the rare fields, and an export in version 4.0 must write each of them
    // again.
    const QString path = writeFile(files, QStringLiteral("rare.vcf"),
        "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Berg;Anna;;;\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Cole;Ben;;;Jr.\r\nORG:Acme;Sales;Desk 4\r\n"
        "GENDER:M\r\nX-SKYPE:ben.cole\r\n"
        "X-SOCIALPROFILE;type=twitter:https://twitter.example/ben\r\nGEO:geo:51.5,0.1\r\n"
        "END:VCARD\r\n");
    Program program;
    program.openByMenu({ path });
    QCOMPARE(program.rowCount(), 2);
    const QStringList headings = program.headings();
    // headings is read once before the export. A missing column yields a text that names the
    // heading, so a failed compare shows which heading was absent.
    const auto cell = [&](int row, const QString& heading) {
        const qsizetype column = headings.indexOf(heading);
        return column < 0 ? QStringLiteral("(no column %1)").arg(heading)
                          : program.row(row).value(column);
    };
    QCOMPARE(cell(1, Language::kSuffix()), QStringLiteral("Jr."));
    QCOMPARE(cell(1, Language::kOfficeDescription()), QStringLiteral("Desk 4"));
    QCOMPARE(cell(1, Language::kSkypeName()), QStringLiteral("ben.cole"));
    QCOMPARE(cell(1, Language::kTwitter()), QStringLiteral("https://twitter.example/ben"));
    // Gender and position are checked only for being non-empty, since their shown form is not
    // fixed here.
    QVERIFY(!cell(1, Language::kgender()).isEmpty());
    QVERIFY(!cell(1, Language::kgeoData()).isEmpty());
    for (const QString& heading : { Language::kSuffix(), Language::kSkypeName(),
             Language::kTwitter(), Language::kOfficeDescription() })
        QCOMPARE(cell(0, heading), QString());

    const QString target = QDir(files).filePath(QStringLiteral("out.vcf"));
    program.exportvCards(QStringLiteral("4.0"), true, target);
    const QString written = QString::fromUtf8(readFile(target));
    for (const char* line : { "N:Cole;Ben;;;Jr.", "ORG:Acme;Sales;Desk 4", "GENDER:M", "ben.cole",
             "https://twitter.example/ben" })
        QVERIFY2(written.contains(QLatin1String(line)), line);
}

// Another window is activated, and after a short wait the current paint count becomes the
// baseline. Activating the main window again must make the tab bar paint at least once more.
void tabBarRepaintsWhenTheWindowIsActivated(const QString& files)
{
    Program program({ peopleWorkbook(files) });
    CustomTabPanelTabs& bar = program.tabBar();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    // The filter only counts Paint events. Returning false lets every event reach the tab bar as
    // usual.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    bar.installEventFilter(&counter);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::qWait(20);
    const int whileInactive = counter.paints;
    program.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program.window()));
    QTRY_VERIFY(counter.paints > whileInactive);

    // The sheet on show is told apart from the others.
    const QImage drawn = bar.grab().toImage();
    auto faceOf = [&](int index) {
        const CustomTabPtr tab = bar.tab(index);
        return drawn.pixelColor(int(tab->x() + tab->width() / 2), int(tab->y() + 3));
    };
    QVERIFY(faceOf(0) != faceOf(1));
    QCOMPARE(faceOf(1), faceOf(2));
    bar.removeEventFilter(&counter);
}

// --- a second file
// --------------------------------------------------------------------------------

void secondFileStartsWithNothingToUndo(const QString& files)
{
    // Opening the letter-only CSV must empty the undo history left by the first file. An undo
    // press then changes nothing, and no column counts any field.
    Program program;
    program.openByMenu({ peopleCsv(files) });
    QVERIFY(program.isEnabled(QStringLiteral("EditUndo")));
    program.openByMenu({ plainCsv(files) });
    QCOMPARE(program.headings(), (QStringList { "A", "B", "C" }));
    QVERIFY(!program.isEnabled(QStringLiteral("EditUndo")));
    program.undoByKey();
    QCOMPARE(program.headings(), (QStringList { "A", "B", "C" }));
    for (const QString& field : { kFirst, kLast, kCompany })
        QCOMPARE(program.fieldCount(field), QStringLiteral("0"));

    // The workbook and the cards are two separate opens, and four undo presses are more than
    // enough to use up what the vCard open added. The first two headings still showing field names
    // proves that those presses never reached back into the workbook's open.
    program.openByMenu({ peopleWorkbook(files) });
    program.openByMenu({ peoplevCard(files) });
    program.undoByKey();
    program.undoByKey();
    program.undoByKey();
    program.undoByKey();
    // The workbook's recognised headings were not the vCard's to undo.
    QCOMPARE(program.headings().mid(0, 2), (QStringList { kFirst, kLast }));
}

// --- recent files ----------------------------------------------------------------------------

void recentFilesSurviveClosingTheWindow(const QString& files)
{
    // The recent list is on disk straight after the open, before any close or quit. Closing the
    // window keeps it, and a new program using the same data folder lists it.
    DataFolder data = newDataFolder();
    const QString book = peopleWorkbook(files);
    {
        Program program({}, data);
        program.openByMenu({ book });
        // Written at once: a program killed now would leave it.
        QCOMPARE(recentFilesOnDisk(program), QStringList { QStringLiteral("book.xlsx") });
        program.closeWindow();
        QVERIFY(!program.windowIsOpen());
        QCOMPARE(recentFilesOnDisk(program), QStringList { QStringLiteral("book.xlsx") });
    }
    Program again({}, data);
    QCOMPARE(again.recentCaptions(), QStringList { QStringLiteral("book.xlsx") });
}

// The file opened last is listed first, whether it was opened by menu or by tool. Clearing the
// menu leaves no entries on disk: recentFilesOnDisk returns an empty list whether the file is gone
// or empty.
void recentFilesSurviveQuit(const QString& files)
{
    DataFolder data = newDataFolder();
    {
        Program program({}, data);
        program.openByMenu({ peopleWorkbook(files, QStringLiteral("one.xlsx")) });
        program.openByTool({ peopleWorkbook(files, QStringLiteral("two.xlsx")) });
        program.quit();
        QCOMPARE(recentFilesOnDisk(program), (QStringList { "two.xlsx", "one.xlsx" }));
    }
    Program again({}, data);
    QCOMPARE(again.recentCaptions(), (QStringList { "two.xlsx", "one.xlsx" }));
    again.choose(QStringLiteral("MI_clearRecentItems"));
    QCOMPARE(recentFilesOnDisk(again), QStringList());
}

// --- outcomes that must not look like success -------------------------------------------------

void missingFileOnCommandLineIsReported(const QString& files)
{
    // A start-up file that does not exist gives exactly one message naming it, and the grid stays
    // empty.
    const QString missing = QDir(files).filePath(QStringLiteral("gone.csv"));
    Program program({ missing });
    QCOMPARE(program.ui().messages().size(), 1);
    QVERIFY(program.ui().messages().first().contains(QStringLiteral("gone.csv")));
    QCOMPARE(program.rowCount(), 0);
}

// The file is removed after the program has read its recent list, so the entry is still offered
// when it is chosen, and choosing it must then report the missing file by name.
void deletedRecentFileIsReported(const QString& files)
{
    const QString book = peopleWorkbook(files, QStringLiteral("deleted.xlsx"));
    DataFolder data = newDataFolder();
    seedRecentItems(data, { book });
    Program program({}, data);
    QVERIFY(QFile::remove(book));
    program.openRecent(0);
    QCOMPARE(program.ui().messages().size(), 1);
    QVERIFY(program.ui().messages().first().contains(QStringLiteral("deleted.xlsx")));
}

// A zero-byte CSV and a vCard holding only a line end each add one message naming their own file.
void emptyFilesAreReported(const QString& files)
{
    Program program;
    const QString csv = writeFile(files, QStringLiteral("empty.csv"), QByteArray());
    const QString vcf = writeFile(files, QStringLiteral("empty.vcf"), QByteArray("\r\n"));
    program.openByMenu({ csv });
    QCOMPARE(program.ui().messages().size(), 1);
    QVERIFY(program.ui().messages().last().contains(QStringLiteral("empty.csv")));
    program.openByMenu({ vcf });
    QCOMPARE(program.ui().messages().size(), 2);
    QVERIFY(program.ui().messages().last().contains(QStringLiteral("empty.vcf")));
}

// Names that stand for no contact file: each is refused with its name and the reason, by
// menu, on the command line and handed over, and the window stays as it was.
void notAContactFileIsRefused(const QString& files)
{
    // A named pipe, a symbolic link to /dev/zero, a folder with a vCard extension, and a file one
    // byte past 2 GiB (2 × 1024³ + 1 = 2147483649 bytes). Each is refused with its path and a
    // reason word, and the rows already on show stay. The messages add up to five: the folder at
    // start-up, three by menu, and the one handed over.
    const QString fifo = QDir(files).filePath(QStringLiteral("pipe.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString zero = QDir(files).filePath(QStringLiteral("zero.vcf"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = QDir(files).filePath(QStringLiteral("folder.vcf"));
    QVERIFY(QDir().mkpath(folder));
    QFile huge(QDir(files).filePath(QStringLiteral("huge.csv")));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2) * 1024 * 1024 * 1024 + 1));
    huge.close();

    Program program({ folder });
    QCOMPARE(program.ui().messages().size(), 1);
    QVERIFY(program.ui().messages().last().contains(folder));
    QVERIFY(program.ui().messages().last().contains(QStringLiteral("folder")));
    program.openByMenu({ peopleCsv(files) });
    const int rows = program.rowCount();
    QCOMPARE(rows, 2);
    const struct {
        QString path;
        QString reason;
    } refused[] = { { fifo, QStringLiteral("pipe") }, { zero, QStringLiteral("device") },
        { huge.fileName(), QStringLiteral("too large") } };
    for (const auto& [path, reason] : refused) {
        program.openByMenu({ path });
        const QString message = program.ui().messages().last();
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
        QCOMPARE(program.rowCount(), rows);
    }
    program.handOver(fifo);
    QVERIFY(program.ui().messages().last().contains(fifo));
    QCOMPARE(program.ui().messages().size(), 5);
    QCOMPARE(program.rowCount(), rows);
}

// One file starts like a zip archive but is not a valid one. The other is a card with neither
// VERSION nor END:VCARD. Each failure message must carry the full path in double quotes.
void readFailuresNameTheFile(const QString& files)
{
    Program program;
    const QString book = writeFile(files, QStringLiteral("broken.xlsx"), "PK\x03\x04 broken");
    const QString cards = writeFile(files, QStringLiteral("cut.vcf"), "BEGIN:VCARD\r\nFN:Ann\r\n");
    for (const QString& file : { book, cards }) {
        program.openByMenu({ file });
        const QString message = program.ui().messages().last();
        QVERIFY2(message.contains(QLatin1Char('"') + file + QLatin1Char('"')), qPrintable(message));
    }
}

// A CSV file of 300 columns shows its first 255, and says so.
void wideCsvKeepsItsFirstColumns(const QString& files)
{
    // Two rows of 300 numbers, where cell c of row r holds r × 1000 + c. Nothing in the first row
    // is recognised, so it stays as row 0. Row 1 ends at column 254 with 1254, and the message
    // counts 300 − 255 = 45 columns dropped.
    QByteArray bytes;
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 300; ++c)
            bytes += (c ? "," : "") + QByteArray::number(row * 1000 + c);
        bytes += "\r\n";
    }
    Program program;
    program.openByMenu({ writeFile(files, QStringLiteral("wide.csv"), bytes) });
    QCOMPARE(program.headings().size(), 255);
    QCOMPARE(program.row(1).at(254), QStringLiteral("1254"));
    QCOMPARE(program.ui().messages().size(), 1);
    QVERIFY(program.ui().messages().first().contains(QStringLiteral("45 were left out")));
}

// One huge cell neither freezes the opening nor makes its column wider than a screen; the cell
// keeps every character.
void hugeCellGetsABoundedColumn(const QString& files)
{
    // A note of 300000 characters must reach the grid whole. ColumnWidths is a comma-separated
    // list of one width per column. The second column's width must not exceed the advance of
    // ListBox::kMaxShownChars of the same letter plus 10, plus the grid's own width.
    const QByteArray huge(300000, 'w');
    Program program;
    program.openByMenu(
        { writeFile(files, QStringLiteral("huge-cell.csv"), "name,note\r\nAnn," + huge + "\r\n") });
    QCOMPARE(program.row(1).at(1).size(), huge.size());
    const QStringList widths = program.grid().ColumnWidths().split(QLatin1Char(','));
    QCOMPARE(widths.size(), 2);
    const QFontMetrics metrics(program.grid().ListFont());
    const int screenful = metrics.horizontalAdvance(QString(ListBox::kMaxShownChars, 'w')) + 10;
    QVERIFY2(
        widths.at(1).toInt() <= screenful + program.grid().Width(), qPrintable(widths.join(',')));
}

// A recent-files list grown to megabytes starts as fast as a short one: its newest entries
// make the menu.
void hugeRecentListShowsItsNewest(const QString& files)
{
    // The entry for a missing file is repeated as many times as fit in 15 MiB, using integer
    // division by its length, and the real workbook is written last so it is the newest entry.
    // Only that workbook may appear in the menu, and it must open without a message.
    const QString book = peopleWorkbook(files);
    DataFolder data = newDataFolder();
    QDir().mkpath(data->filePath(QStringLiteral("Tolvane")));
    const QByteArray gone = recentRecord(QDir(files).filePath(QStringLiteral("gone/old.xlsx")));
    writeFile(data->filePath(QStringLiteral("Tolvane")), QStringLiteral("RecentItems2"),
        gone.repeated(15 * 1024 * 1024 / gone.size()) + recentRecord(book));
    Program program({}, data);
    QCOMPARE(program.recentCaptions(), QStringList { QStringLiteral("book.xlsx") });
    program.openRecent(0);
    QCOMPARE(program.tabCaptions().size(), 3);
    QCOMPARE(program.ui().messages(), QStringList());
}

// --- smaller things a user sees -------------------------------------------------------------

void aboutWindowOpensOverTheMainWindow(const QString&)
{
    // The about window's centre may lie at most 4 pixels, counted along both axes together, from
    // the main window's centre. The version label must be at least one text line tall, so its text
    // is not cut off.
    Program program;
    program.choose(QStringLiteral("AboutItem"));
    winAbout* about = aboutWindow();
    QVERIFY(about);
    const QPoint offset = about->geometry().center() - program.window().geometry().center();
    QVERIFY2(offset.manhattanLength() <= 4,
        qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    QLabel* version = about->txtAppVersion();
    QVERIFY(version->fontMetrics().height() <= version->height());
}

// The first card's birthday is a date with no time. The cell must show its year and contain no
// colon, so no time of day is shown.
void vCardBirthdayShowsTheDateOnly(const QString& files)
{
    Program program;
    program.openByMenu({ peoplevCard(files) });
    const int column = program.headings().indexOf(QStringLiteral("birth date"));
    QVERIFY(column >= 0);
    const QString shown = program.row(0).at(column);
    QVERIFY2(shown.contains(QStringLiteral("1980")) && !shown.contains(QLatin1Char(':')),
        qPrintable(shown));
}

// Text in UTF-16, little-endian, with its byte-order mark.
QByteArray utf16le(const QString& text)
{
    // A byte-order mark FF FE comes first, then each UTF-16 unit with its low byte first, so A
    // (0x41) becomes 41 00. A QString is iterated in UTF-16 units, so a letter beyond the basic
    // plane would be written as its two surrogate units.
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// A vCard file joined from exports: a card in UTF-16 among cards in UTF-8 is read in its own
// encoding, and one cut off before its END:VCARD line is kept as far as it goes and named, once,
// with the file's name; the cards around it are on show.
void vCardWithCardsInUtf16ShowsWhatItCanRead(const QString& files)
{
    // Four cards: UTF-8, a whole UTF-16 card, a UTF-16 card cut before its end, and UTF-8 again.
    // All four must show. The one message names the third card, by given name and then family
    // name, in the form kvCardCardNumberNamed builds.
    const QString path = writeFile(files, QStringLiteral("joined.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nEND:VCARD\r\n"
            + utf16le(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\u00FCller;J\u00F6rg;;;\r\n"
                                     "END:VCARD\r\n"))
            + utf16le(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cut;Off;;;\r\n"))
            + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Ben;;;\r\nEND:VCARD\r\n");
    Program program;
    program.openByMenu({ path });
    QCOMPARE(program.rowCount(), 4);
    const int last = program.headings().indexOf(kLast);
    QVERIFY(last >= 0);
    QStringList names;
    for (int row = 0; row < program.rowCount(); ++row)
        names << program.row(row).at(last);
    QCOMPARE(names, (QStringList { "Berg", QStringLiteral("M\u00FCller"), "Cut", "Cole" }));
    QCOMPARE(program.ui().messages(),
        QStringList { Language::LoadString(Language::kvCardCardsWithoutEnd(),
            { QDir::toNativeSeparators(path),
                Language::LoadString(Language::kvCardCardNumberNamed(), { "3", "Off Cut" }) }) });
}

// Two exports joined one after the other, the first without a line end after its last
// END:VCARD: every card is on show, each read in its own encoding, whichever comes first.
void vCardJoinedFromTwoEncodingsShowsEveryCard(const QString& files)
{
    // The first export lacks a line end after its last END:VCARD, so the next card's BEGIN follows
    // it directly, in whichever order the two encodings come. No message may be raised, and every
    // last name must read right in the order the cards were written.
    const QByteArray utf8 = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nEND:VCARD";
    const QByteArray utf16
        = utf16le(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\u00FCller;J\u00F6rg;;;\r\n"
                                 "END:VCARD\r\n"));
    const QByteArray cole = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Ben;;;\r\nEND:VCARD\r\n";
    const struct {
        QString name;
        QByteArray bytes;
        QStringList lastNames;
    } joined[] = {
        { QStringLiteral("utf8 then utf16.vcf"), utf8 + utf16,
            { "Berg", QStringLiteral("M\u00FCller") } },
        { QStringLiteral("utf16 then utf8.vcf"), utf16 + utf8 + "\r\n" + cole,
            { QStringLiteral("M\u00FCller"), "Berg", "Cole" } },
    };
    for (const auto& file : joined) {
        Program program;
        program.openByMenu({ writeFile(files, file.name, file.bytes) });
        QCOMPARE(program.ui().messages(), QStringList());
        const int last = program.headings().indexOf(kLast);
        QVERIFY(last >= 0);
        QStringList names;
        for (int row = 0; row < program.rowCount(); ++row)
            names << program.row(row).at(last);
        QCOMPARE(names, file.lastNames);
    }
}

// The filter string of the first dialog call is cut at the first double semicolon, the separator
// between Qt file-dialog filters. That first filter must list every pattern, compared without
// regard to case.
void openDialogOffersEverySupportedFileFirst(const QString& files)
{
    Program program;
    program.openByMenu({ peopleWorkbook(files) });
    const QString filter = program.ui().calls.first().detail;
    const QString first = filter.section(QStringLiteral(";;"), 0, 0);
    for (const char* pattern : { "*.csv", "*.vcf", "*.vcard", "*.xlsx", "*.xlsm", "*.xls" })
        QVERIFY2(first.contains(QLatin1String(pattern), Qt::CaseInsensitive), qPrintable(first));
}

// Real files written by other programs, opened one after the other.
void corpusFilesOneAfterTheOther(const QString&)
{
    // The corpus check is skipped when no corpus folder is available. Otherwise three real files
    // of different kinds are opened in turn, with undo between opens and a final redo, and none
    // may raise a message.
    TOLVANE_SKIP_WITHOUT_CORPUS();
    const QDir corpus(QStringLiteral(TOLVANE_CORPUS_DIR));
    Program program;
    program.openByMenu({ corpus.filePath(QStringLiteral("csv/rc__gmail.csv")) });
    QVERIFY(program.rowCount() > 0);
    program.undoByKey();
    program.openByMenu({ corpus.filePath(QStringLiteral("xlsx/roo__hidden_sheets.xlsx")) });
    QVERIFY(program.tabCaptions().size() > 1);
    program.undoByKey();
    program.openByMenu({ corpus.filePath(QStringLiteral("vcf/ez__John_Doe_IPHONE.vcf")) });
    program.undoByKey();
    program.redoByKey();
    QCOMPARE(program.ui().messages(), QStringList());
}

} // namespace

using Steps = void (*)(const QString& folder);
// Declares the function-pointer type to Qt's meta-type system, so QTest can keep one scenario
// function per data row.
Q_DECLARE_METATYPE(Steps)

class tst_Scenarios : public QObject
{
    Q_OBJECT

private slots:
    // A data-driven pair: QTest calls scenario once for each row that scenario_data adds.
    void scenario_data();
    void scenario();
};

// Each row names one scenario, and that name is the row's tag, so a single scenario can be run on
// its own by giving the test function and tag on the command line.
void tst_Scenarios::scenario_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addRow("csv-by-menu-undo-redo") << &csvByMenuThenUndoRedo;
    QTest::addRow("csv-by-tool-undo-redo") << &csvByToolThenUndoRedo;
    QTest::addRow("csv-on-command-line-undo-redo") << &csvOnCommandLineThenUndoRedo;
    QTest::addRow("workbook-by-menu-undo-redo") << &workbookByMenuThenUndoRedo;
    QTest::addRow("workbook-on-command-line-undo-redo") << &workbookOnCommandLineThenUndoRedo;
    QTest::addRow("vcard-by-menu-undo-redo") << &vCardByMenuThenUndoRedo;
    QTest::addRow("vcard-on-command-line-undo") << &vCardOnCommandLineThenUndo;
    QTest::addRow("workbook-from-recent-menu-undo") << &workbookFromRecentMenuThenUndo;
    QTest::addRow("csv-and-vcard-from-recent-menu") << &csvAndvCardFromRecentMenu;
    QTest::addRow("csv-encoding-chosen-after-open") << &csvEncodingChosenAfterOpen;
    QTest::addRow("csv-encoding-chosen-after-command-line") << &csvEncodingChosenAfterCommandLine;
    QTest::addRow("config-loaded-then-undone") << &configLoadedThenUndone;
    QTest::addRow("search-replace-all-undo") << &searchReplaceAllThenUndoFromTheSearchWindow;
    QTest::addRow("replace-across-scripts-undo") << &replaceAcrossScriptsThenUndo;
    QTest::addRow("export-every-vcard-version") << &exportEveryvCardVersionAndReadBack;
    QTest::addRow("per-contact-folder-dialog") << &perContactFolderDialogAsks;
    QTest::addRow("categories-export-as-a-list") << &categoriesOfACsvCellExportAsAList;
    QTest::addRow("vcard-21-utf16-line-ends") << &vCard21InUtf16HasEveryLineEndInUtf16;
    QTest::addRow("export-workbook") << &exportWorkbookAndReadBack;
    QTest::addRow("escape-counts-only-while-exporting") << &escapeCountsOnlyWhileAnExportRuns;
    QTest::addRow("exports-replace-nothing-unasked") << &exportsReplaceNothingUnasked;
    QTest::addRow("close-a-tab-then-undo") << &closeATabThenUndo;
    QTest::addRow("vcard-joins-the-sheet-on-show") << &vCardJoinsTheSheetOnShow;
    QTest::addRow("vcard-keeps-the-unassigned-text-on-show") << &vCardKeepsTheUnassignedTextOnShow;
    QTest::addRow("vcard-lists-find-their-columns") << &vCardListsAndCustomFieldsFindTheirColumns;
    QTest::addRow("vcard-rare-fields-show-and-export") << &vCardRareFieldsShowAndExport;
    QTest::addRow("tab-bar-repaints-on-activation") << &tabBarRepaintsWhenTheWindowIsActivated;
    QTest::addRow("second-file-nothing-to-undo") << &secondFileStartsWithNothingToUndo;
    QTest::addRow("recent-files-survive-close") << &recentFilesSurviveClosingTheWindow;
    QTest::addRow("recent-files-survive-quit") << &recentFilesSurviveQuit;
    QTest::addRow("missing-command-line-file") << &missingFileOnCommandLineIsReported;
    QTest::addRow("deleted-recent-file") << &deletedRecentFileIsReported;
    QTest::addRow("empty-files") << &emptyFilesAreReported;
    QTest::addRow("not-a-contact-file") << &notAContactFileIsRefused;
    QTest::addRow("read-failures-name-the-file") << &readFailuresNameTheFile;
    QTest::addRow("wide-csv-keeps-first-columns") << &wideCsvKeepsItsFirstColumns;
    QTest::addRow("huge-cell-bounded-column") << &hugeCellGetsABoundedColumn;
    QTest::addRow("huge-recent-list") << &hugeRecentListShowsItsNewest;
    QTest::addRow("about-over-main-window") << &aboutWindowOpensOverTheMainWindow;
    QTest::addRow("vcard-birthday-date-only") << &vCardBirthdayShowsTheDateOnly;
    QTest::addRow("vcard-cards-in-utf16") << &vCardWithCardsInUtf16ShowsWhatItCanRead;
    QTest::addRow("vcard-joined-from-two-encodings") << &vCardJoinedFromTwoEncodingsShowsEveryCard;
    QTest::addRow("open-dialog-all-supported-first") << &openDialogOffersEverySupportedFileFirst;
    QTest::addRow("corpus-files-one-after-the-other") << &corpusFilesOneAfterTheOther;
}

// Each row gets a fresh temporary folder, which is deleted with QTemporaryDir when the row ends.
// The steps run through run inside that folder.
void tst_Scenarios::scenario()
{
    QFETCH(Steps, steps);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] { steps(files.path()); });
}

// QTEST_MAIN supplies main, creating the application object and running every test slot. The moc
// include after it is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_Scenarios)
#include "tst_scenarios.moc"
