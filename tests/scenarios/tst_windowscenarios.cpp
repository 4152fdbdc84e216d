// What a user meets in the windows around the grid, through the real program: the search
// window (what Replace All changes, where the keys go, the marks it leaves, what Undo writes
// after rows were deleted), the status text of each sheet, the window title by every road into
// a file, the encoding each CSV file is read in, the About window, where the per-contact folder
// dialog starts, and the main toolbar's captions.
#include "ScenarioSupport.h"

#include "app/Language.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "menus/Toolbar1.h"
#include "menus/winAbout.h"
#include "search/winSearchAndReplace.h"
#include "tabs/LinkingStaticText.h"
#include "tabs/ToolbarExtension.h"
#include "tabs/cPopup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace Scenario;

namespace
{

// Cells that hold "b" at their start, later on, or both (headings no field has).
QString bCsv(const QString& folder)
{
    return writeFile(folder, QStringLiteral("b.csv"),
        "c1,c2,c3\r\nBernd Bauer,bernd@example.org,Tr\xc3\xa8s bien\r\n"
        "Anna Berg,anna@baeckerei.example,bis bald\r\nCarla Blum,carla@example.org,B-Ware\r\n");
}

QString peopleCsv(const QString& folder, const QString& name = QStringLiteral("people.csv"))
{
    return writeFile(
        folder, name, "first name,last name,company\r\nAnna,Berg,Acme\r\nBen,Cole,Foo\r\n");
}

QString peoplevCard(const QString& folder)
{
    return writeFile(folder, QStringLiteral("people.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\nEND:VCARD\r\n");
}

// A first sheet whose headings are all recognised, one with none recognised, and an empty one.
QString sheetsWorkbook(const QString& folder)
{
    return writeWorkbook(folder, QStringLiteral("kontakte.xlsx"),
        { { QStringLiteral("Kunden"),
              { { QStringLiteral("first name"), QStringLiteral("last name"),
                    QStringLiteral("business email") },
                  { QStringLiteral("Anna"), QStringLiteral("Berg"),
                      QStringLiteral("anna@example.org") } } },
            { QStringLiteral("Lieferanten"),
                { { QStringLiteral("x"), QStringLiteral("y") },
                    { QStringLiteral("1"), QStringLiteral("2") } } },
            { QStringLiteral("Leer"), {} } });
}

// Three contacts; Replace All of "Schäfer" changes three cells of the second.
QString schaeferCsv(const QString& folder)
{
    return writeFile(folder, QStringLiteral("kunden.csv"),
        QStringLiteral("first name,last name,company,job title\r\n"
                       "Anna,Berg,Acme,Sales\r\n"
                       "Bernd,Sch\u00e4fer,Sch\u00e4fer & S\u00f6hne,Sch\u00e4fer\r\n"
                       "Chlo\u00e9,Dubois,Dubois SA,Chef\r\n")
            .toUtf8());
}

// Bytes of no text format at all, named as a vCard file.
QString binaryvCard(const QString& folder)
{
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += char((i * 37 + 11) % 256);
    return writeFile(folder, QStringLiteral("binaer.vcf"), bytes);
}

QList<QStringList> allRows(const Program& program)
{
    QList<QStringList> rows;
    for (int r = 0; r < program.rowCount(); ++r)
        rows << program.row(r);
    return rows;
}

bool anyMark(const cEditableListbox& grid)
{
    for (int r = 0; r < grid.ListCount(); ++r)
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (grid.CellTag(r, c).isValid())
                return true;
    return false;
}

QString hitsText(qint64 hits)
{
    return Language::LoadString(Language::kNumOfHits(), { QString::number(hits) });
}

QString assignedText(int assigned, int columns)
{
    return Language::LoadString(
        Language::kNumOfColumnsAssigned(), { QString::number(assigned), QString::number(columns) });
}

// The search window the command opened, active; Failure when it did not come.
winSearchAndReplace& openSearch(Program& program)
{
    program.choose(QStringLiteral("EditSearchAndReplace"));
    winSearchAndReplace* search = searchWindow();
    require(search, QStringLiteral("no search window opened"));
    program.activate(*search);
    return *search;
}

} // namespace

class tst_WindowScenarios : public QObject
{
    Q_OBJECT

private slots:
    void replaceChangesTheCountedCells_data();
    void replaceChangesTheCountedCells();
    void undoFindsItsRowsAfterDeletion_data();
    void undoFindsItsRowsAfterDeletion();
    void searchWindowTakesTheKeys_data();
    void searchWindowTakesTheKeys();
    void closingTakesTheMarksAway_data();
    void closingTakesTheMarksAway();
    void statusCountsTheSheetOnShow();
    void titleNamesTheFileOnShow_data();
    void titleNamesTheFileOnShow();
    void eachCsvFileInItsOwnEncoding_data();
    void eachCsvFileInItsOwnEncoding();
    void encodingChoiceShowsTheFieldsOfWhatItRead();
    void failedOpenLeavesTheWindow_data();
    void failedOpenLeavesTheWindow();
    void aboutWindow();
    void perContactFolderStartsWhereTheUserChoseLast();
    void toolbarCaptionRelabelsTheButton_data();
    void toolbarCaptionRelabelsTheButton();

private:
    QTemporaryDir mFiles;
};

// --- Replace changes exactly the cells the count showed ----------------------------------

void tst_WindowScenarios::replaceChangesTheCountedCells_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("column"); // -1: all columns
    QTest::addColumn<QList<int>>("selectedRows"); // empty: all records
    const QList<int> all;
    QTest::addRow("starts-with-the-default") << "B" << false << false << -1 << all;
    QTest::addRow("contains") << "b" << true << false << -1 << all;
    QTest::addRow("starts-with-case-sensitive") << "b" << false << true << -1 << all;
    QTest::addRow("contains-case-sensitive") << "B" << true << true << -1 << all;
    QTest::addRow("starts-with-one-column") << "b" << false << false << 2 << all;
    QTest::addRow("starts-with-selected-records") << "b" << false << false << -1 << QList { 0, 2 };
}

void tst_WindowScenarios::replaceChangesTheCountedCells()
{
    QFETCH(QString, search);
    QFETCH(bool, contains);
    QFETCH(bool, caseSensitive);
    QFETCH(int, column);
    QFETCH(QList<int>, selectedRows);
    run([&] {
        Program program;
        program.openByMenu({ bCsv(mFiles.path()) });
        const QList<QStringList> before = allRows(program);
        if (!selectedRows.isEmpty()) {
            std::vector<bool> flags(size_t(program.rowCount()), false);
            for (int r : selectedRows)
                flags[size_t(r)] = true;
            program.grid().setSelectedRows(flags);
        }

        // What the user is shown, worked out here: the cells in scope that begin with (or
        // hold) the text, and each of them with its first such occurrence replaced.
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        auto hitAt = [&](const QString& cell) -> qsizetype {
            if (contains)
                return cell.indexOf(search, 0, cs);
            return cell.startsWith(search, cs) ? 0 : -1;
        };
        QList<QStringList> expected = before;
        int counted = 0;
        int left = 0;
        for (int r = 0; r < before.size(); ++r) {
            if (!selectedRows.isEmpty() && !selectedRows.contains(r))
                continue;
            for (int c = 0; c < before.at(r).size(); ++c) {
                if (column >= 0 && c != column)
                    continue;
                const qsizetype at = hitAt(before.at(r).at(c));
                if (at < 0)
                    continue;
                ++counted;
                expected[r][c].replace(at, search.size(), QStringLiteral("X"));
                left += hitAt(expected.at(r).at(c)) >= 0;
            }
        }
        QVERIFY(counted > 0);

        winSearchAndReplace& window = openSearch(program);
        if (contains)
            window.rb_contains()->click();
        if (caseSensitive)
            window.cb_caseSensitive()->click();
        if (column >= 0)
            window.PU_WhichColumn()->setCurrentIndex(column + 1);
        if (!selectedRows.isEmpty())
            window.PU_WhichRows()->setCurrentIndex(1);
        QTest::keyClicks(window.TF_Search(), search);
        QTest::keyClicks(window.TF_ReplaceWith(), QStringLiteral("X"));
        QCOMPARE(window.LBL_NumOfHits()->text(), hitsText(counted));

        QTest::mouseClick(window.PB_ReplaceAll(), Qt::LeftButton);
        QCOMPARE(allRows(program), expected);
        QCOMPARE(program.statusText(),
            Language::LoadString(
                Language::kNumOfReplacementsHaveBeenExecuted(), { QString::number(counted) }));
        // The count after the run shows what is left.
        QCOMPARE(window.LBL_NumOfHits()->text(), hitsText(left));

        // One Undo takes the whole run back.
        program.undoByKey();
        QCOMPARE(allRows(program), before);
    });
}

// --- Undo and Redo of a replace find their rows after rows were deleted ------------------------

void tst_WindowScenarios::undoFindsItsRowsAfterDeletion_data()
{
    QTest::addColumn<QString>("before"); // keys between the replace and the deletion
    QTest::addColumn<int>("deleted"); // 0 Anna, 1 Bernd, 2 Chloé
    QTest::addColumn<QString>("after"); // keys after the deletion
    QTest::addColumn<bool>("replaced"); // Bernd's row as the replace left it at the end
    QTest::addRow("delete-above-undo") << "" << 0 << "undo" << false;
    QTest::addRow("delete-above-undo-redo") << "" << 0 << "undo redo" << true;
    QTest::addRow("undo-delete-above-redo") << "undo" << 0 << "redo" << true;
    QTest::addRow("delete-below-undo") << "" << 2 << "undo" << false;
    QTest::addRow("delete-replaced-row-undo-redo") << "" << 1 << "undo redo" << true;
}

void tst_WindowScenarios::undoFindsItsRowsAfterDeletion()
{
    QFETCH(QString, before);
    QFETCH(int, deleted);
    QFETCH(QString, after);
    QFETCH(bool, replaced);
    run([&] {
        Program program;
        program.openByMenu({ schaeferCsv(mFiles.path()) });
        const QList<QStringList> original = allRows(program);
        QCOMPARE(original.size(), 3);
        QCOMPARE(original.at(1).at(1), QStringLiteral("Sch\u00e4fer"));

        winSearchAndReplace& search = openSearch(program);
        search.rb_contains()->click();
        // Typed, as QTest can only click keys of plain ASCII.
        search.TF_Search()->insert(QStringLiteral("Sch\u00e4fer"));
        QTest::keyClicks(search.TF_ReplaceWith(), QStringLiteral("Schaefer"));
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(3));
        QTest::mouseClick(search.PB_ReplaceAll(), Qt::LeftButton);
        const QList<QStringList> changed = allRows(program);
        QCOMPARE(changed.at(1).mid(1, 3),
            (QStringList { "Schaefer", QStringLiteral("Schaefer & S\u00f6hne"), "Schaefer" }));

        program.activate(program.window());
        auto press = [&program](const QString& keys) {
            for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (key == QLatin1String("undo"))
                    program.undoByKey();
                else
                    program.redoByKey();
            }
        };
        press(before);
        // The row clicked is selected, and the grid has the focus its command needs.
        cEditableListbox& grid = program.grid();
        const QPoint row = grid.visualRect(grid.model()->index(deleted, 0)).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QCOMPARE(grid.SelectedRows(), [&] {
            std::vector<bool> selected(3, false);
            selected[size_t(deleted)] = true;
            return selected;
        }());
        program.choose(QStringLiteral("EditDeleteRows"));
        QCOMPARE(program.rowCount(), 2);
        press(after);

        // Every other row as it was; Bernd's as the last Undo or Redo left it, and only when it
        // is still there.
        QList<QStringList> expected;
        for (int r = 0; r < 3; ++r)
            if (r != deleted)
                expected << (r == 1 && replaced ? changed : original).at(r);
        QCOMPARE(allRows(program), expected);

        // The export writes what the grid shows.
        const QString target = QDir(mFiles.path())
                                   .filePath(QStringLiteral("%1.xlsx").arg(
                                       QString::fromLatin1(QTest::currentDataTag())));
        program.exportWorkbook(target);
        const QList<QStringList> written = readWorkbook(target);
        QCOMPARE(written.size(), 3);
        for (int r = 0; r < 2; ++r)
            QCOMPARE(written.at(r + 1).mid(0, 4), expected.at(r).mid(0, 4));
    });
}

// --- The search window takes the keys --------------------------------------------------------

void tst_WindowScenarios::searchWindowTakesTheKeys_data()
{
    QTest::addColumn<QString>("road");
    QTest::addRow("edit-menu") << "menu";
    QTest::addRow("tool-item") << "tool";
    QTest::addRow("ctrl-f") << "key";
}

void tst_WindowScenarios::searchWindowTakesTheKeys()
{
    QFETCH(QString, road);
    run([&] {
        Program program;
        program.openByMenu({ peopleCsv(mFiles.path()) });
        const QList<QStringList> rows = allRows(program);
        if (road == QLatin1String("menu"))
            program.choose(QStringLiteral("EditSearchAndReplace"));
        else if (road == QLatin1String("tool"))
            program.clickTool(QStringLiteral("TI_SearchAndReplace"));
        else
            program.key(Qt::Key_F, Qt::ControlModifier);
        QPointer<winSearchAndReplace> search = searchWindow();
        QVERIFY(search);
        QTRY_COMPARE(QApplication::activeWindow(), search.data());
        QCOMPARE(QApplication::focusWidget(), search->TF_Search());

        // Typed as the keyboard delivers it: into the search text, not the column popup
        // (where "c" would choose the column "company") nor the main window's grid.
        program.key(Qt::Key_C);
        program.key(Qt::Key_O);
        QCOMPARE(search->TF_Search()->text(), QStringLiteral("co"));
        QCOMPARE(search->PU_WhichColumn()->currentIndex(), 0);
        QCOMPARE(search->LBL_NumOfHits()->text(), hitsText(1));
        QCOMPARE(allRows(program), rows);
    });
}

// --- Closing the search window takes its marks away --------------------------------------

void tst_WindowScenarios::closingTakesTheMarksAway_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("close-button") << "button";
    QTest::addRow("escape") << "escape";
    QTest::addRow("title-bar-close-box") << "close-box";
    QTest::addRow("after-another-sheet-was-chosen") << "other-sheet";
}

void tst_WindowScenarios::closingTakesTheMarksAway()
{
    QFETCH(QString, how);
    run([&] {
        Program program;
        program.openByMenu({ sheetsWorkbook(mFiles.path()) });
        cEditableListbox& first = program.grid();
        winSearchAndReplace& window = openSearch(program);
        QPointer<winSearchAndReplace> search(&window);
        QTest::mouseClick(window.rb_contains(), Qt::LeftButton);
        QTest::mouseClick(window.cb_markHitCells(), Qt::LeftButton);
        QTest::keyClicks(window.TF_Search(), QStringLiteral("a"));
        QVERIFY(anyMark(first));

        if (how == QLatin1String("button")) {
            QTest::mouseClick(window.PB_close(), Qt::LeftButton);
        } else if (how == QLatin1String("escape")) {
            program.key(Qt::Key_Escape);
        } else if (how == QLatin1String("close-box")) {
            window.close();
        } else {
            program.clickTab(1);
            QCOMPARE(program.pageOnShow(), 1);
            program.activate(window);
            QTest::mouseClick(window.PB_close(), Qt::LeftButton);
        }
        QTRY_VERIFY(search.isNull());
        QVERIFY(!anyMark(first));
        for (int r = 0; r < first.ListCount(); ++r)
            QVERIFY(!first.isHitRow(r));
    });
}

// --- The status text counts the assignments of the sheet on show ----------------------------

void tst_WindowScenarios::statusCountsTheSheetOnShow()
{
    run([&] {
        Program program;
        program.openByMenu({ sheetsWorkbook(mFiles.path()) });
        QCOMPARE(program.tabCaptions(),
            (QStringList {
                QStringLiteral("Kunden"), QStringLiteral("Lieferanten"), QStringLiteral("Leer") }));
        program.clickTab(1);
        QCOMPARE(program.pageOnShow(), 1);
        QCOMPARE(program.statusText(), assignedText(0, 2));
        program.clickTab(2);
        QCOMPARE(program.pageOnShow(), 2);
        QCOMPARE(program.statusText(), assignedText(0, program.grid().ColumnCount()));
        program.clickTab(0);
        QCOMPARE(program.statusText(), assignedText(3, 3));
        // An undone assignment counts on its own sheet.
        program.undoByKey();
        QCOMPARE(program.statusText(), assignedText(2, 3));
        program.clickTab(1);
        QCOMPARE(program.statusText(), assignedText(0, 2));
        program.clickTab(0);
        QCOMPARE(program.statusText(), assignedText(2, 3));
    });
}

// --- The title names the file on show, by every road -------------------------------------

void tst_WindowScenarios::titleNamesTheFileOnShow_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("kind");
    for (const char* kind : { "csv", "vcf", "xlsx" }) {
        for (const char* road : { "menu", "tool", "command-line", "handed-over" })
            QTest::addRow("%s-%s", road, kind) << road << kind;
    }
    QTest::addRow("open-recent-xlsx") << "recent"
                                      << "xlsx";
}

void tst_WindowScenarios::titleNamesTheFileOnShow()
{
    QFETCH(QString, road);
    QFETCH(QString, kind);
    run([&] {
        const QString folder = mFiles.path();
        const QString file = kind == QLatin1String("csv") ? peopleCsv(folder)
            : kind == QLatin1String("vcf")                ? peoplevCard(folder)
                                                          : sheetsWorkbook(folder);
        const QString other = peopleCsv(folder, QStringLiteral("other.csv"));

        std::unique_ptr<Program> program;
        if (road == QLatin1String("command-line")) {
            program = std::make_unique<Program>(QStringList { file });
        } else {
            program = std::make_unique<Program>();
            if (road == QLatin1String("recent")) {
                program->openByMenu({ file });
                QCOMPARE(program->recentCaptions().size(), 1);
            }
            // Another file on show first: the title must change to name this one.
            program->openByMenu({ other });
            QCOMPARE(program->window().windowTitle(), QStringLiteral("other.csv"));
            if (road == QLatin1String("menu"))
                program->openByMenu({ file });
            else if (road == QLatin1String("tool"))
                program->openByTool({ file });
            else if (road == QLatin1String("handed-over"))
                program->handOver(file);
            else
                program->openRecent(0);
        }
        QCOMPARE(program->ui().messages(), QStringList());
        QVERIFY(program->rowCount() > 0);
        QCOMPARE(program->window().windowTitle(), QFileInfo(file).fileName());
    });
}

// --- Each CSV file is read in its own encoding -----------------------------------------------

void tst_WindowScenarios::eachCsvFileInItsOwnEncoding_data()
{
    const QString name = QStringLiteral("J\u00fcrgen Wei\u00df");
    const QByteArray utf8 = "Name,Ort\r\n" + name.toUtf8() + ",K\xc3\xb6ln\r\n";
    auto utf16 = [](const QString& text, bool mark) {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return QByteArray(mark ? "\xff\xfe" : "") + QByteArray(encoder(text));
    };
    const QString text = QStringLiteral("Name,Ort\r\n") + name + QStringLiteral(",K\u00f6ln\r\n");

    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QString>("choice"); // chosen in the popup for the first file; "" none
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("encoding"); // what the popup shows for the second file
    QTest::addRow("ascii-then-utf8")
        << QByteArray("Name,Ort\r\nAnna Berg,Bonn\r\n") << "" << utf8 << "UTF-8";
    QTest::addRow("utf16-then-utf8") << utf16(text, false) << "" << utf8 << "UTF-8";
    QTest::addRow("utf8-then-utf16-with-mark") << utf8 << "" << utf16(text, true) << "UTF-16";
    QTest::addRow("choice-then-utf8") << utf8 << "windows-1252" << utf8 << "UTF-8";
    QTest::addRow("latin1-then-utf8")
        << QByteArray("Name,Ort\r\nJ\xfcrgen Wei\xdf,K\xf6ln\r\n") << "" << utf8 << "UTF-8";
}

// The field list's counts follow the file as the popup's choice read it: a reading with fewer
// columns leaves no count pointing past them.
void tst_WindowScenarios::encodingChoiceShowsTheFieldsOfWhatItRead()
{
    run([&] {
        Program program;
        program.openByMenu({ writeFile(mFiles.path(), QStringLiteral("counted.csv"),
            "id,first name,last name\r\n7,Anna,Berg\r\n") });
        QCOMPARE(program.fieldCount(QStringLiteral("first name")), QStringLiteral("2"));
        QCOMPARE(program.fieldCount(QStringLiteral("last name")), QStringLiteral("3"));
        // Read as UTF-16 the file is one column: the columns headed by the fields are gone.
        program.chooseEncoding(QStringLiteral("UTF-16LE"));
        QCOMPARE(program.grid().ColumnCount(), 1);
        QCOMPARE(program.fieldCount(QStringLiteral("first name")), QStringLiteral("0"));
        QCOMPARE(program.fieldCount(QStringLiteral("last name")), QStringLiteral("0"));
        program.chooseEncoding(QStringLiteral("UTF-8"));
        QCOMPARE(program.fieldCount(QStringLiteral("first name")), QStringLiteral("2"));
        QCOMPARE(program.fieldCount(QStringLiteral("last name")), QStringLiteral("3"));
    });
}

void tst_WindowScenarios::eachCsvFileInItsOwnEncoding()
{
    QFETCH(QByteArray, first);
    QFETCH(QString, choice);
    QFETCH(QByteArray, second);
    QFETCH(QString, encoding);
    run([&] {
        const QString folder = mFiles.path();
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        Program program;
        program.openByMenu({ writeFile(folder, tag + QStringLiteral("-1.csv"), first) });
        const QString firstEncoding = program.encodingPopup().currentText();
        if (!choice.isEmpty()) {
            program.chooseEncoding(choice);
            QVERIFY(program.row(1).first() != QStringLiteral("J\u00fcrgen Wei\u00df"));
        }
        const QString secondFile = writeFile(folder, tag + QStringLiteral("-2.csv"), second);
        program.openByMenu({ secondFile });

        QVERIFY2(program.ui().messages().isEmpty(), qPrintable(program.ui().messages().join('|')));
        QCOMPARE(program.window().windowTitle(), QFileInfo(secondFile).fileName());
        // "Name" and "Ort" name no field: the heading row stays a row.
        QCOMPARE(program.rowCount(), 2);
        QCOMPARE(program.row(0).mid(0, 2), (QStringList { "Name", "Ort" }));
        QCOMPARE(program.row(1).mid(0, 2),
            (QStringList { QStringLiteral("J\u00fcrgen Wei\u00df"), QStringLiteral("K\u00f6ln") }));
        QCOMPARE(program.encodingPopup().currentText(), encoding);

        // A choice in the popup re-reads the file on show, and that file only.
        program.chooseEncoding(QStringLiteral("ISO-8859-1"));
        QVERIFY(program.row(1).first() != QStringLiteral("J\u00fcrgen Wei\u00df"));
        program.chooseEncoding(encoding);
        QCOMPARE(program.row(1).first(), QStringLiteral("J\u00fcrgen Wei\u00df"));
        // Opened again, the first file gets its own guess back.
        program.openByMenu({ QDir(folder).filePath(tag + QStringLiteral("-1.csv")) });
        QCOMPARE(program.encodingPopup().currentText(), firstEncoding);
    });
}

// --- A failed open leaves the window as it was ---------------------------------------------

void tst_WindowScenarios::failedOpenLeavesTheWindow_data()
{
    QTest::addColumn<QString>("onShow"); // "", "csv" or "xlsx"
    QTest::addColumn<QString>("road");
    // A binary vCard file, a CSV file that went, an empty one or one of blank lines only.
    QTest::addColumn<QString>("broken");
    for (const char* onShow : { "", "csv", "xlsx" }) {
        const char* shown = *onShow ? onShow : "nothing";
        for (const char* road : { "menu", "handed-over" }) {
            QTest::addRow("binary-vcf-over-%s-%s", shown, road) << onShow << road << "binaer.vcf";
            QTest::addRow("empty-csv-over-%s-%s", shown, road) << onShow << road << "leer.csv";
        }
        QTest::addRow("missing-csv-over-%s-menu", shown) << onShow << "menu"
                                                         << "gone.csv";
        QTest::addRow("blank-csv-over-%s-menu", shown) << onShow << "menu"
                                                       << "blank.csv";
    }
    QTest::addRow("binary-vcf-command-line") << ""
                                             << "command-line"
                                             << "binaer.vcf";
}

void tst_WindowScenarios::failedOpenLeavesTheWindow()
{
    QFETCH(QString, onShow);
    QFETCH(QString, road);
    QFETCH(QString, broken);
    run([&] {
        const QString folder = mFiles.path();
        QString file = QDir(folder).filePath(broken);
        if (broken == QLatin1String("binaer.vcf"))
            file = binaryvCard(folder);
        else if (broken == QLatin1String("leer.csv"))
            file = writeFile(folder, broken, QByteArray());
        else if (broken == QLatin1String("blank.csv"))
            file = writeFile(folder, broken, " \r\n\t\r\n\r\n");
        std::unique_ptr<Program> program = std::make_unique<Program>(
            road == QLatin1String("command-line") ? QStringList { file } : QStringList());
        if (onShow == QLatin1String("csv"))
            program->openByMenu({ peopleCsv(folder) });
        else if (onShow == QLatin1String("xlsx"))
            program->openByMenu({ sheetsWorkbook(folder) });
        const QString title = program->window().windowTitle();
        const QString status = program->statusText();
        const QList<QStringList> rows = allRows(*program);
        const QStringList headings = program->headings();
        const QStringList tabs = program->tabCaptions();
        const bool undo = program->isEnabled(QStringLiteral("EditUndo"));
        const bool popup = program->encodingPopupVisible();
        const QString encoding = program->encodingPopup().currentText();
        const int messages
            = road == QLatin1String("command-line") ? 0 : program->ui().messages().size();

        if (road == QLatin1String("menu"))
            program->openByMenu({ file });
        else if (road == QLatin1String("handed-over"))
            program->handOver(file);

        // The user is told why, with the file's name.
        const QStringList told = program->ui().messages().mid(messages);
        QVERIFY(!told.isEmpty());
        for (const QString& message : told)
            QVERIFY2(message.contains(broken), qPrintable(message));
        QCOMPARE(program->window().windowTitle(),
            road == QLatin1String("command-line") ? Language::kAppName() : title);
        QCOMPARE(allRows(*program), rows);
        QCOMPARE(program->headings(), headings);
        QCOMPARE(program->tabCaptions(), tabs);
        QCOMPARE(program->statusText(), status);
        QCOMPARE(program->isEnabled(QStringLiteral("EditUndo")), undo);
        QCOMPARE(program->encodingPopupVisible(), popup);
        QCOMPARE(program->encodingPopup().currentText(), encoding);
    });
}

// --- About -------------------------------------------------------------------------------------

void tst_WindowScenarios::aboutWindow()
{
    run([&] {
        Program program;
        program.choose(QStringLiteral("AboutItem"));
        QPointer<winAbout> about = Scenario::aboutWindow();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));

        // The main window's own, and with nothing but a close box: its size is fixed. Of the
        // dialog kind, as the desktop keeps only those with their owner (transient for it)
        // and gives them no minimise or maximise button.
        QVERIFY(about->windowHandle());
        QCOMPARE(about->windowType(), Qt::Dialog);
        QVERIFY(!about->isModal());
        QCOMPARE(about->windowHandle()->transientParent(), program.window().windowHandle());
        const Qt::WindowFlags flags = about->windowHandle()->flags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(about->minimumSize(), about->maximumSize());

        // "Version:" is followed by the version, not by the word again.
        QCOMPARE(about->StaticText2()->text(), QStringLiteral("Version:"));
        QVERIFY2(!about->txtAppVersion()->text().contains(
                     QStringLiteral("version"), Qt::CaseInsensitive),
            qPrintable(about->txtAppVersion()->text()));
        QVERIFY(about->txtAppVersion()->text().contains(QStringLiteral("4.1.1")));

        // The lines declared alike are set alike, and each fits its place: the date line's
        // wrapped text ends above the bug-report request.
        const QLabel* lines[] = { about->txtAppVersion1(), about->txtAppInfo(),
            about->txtAppVersion(), about->StaticText1(), about->StaticText2() };
        for (const QLabel* line : lines) {
            QCOMPARE(QFontInfo(line->font()).pixelSize(),
                QFontInfo(about->StaticText2()->font()).pixelSize());
            const QRect needed = line->fontMetrics().boundingRect(QRect(0, 0, line->width(), 1000),
                int(line->alignment()) | Qt::TextWordWrap, line->text());
            QVERIFY2(needed.height() <= line->height(), qPrintable(line->objectName()));
        }
        // The copyright is drawn clear of the link above it, whose box overlaps its label.
        const QLabel* info = about->txtAppInfo();
        const QRect infoText = info->fontMetrics().boundingRect(
            info->geometry(), int(info->alignment()) | Qt::TextWordWrap, info->text());
        QVERIFY(infoText.top() > about->txtUrl()->geometry().bottom());
        const QLabel* date = about->txtAppVersion1();
        const QRect dateText = date->fontMetrics().boundingRect(
            QRect(0, 0, date->width(), 1000), Qt::AlignRight | Qt::TextWordWrap, date->text());
        QVERIFY(date->y() + dateText.height() <= about->StaticText3()->y());

        // Escape closes it.
        program.activate(*about);
        program.key(Qt::Key_Escape);
        QTRY_VERIFY(about.isNull());
        QVERIFY(program.windowIsOpen());
    });
}

// --- The per-contact folder dialog starts where the user chose last -------------------------

void tst_WindowScenarios::perContactFolderStartsWhereTheUserChoseLast()
{
    run([&] {
        const QDir folder(mFiles.path());
        for (const char* name : { "a", "b", "c" })
            QVERIFY(folder.mkpath(QLatin1String(name)));
        Program program;
        auto startOfLastFolderDialog = [&program] {
            for (auto it = program.ui().calls.crbegin(); it != program.ui().calls.crend(); ++it)
                if (it->kind == QLatin1String("folder"))
                    return it->detail.section(QLatin1Char('|'), 2);
            return QString();
        };

        // Where the file was opened from.
        program.openByMenu({ peopleCsv(folder.path()) });
        program.exportvCards(QStringLiteral("3.0"), false, folder.filePath(QStringLiteral("a")));
        QCOMPARE(startOfLastFolderDialog(), folder.path());
        QCOMPARE(QDir(folder.filePath(QStringLiteral("a")))
                     .entryList({ QStringLiteral("*.vcf") }, QDir::Files)
                     .size(),
            2);

        // Where the single file was saved.
        program.exportvCards(
            QStringLiteral("3.0"), true, folder.filePath(QStringLiteral("b/all.vcf")));
        program.exportvCards(QStringLiteral("3.0"), false, folder.filePath(QStringLiteral("c")));
        QCOMPARE(startOfLastFolderDialog(), folder.filePath(QStringLiteral("b")));

        // Where the last folder was chosen.
        program.exportvCards(QStringLiteral("3.0"), false, folder.filePath(QStringLiteral("a")));
        QCOMPARE(startOfLastFolderDialog(), folder.filePath(QStringLiteral("c")));
    });
}

// --- The main toolbar's buttons take a new caption ----------------------------------------

void tst_WindowScenarios::toolbarCaptionRelabelsTheButton_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : { "TI_open", "TI_ImportConfig", "TI_addField", "TI_SearchAndReplace",
             "TI_ExportTovCard", "TI_ExportToOutlook", "TI_ExportToExcel" })
        QTest::addRow("%s", name) << name;
}

void tst_WindowScenarios::toolbarCaptionRelabelsTheButton()
{
    QFETCH(QString, name);
    run([&] {
        Program program;
        Toolbar1& bar = *program.window().TB1();
        const QString caption = QStringLiteral("Relabelled");
        ToolbarExtension::SetCaption(&bar, name.toLower(), caption);
        QAction* item = ToolbarExtension::getButtonForName(&bar, name);
        QVERIFY(item);
        auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(item));
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(item->text(), caption);
        // The other buttons keep theirs.
        for (QAction* other : bar.actions())
            if (other != item && !other->isSeparator())
                QVERIFY(other->iconText() != caption);
    });
}

QTEST_MAIN(tst_WindowScenarios)
#include "tst_windowscenarios.moc"
