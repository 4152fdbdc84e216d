// What the user points at is what changes, through the real program:
// - keys pressed in a cell editor, a text field of the search window or the custom-field name
//   editor go to that field, never to the grid's commands;
// - the row and heading menus act on the rows and the column the grid shows them for;
// - Undo and Redo of a replacement leave a cell the user changed since as the user left it;
// - a re-read in another encoding counts the columns of the new reading, a single Replace moves
//   on to the next hit, a file without a card says so once, and Undo and Redo show the sheet
//   they change;
// - the search window takes no replacement of its own again, leaves no undo entry for a run
//   that changed nothing, and counts the grid, sheet and selection on show;
// - Remove Column recounts the assigned columns, and Tab in a cell editor stays in its row.
#include "ScenarioSupport.h"

#include "app/Language.h"
#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"
#include "mainwindow/winMain.h"
#include "platform/ui/ListBox.h"
#include "search/winSearchAndReplace.h"
#include "tabs/cPopup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Scenario;

namespace
{

QString teamCsv(const QString& folder)
{
    return writeFile(folder, QStringLiteral("team.csv"),
        QStringLiteral("first name,last name,job title\r\n"
                       "Anna,Berg,Sales Manager\r\n"
                       "Bernd,Cole,Head Baker\r\n"
                       "Chlo\u00e9,Dorn,Chief Buyer\r\n")
            .toUtf8());
}

QStringList firstNames(const Program& program)
{
    QStringList names;
    for (int r = 0; r < program.rowCount(); ++r)
        names << program.row(r).at(0);
    return names;
}

QStringList selectedNames(const Program& program)
{
    QStringList names;
    const cEditableListbox& grid = program.grid();
    for (int r = 0; r < grid.ListCount(); ++r)
        if (grid.Selected(r))
            names << grid.Cell(r, 0);
    return names;
}

int rowNamed(const Program& program, const QString& name)
{
    const int row = int(firstNames(program).indexOf(name));
    require(row >= 0, QStringLiteral("no row of %1").arg(name));
    return row;
}

// A click as a user makes it on a row's cell (modifiers: Ctrl adds the row to the selection).
void clickCell(Program& program, int row, int column,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    cEditableListbox& grid = program.grid();
    const QPoint at = cellCentre(grid, row, column);
    QTest::mousePress(grid.viewport(), button, modifiers, at);
    QTest::mouseRelease(grid.viewport(), button, modifiers, at);
}

// Keys written as "End Ctrl+Backspace", pressed one after the other as the keyboard delivers
// them (shortcuts first).
void pressKeys(Program& program, const QString& keys)
{
    for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
        require(sequence.count() == 1, QStringLiteral("no key %1").arg(key));
        program.key(sequence[0].key(), sequence[0].keyboardModifiers());
    }
}

winSearchAndReplace& openSearch(Program& program)
{
    program.choose(QStringLiteral("EditSearchAndReplace"));
    winSearchAndReplace* search = searchWindow();
    require(search, QStringLiteral("no search window opened"));
    program.activate(*search);
    return *search;
}

// The grid a search window's tests work on: two titles "Dr" and one "dr", two companies named
// with "GmbH" and one with "gmbh".
QString titlesCsv(const QString& folder)
{
    return writeFile(folder, QStringLiteral("titles.csv"),
        QStringLiteral("title,first name,last name,company\r\n"
                       "Dr,Anna,Berg,Acme GmbH\r\n"
                       "Prof,Bernd,Cole,Cole gmbh\r\n"
                       "Dr,Chlo\u00e9,Dorn,Dorn GmbH\r\n"
                       "dr,Dana,Eck,Eck KG\r\n")
            .toUtf8());
}

QStringList columnTexts(const Program& program, int column)
{
    QStringList texts;
    for (int r = 0; r < program.rowCount(); ++r)
        texts << program.row(r).at(column);
    return texts;
}

int replaceEntries(const winMain& window)
{
    int entries = 0;
    for (const auto& entry : window.UndoableActions)
        if (dynamic_cast<const cReplaceAction*>(entry.get()))
            ++entries;
    return entries;
}

QString hitsText(int hits)
{
    return Language::LoadString(Language::kNumOfHits(), { QString::number(hits) });
}

QString replacedText(int cells)
{
    return Language::LoadString(
        Language::kNumOfReplacementsHaveBeenExecuted(), { QString::number(cells) });
}

QStringList popupRows(const QComboBox& popup)
{
    QStringList rows;
    for (int i = 0; i < popup.count(); ++i)
        rows << popup.itemText(i);
    return rows;
}

QStringList recordsRows(int all, int selected)
{
    return { Language::kAllRecords() + QStringLiteral(" (%1)").arg(all),
        Language::kSelectedRecords() + QStringLiteral(" (%1)").arg(selected) };
}

bool anyUndone(const winMain& window)
{
    for (const auto& entry : window.UndoableActions)
        if (entry->isUndone())
            return true;
    return false;
}

QString assignedText(int assigned, int columns)
{
    return Language::LoadString(
        Language::kNumOfColumnsAssigned(), { QString::number(assigned), QString::number(columns) });
}

} // namespace

class tst_PointedScenarios : public QObject
{
    Q_OBJECT

private slots:
    void keysGoToTheFocusedField_data();
    void keysGoToTheFocusedField();
    void gridKeyDeletesTheGridsRows();
    void rowMenuActsOnThePointedRows_data();
    void rowMenuActsOnThePointedRows();
    void headingMenuShowsItsColumn_data();
    void headingMenuShowsItsColumn();
    void undoKeepsWhatTheUserTypedSince_data();
    void undoKeepsWhatTheUserTypedSince();
    void encodingReReadCountsTheNewColumns();
    void replaceMovesOnWhenOnlyTheCaseChanges();
    void vCardFileWithoutACardSaysSoOnce();
    void undoShowsTheSheetItChanges_data();
    void undoShowsTheSheetItChanges();
    void singleReplaceTakesEachHitOnce_data();
    void singleReplaceTakesEachHitOnce();
    void replaceThatChangesNothingLeavesNoUndo_data();
    void replaceThatChangesNothingLeavesNoUndo();
    void searchCountsTheSelectionOnShow();
    void searchCountsAnotherFileOnShow();
    void searchCountsTheSheetOnShow();
    void tabStaysInTheEditedRow_data();
    void tabStaysInTheEditedRow();
    void tabEndsTheFieldNameEdit();

private:
    QTemporaryDir mFiles;
};

// --- Keys go to the focused field ----------------------------------------------------------------

void tst_PointedScenarios::keysGoToTheFocusedField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    const QStringList fields { "cell-editor", "search-field", "replacement-field",
        "custom-field-name" };
    for (const QString& field : fields) {
        const QByteArray f = field.toLatin1();
        QTest::addRow("%s-ctrl-backspace", f.data()) << field << "End Ctrl+Backspace"
                                                     << "Sales ";
        QTest::addRow("%s-select-all-cut-paste", f.data()) << field << "Ctrl+A Ctrl+X Ctrl+V Ctrl+V"
                                                           << "Sales ManagerSales Manager";
        QTest::addRow("%s-copy-paste", f.data()) << field << "Ctrl+A Ctrl+C End Ctrl+V"
                                                 << "Sales ManagerSales Manager";
        QTest::addRow("%s-delete", f.data()) << field << "Home Delete"
                                             << "ales Manager";
    }
    // The search window's fields hand Ctrl+Z to the main window's Undo (its replace message
    // says so); the editors of the main window keep it for their typing.
    QTest::addRow("cell-editor-undo") << "cell-editor"
                                      << "End Ctrl+Backspace Ctrl+Z"
                                      << "Sales Manager";
    QTest::addRow("custom-field-name-undo") << "custom-field-name"
                                            << "End Ctrl+Backspace Ctrl+Z"
                                            << "Sales Manager";
}

// A key that the focused field uses for its text goes to it: no row is deleted behind it, no
// entry of the undo list changes, and the field's text shows the key's work.
void tst_PointedScenarios::keysGoToTheFocusedField()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    run([&] {
        Program program;
        program.openByMenu({ teamCsv(mFiles.path()) });
        const QStringList names { "Anna", "Bernd", QStringLiteral("Chlo\u00e9") };
        QCOMPARE(firstNames(program), names);
        // The row behind the field is selected, and the grid had the focus a moment before.
        clickCell(program, 1, 0);
        QCOMPARE(QApplication::focusWidget(), &program.grid());
        QCOMPARE(selectedNames(program), QStringList { "Bernd" });

        QLineEdit* entry = nullptr;
        if (field == QLatin1String("cell-editor")) {
            entry = &openCellEditor(program, 0, 2);
            QCOMPARE(entry->text(), QStringLiteral("Sales Manager"));
        } else if (field == QLatin1String("custom-field-name")) {
            program.clickTool(QStringLiteral("TI_addField"));
            entry = program.fieldList().ActiveCell();
            QVERIFY(entry);
            QCOMPARE(QApplication::focusWidget(), entry);
            entry->selectAll();
            QTest::keyClicks(entry, QStringLiteral("Sales Manager"));
        } else {
            winSearchAndReplace& search = openSearch(program);
            entry = field == QLatin1String("search-field") ? search.TF_Search()
                                                           : search.TF_ReplaceWith();
            QTest::mouseClick(entry, Qt::LeftButton);
            QTest::keyClicks(entry, QStringLiteral("Sales Manager"));
            QCOMPARE(QApplication::focusWidget(), entry);
        }
        QPointer<QLineEdit> alive(entry);

        pressKeys(program, keys);

        QVERIFY(alive);
        QCOMPARE(alive->text(), text);
        QCOMPARE(firstNames(program), names);
        QVERIFY(!anyUndone(program.window()));
        QCOMPARE(program.window().UndoableActions.size(), size_t(3));
    });
}

// With the grid focused, Ctrl+Backspace is Edit > Delete row/s as before.
void tst_PointedScenarios::gridKeyDeletesTheGridsRows()
{
    run([&] {
        Program program;
        program.openByMenu({ teamCsv(mFiles.path()) });
        clickCell(program, 1, 0);
        QVERIFY(program.isEnabled(QStringLiteral("EditDeleteRows")));
        program.key(Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(firstNames(program), (QStringList { "Anna", QStringLiteral("Chlo\u00e9") }));

        // The editor of a cell has the focus: the item is off and nothing goes.
        openCellEditor(program, 0, 2);
        QVERIFY(!program.isEnabled(QStringLiteral("EditDeleteRows")));
    });
}

// --- The row menu acts on the rows it is shown for -------------------------------------------

void tst_PointedScenarios::rowMenuActsOnThePointedRows_data()
{
    QTest::addColumn<QStringList>("selectedFirst");
    QTest::addColumn<QString>("pointedAt");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("selectedWhileOpen");
    QTest::addColumn<QStringList>("rowsAfter");

    const QString chloe = QStringLiteral("Chlo\u00e9");
    QTest::addRow("outside-the-selection")
        << QStringList { "Anna" } << chloe << "Delete row/s" << QStringList { chloe }
        << QStringList { "Anna", "Bernd" };
    QTest::addRow("nothing-selected") << QStringList {} << chloe << "Delete row/s"
                                      << QStringList { chloe } << QStringList { "Anna", "Bernd" };
    QTest::addRow("inside-the-selection")
        << QStringList { "Anna", chloe } << chloe << "Delete row/s" << QStringList { "Anna", chloe }
        << QStringList { "Bernd" };
    QTest::addRow("dismissed-outside")
        << QStringList { "Anna" } << "Bernd"
        << "" << QStringList { "Bernd" } << QStringList { "Anna", "Bernd", chloe };
}

void tst_PointedScenarios::rowMenuActsOnThePointedRows()
{
    QFETCH(QStringList, selectedFirst);
    QFETCH(QString, pointedAt);
    QFETCH(QString, choice);
    QFETCH(QStringList, selectedWhileOpen);
    QFETCH(QStringList, rowsAfter);
    run([&] {
        Program program;
        program.openByMenu({ teamCsv(mFiles.path()) });
        for (int k = 0; k < selectedFirst.size(); ++k)
            clickCell(program, rowNamed(program, selectedFirst.at(k)), 0,
                k == 0 ? Qt::NoModifier : Qt::ControlModifier);
        QCOMPARE(selectedNames(program), selectedFirst);

        QStringList shown;
        program.ui().whenMenuOpen = [&](QMenu*) { shown = selectedNames(program); };
        if (!choice.isEmpty())
            program.ui().menuAnswers.push_back(choice);
        clickCell(program, rowNamed(program, pointedAt), 1, Qt::NoModifier, Qt::RightButton);
        program.ui().whenMenuOpen = nullptr;

        QCOMPARE(program.ui().count(QStringLiteral("menu")), 1);
        QCOMPARE(shown, selectedWhileOpen);
        QCOMPARE(firstNames(program), rowsAfter);
        // The press ended with the menu: no cell editor opened under the pointer.
        QVERIFY(!program.grid().ActiveCell());
    });
}

// --- The heading menu shows the column it acts on --------------------------------------------

void tst_PointedScenarios::headingMenuShowsItsColumn_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("headingsAfter");
    // The status's count of assigned columns ("" for the status as it was) and the job title's
    // column number in the field list, both of the grid as it is afterwards.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("jobTitleColumn");
    QTest::addRow("remove-column") << "Remove Column" << QStringList { "first name", "job title" }
                                   << assignedText(2, 2) << "2";
    QTest::addRow("delete-assignment")
        << "delete column assignment" << QStringList { "first name", "B", "job title" }
        << assignedText(2, 3) << "3";
    QTest::addRow("dismissed") << "" << QStringList { "first name", "last name", "job title" } << ""
                               << "3";
}

void tst_PointedScenarios::headingMenuShowsItsColumn()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, headingsAfter);
    QFETCH(QString, status);
    QFETCH(QString, jobTitleColumn);
    run([&] {
        Program program;
        program.openByMenu({ teamCsv(mFiles.path()) });
        cEditableListbox& grid = program.grid();
        QCOMPARE(program.headings(), (QStringList { "first name", "last name", "job title" }));
        QCOMPARE(program.fieldCount(QStringLiteral("job title")), QStringLiteral("3"));
        const QString statusBefore = program.statusText();
        clickCell(program, 0, 0);

        // Which headings are drawn in the selection's colours while the menu is open.
        QList<int> marked;
        QStringList rowsWhileOpen;
        program.ui().whenMenuOpen = [&](QMenu*) {
            for (int c = 0; c < grid.ColumnCount(); ++c)
                if (grid.model()->headerData(c, Qt::Horizontal, Qt::BackgroundRole).isValid())
                    marked << c;
            rowsWhileOpen = selectedNames(program);
        };
        if (!choice.isEmpty())
            program.ui().menuAnswers.push_back(choice);
        QHeaderView* header = grid.horizontalHeader();
        const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
        QTest::mouseClick(
            header->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(x, header->height() / 2));
        program.ui().whenMenuOpen = nullptr;

        QCOMPARE(program.ui().count(QStringLiteral("menu")), 1);
        QCOMPARE(marked, QList<int> { 1 });
        // The rows' selection is not the heading menu's business.
        QCOMPARE(rowsWhileOpen, QStringList { "Anna" });
        QCOMPARE(program.headings(), headingsAfter);
        for (int c = 0; c < grid.ColumnCount(); ++c)
            QVERIFY(!grid.model()->headerData(c, Qt::Horizontal, Qt::BackgroundRole).isValid());
        QCOMPARE(program.statusText(), status.isEmpty() ? statusBefore : status);
        QCOMPARE(program.fieldCount(QStringLiteral("job title")), jobTitleColumn);
    });
}

// --- Undo and Redo of a replacement keep the user's later typing -----------------------------

void tst_PointedScenarios::undoKeepsWhatTheUserTypedSince_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("status");

    const QString kept = Language::kCellKeptAsChanged();
    // Replace All made "Backin" and "Back" of the two job titles; the first is typed over.
    QTest::addRow("edit-undo") << "edit undo"
                               << "Meisterin" << QStringLiteral("B\u00e4cker") << kept;
    QTest::addRow("edit-undo-redo") << "edit undo redo"
                                    << "Meisterin"
                                    << "Back" << kept;
    QTest::addRow("undo-edit-redo") << "undo edit redo"
                                    << "Meisterin"
                                    << "Back" << kept;
    QTest::addRow("undo-redo-untouched") << "undo redo"
                                         << "Backin"
                                         << "Back" << assignedText(2, 2);
}

void tst_PointedScenarios::undoKeepsWhatTheUserTypedSince()
{
    QFETCH(QString, steps);
    QFETCH(QString, edited);
    QFETCH(QString, other);
    QFETCH(QString, status);
    run([&] {
        Program program;
        program.openByMenu({ writeWorkbook(mFiles.path(), QStringLiteral("backstube.xlsx"),
            { { QStringLiteral("Team"),
                { { QStringLiteral("first name"), QStringLiteral("job title") },
                    { QStringLiteral("Anna"), QStringLiteral("B\u00e4ckerin") },
                    { QStringLiteral("Bernd"), QStringLiteral("B\u00e4cker") } } } }) });
        QCOMPARE(program.headings(), (QStringList { "first name", "job title" }));

        winSearchAndReplace& search = openSearch(program);
        search.rb_contains()->click();
        search.TF_Search()->insert(QStringLiteral("B\u00e4cker"));
        QTest::keyClicks(search.TF_ReplaceWith(), QStringLiteral("Back"));
        QTest::mouseClick(search.PB_ReplaceAll(), Qt::LeftButton);
        QCOMPARE(program.row(0).at(1), QStringLiteral("Backin"));
        QCOMPARE(program.row(1).at(1), QStringLiteral("Back"));
        search.close();
        program.activate(program.window());

        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("edit")) {
                QLineEdit& editor = openCellEditor(program, 0, 1);
                QTest::keyClicks(&editor, QStringLiteral("Meisterin"));
                QTest::keyClick(&editor, Qt::Key_Return);
                // The editor hands its text over once the key press has been handled.
                QTRY_COMPARE(program.row(0).at(1), QStringLiteral("Meisterin"));
                QTRY_VERIFY(!program.grid().IsInEditMode);
            } else if (step == QLatin1String("undo")) {
                program.undoByKey();
            } else {
                program.redoByKey();
            }
        }
        QCOMPARE(program.row(0).at(1), edited);
        QCOMPARE(program.row(1).at(1), other);
        QCOMPARE(program.statusText(), status);
    });
}

// --- Smaller things on the same roads
// -------------------------------------------------------------

// Read as UTF-16 the six fields of the file make one column of odd characters: the status counts
// that column, not the six of the reading before.
void tst_PointedScenarios::encodingReReadCountsTheNewColumns()
{
    run([&] {
        Program program;
        program.openByMenu({ writeFile(mFiles.path(), QStringLiteral("six.csv"),
            QByteArrayLiteral("first name,last name,job title,company,city,country\r\n"
                              "Anna,Berg,Sales,Acme,Bonn,DE\r\n")) });
        QCOMPARE(program.grid().ColumnCount(), 6);
        program.chooseEncoding(QStringLiteral("UTF-8"));
        QCOMPARE(program.statusText(), assignedText(4, 6));

        // The one column keeps the heading of the first; the other five are gone.
        program.chooseEncoding(QStringLiteral("UTF-16LE"));
        QCOMPARE(program.headings(), QStringList { "first name" });
        QCOMPARE(program.statusText(), assignedText(1, 1));

        program.chooseEncoding(QStringLiteral("UTF-8"));
        QCOMPARE(program.grid().ColumnCount(), 6);
        QCOMPARE(program.statusText(), assignedText(4, 6));
    });
}

// "Baker" replaced by "BAKER" with "Case sensitive" off still matches the search: each click of
// Replace changes the next cell, not the one it changed before.
void tst_PointedScenarios::replaceMovesOnWhenOnlyTheCaseChanges()
{
    run([&] {
        Program program;
        program.openByMenu({ writeFile(mFiles.path(), QStringLiteral("bakers.csv"),
            QByteArrayLiteral("first name,job title\r\n"
                              "Anna,Head Baker\r\n"
                              "Bernd,Sales\r\n"
                              "Chloe,Baker\r\n"
                              "Dana,baker's help\r\n")) });
        winSearchAndReplace& search = openSearch(program);
        search.rb_contains()->click();
        QVERIFY(!search.cb_caseSensitive()->isChecked());
        search.TF_Search()->insert(QStringLiteral("Baker"));
        QTest::keyClicks(search.TF_ReplaceWith(), QStringLiteral("BAKER"));

        const QStringList expected[] { { "Head BAKER", "Sales", "Baker", "baker's help" },
            { "Head BAKER", "Sales", "BAKER", "baker's help" },
            { "Head BAKER", "Sales", "BAKER", "BAKER's help" } };
        for (const QStringList& titles : expected) {
            QTest::mouseClick(search.PB_ReplaceNext(), Qt::LeftButton);
            QStringList shown;
            for (int r = 0; r < program.rowCount(); ++r)
                shown << program.row(r).at(1);
            QCOMPARE(shown, titles);
        }
        // Every hit holds the replacement now: none is left to replace.
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(0));
        QVERIFY(!search.PB_ReplaceNext()->isEnabled());
        QTest::mouseClick(search.PB_ReplaceNext(), Qt::LeftButton);
        QCOMPARE(program.row(3).at(1), QStringLiteral("BAKER's help"));
        QCOMPARE(replaceEntries(program.window()), 3);
    });
}

void tst_PointedScenarios::vCardFileWithoutACardSaysSoOnce()
{
    run([&] {
        Program program;
        const QString path = writeFile(
            mFiles.path(), QStringLiteral("empty.vcf"), QByteArrayLiteral("NOTE:no card here\r\n"));
        program.openByMenu({ path });
        QCOMPARE(program.ui().messages(),
            QStringList { Language::LoadString(
                Language::kFileHoldsNoData(), { QDir::toNativeSeparators(path) }) });
        QCOMPARE(program.rowCount(), 0);
    });
}

void tst_PointedScenarios::undoShowsTheSheetItChanges_data()
{
    QTest::addColumn<bool>("replaces");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("undone");
    // The headings were recognised at the open: Undo takes back the job title's.
    QTest::addRow("assignment") << false << "job title"
                                << "B";
    QTest::addRow("replacement") << true << "Cook"
                                 << "Baker";
}

// The change is made on the first sheet; Undo and Redo pressed while the second is on show bring
// the first back on show, where the change can be seen.
void tst_PointedScenarios::undoShowsTheSheetItChanges()
{
    QFETCH(bool, replaces);
    QFETCH(QString, done);
    QFETCH(QString, undone);
    run([&] {
        Program program;
        program.openByMenu({ writeWorkbook(mFiles.path(), QStringLiteral("two.xlsx"),
            { { QStringLiteral("People"),
                  { { QStringLiteral("first name"), QStringLiteral("job title") },
                      { QStringLiteral("Anna"), QStringLiteral("Baker") } } },
                { QStringLiteral("Notes"),
                    { { QStringLiteral("x1"), QStringLiteral("y1") },
                        { QStringLiteral("x2"), QStringLiteral("y2") } } } }) });
        QCOMPARE(program.tabCaptions(), (QStringList { "People", "Notes" }));
        QCOMPARE(program.pageOnShow(), 0);
        if (replaces) {
            winSearchAndReplace& search = openSearch(program);
            search.TF_Search()->insert(QStringLiteral("Baker"));
            QTest::keyClicks(search.TF_ReplaceWith(), QStringLiteral("Cook"));
            QTest::mouseClick(search.PB_ReplaceAll(), Qt::LeftButton);
            search.close();
            program.activate(program.window());
        }
        const auto shown
            = [&] { return replaces ? program.row(0).at(1) : program.headings().at(1); };
        QCOMPARE(shown(), done);

        program.clickTab(1);
        QCOMPARE(program.pageOnShow(), 1);
        program.undoByKey();
        QCOMPARE(program.pageOnShow(), 0);
        QCOMPARE(shown(), undone);

        program.clickTab(1);
        QCOMPARE(program.pageOnShow(), 1);
        program.redoByKey();
        QCOMPARE(program.pageOnShow(), 0);
        QCOMPARE(shown(), done);
    });
}

// --- The search window acts on what it shows ----------------------------------------------------

void tst_PointedScenarios::singleReplaceTakesEachHitOnce_data()
{
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("replacement");
    // "next" presses Replace, "all" Replace All: each while it can be pressed; "contains"
    // chooses "Contains".
    QTest::addColumn<QString>("presses");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("entries");

    const QString doctors = QStringLiteral("Dr");
    QTest::addRow("starts-with-ignoring-case")
        << false << false << doctors << "Dr."
        << "next next next next" << 0 << QStringList { "Dr.", "Prof", "Dr.", "Dr." } << 3;
    QTest::addRow("starts-with-case-sensitive")
        << false << true << doctors << "Dr."
        << "next next next" << 0 << QStringList { "Dr.", "Prof", "Dr.", "dr" } << 2;
    QTest::addRow("contains-ignoring-case")
        << true << false << "GmbH"
        << "GmbH & Co. KG"
        << "next next next next" << 3
        << QStringList { "Acme GmbH & Co. KG", "Cole GmbH & Co. KG", "Dorn GmbH & Co. KG",
               "Eck KG" }
        << 3;
    QTest::addRow("contains-case-sensitive")
        << true << true << "GmbH"
        << "GmbH & Co. KG"
        << "next next next" << 3
        << QStringList { "Acme GmbH & Co. KG", "Cole gmbh", "Dorn GmbH & Co. KG", "Eck KG" } << 2;
    // The replacement holds the search text in its middle.
    QTest::addRow("contains-replacement-around-the-text")
        << true << true << "GmbH"
        << "(GmbH)"
        << "next next next" << 3
        << QStringList { "Acme (GmbH)", "Cole gmbh", "Dorn (GmbH)", "Eck KG" } << 2;
    // Switched to "Contains" on the way: the same search, whose replacements stay its own.
    QTest::addRow("option-changed-on-the-way")
        << false << false << doctors << "Dr."
        << "next contains next next next" << 0 << QStringList { "Dr.", "Prof", "Dr.", "Dr." } << 3;
    // Replace All after a single Replace changes only the hits left.
    QTest::addRow("replace-all-after-replace")
        << false << true << doctors << "Dr."
        << "next all all" << 0 << QStringList { "Dr.", "Prof", "Dr.", "dr" } << 2;
}

// A replacement that holds its search text still matches the search: each press of Replace goes
// on to the next hit, the count shows the hits left, and no cell is replaced in twice.
void tst_PointedScenarios::singleReplaceTakesEachHitOnce()
{
    QFETCH(bool, contains);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, searchText);
    QFETCH(QString, replacement);
    QFETCH(QString, presses);
    QFETCH(int, column);
    QFETCH(QStringList, after);
    QFETCH(int, entries);
    run([&] {
        Program program;
        program.openByMenu({ titlesCsv(mFiles.path()) });
        QCOMPARE(
            program.headings(), (QStringList { "title", "first name", "last name", "company" }));
        const QStringList before = columnTexts(program, column);
        winSearchAndReplace& search = openSearch(program);
        if (contains)
            search.rb_contains()->click();
        if (caseSensitive)
            search.cb_caseSensitive()->click();
        QTest::keyClicks(search.TF_Search(), searchText);
        QTest::keyClicks(search.TF_ReplaceWith(), replacement);
        int hits = 0;
        for (int r = 0; r < before.size(); ++r)
            hits += before.at(r) != after.at(r) ? 1 : 0;
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(hits));
        const int firstHits = hits;

        for (const QString& press : presses.split(QLatin1Char(' '))) {
            if (press == QLatin1String("contains")) {
                search.rb_contains()->click();
                QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(hits));
                continue;
            }
            QPushButton* button
                = press == QLatin1String("all") ? search.PB_ReplaceAll() : search.PB_ReplaceNext();
            if (!button->isEnabled())
                break;
            const QStringList shown = columnTexts(program, column);
            QTest::mouseClick(button, Qt::LeftButton);
            int changed = 0;
            const QStringList now = columnTexts(program, column);
            for (int r = 0; r < now.size(); ++r)
                changed += now.at(r) != shown.at(r) ? 1 : 0;
            QVERIFY(changed > 0);
            QCOMPARE(program.statusText(), replacedText(changed));
            hits -= changed;
            QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(hits));
        }
        QCOMPARE(columnTexts(program, column), after);
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(0));
        QVERIFY(!search.PB_ReplaceNext()->isEnabled());
        QVERIFY(!search.PB_ReplaceAll()->isEnabled());
        QCOMPARE(replaceEntries(program.window()), entries);

        // Every run is undone in turn, the last first; the cells given back are hits again.
        for (int k = 0; k < entries; ++k)
            program.undoByKey();
        QCOMPARE(columnTexts(program, column), before);
        QTRY_COMPARE(search.LBL_NumOfHits()->text(), hitsText(firstHits));
    });
}

void tst_PointedScenarios::replaceThatChangesNothingLeavesNoUndo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addRow("replace") << "PB_ReplaceNext";
    QTest::addRow("replace-all") << "PB_ReplaceAll";
}

// "Prof" becomes "Professor"; then "Eck KG" replaced by itself changes nothing: the window says
// so, and the next Undo takes back the real change.
void tst_PointedScenarios::replaceThatChangesNothingLeavesNoUndo()
{
    QFETCH(QString, button);
    run([&] {
        Program program;
        program.openByMenu({ titlesCsv(mFiles.path()) });
        winSearchAndReplace& search = openSearch(program);
        QTest::keyClicks(search.TF_Search(), QStringLiteral("Prof"));
        QTest::keyClicks(search.TF_ReplaceWith(), QStringLiteral("Professor"));
        QTest::mouseClick(search.PB_ReplaceAll(), Qt::LeftButton);
        QCOMPARE(program.row(1).at(0), QStringLiteral("Professor"));
        const size_t entries = program.window().UndoableActions.size();

        search.TF_Search()->selectAll();
        QTest::keyClicks(search.TF_Search(), QStringLiteral("Eck KG"));
        search.TF_ReplaceWith()->selectAll();
        QTest::keyClicks(search.TF_ReplaceWith(), QStringLiteral("Eck KG"));
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(1));
        QTest::mouseClick(search.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(program.row(3).at(3), QStringLiteral("Eck KG"));
        QCOMPARE(program.statusText(), Language::kNoSubstitutionsMade());
        QCOMPARE(program.window().UndoableActions.size(), entries);
        // The cell holds its replacement: no hit is left to replace.
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(0));

        program.undoByKey();
        QCOMPARE(program.row(1).at(0), QStringLiteral("Prof"));
    });
}

// With "selected records only", the count follows the rows the user selects in the grid, and
// Replace All changes the hits it shows.
void tst_PointedScenarios::searchCountsTheSelectionOnShow()
{
    run([&] {
        Program program;
        program.openByMenu({ titlesCsv(mFiles.path()) });
        clickCell(program, 0, 1);
        winSearchAndReplace& search = openSearch(program);
        QTest::keyClicks(search.TF_Search(), QStringLiteral("Dr"));
        QTest::keyClicks(search.TF_ReplaceWith(), QStringLiteral("Doctor"));
        choosePopupRow(*search.PU_WhichRows(), 1);
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(1));
        QCOMPARE(popupRows(*search.PU_WhichRows()), recordsRows(4, 1));

        program.activate(program.window());
        clickCell(program, 2, 1, Qt::ControlModifier);
        QCOMPARE(program.grid().SelectedRows(), (std::vector<bool> { true, false, true, false }));
        QTRY_COMPARE(search.LBL_NumOfHits()->text(), hitsText(2));
        QCOMPARE(popupRows(*search.PU_WhichRows()), recordsRows(4, 2));

        clickCell(program, 1, 1);
        QTRY_COMPARE(search.LBL_NumOfHits()->text(), hitsText(0));
        QVERIFY(!search.PB_ReplaceAll()->isEnabled());
        QCOMPARE(popupRows(*search.PU_WhichRows()), recordsRows(4, 1));

        clickCell(program, 3, 1);
        QTRY_COMPARE(search.LBL_NumOfHits()->text(), hitsText(1));
        program.activate(search);
        QTest::mouseClick(search.PB_ReplaceAll(), Qt::LeftButton);
        QCOMPARE(columnTexts(program, 0), (QStringList { "Dr", "Prof", "Dr", "Doctor" }));
        QCOMPARE(program.statusText(), replacedText(1));
    });
}

// Another file opened under the search window: its popups and count are the new grid's, also a
// choice of selected records, which finds none in a grid just opened.
void tst_PointedScenarios::searchCountsAnotherFileOnShow()
{
    run([&] {
        Program program;
        program.openByMenu({ teamCsv(mFiles.path()) });
        clickCell(program, 0, 0);
        winSearchAndReplace& search = openSearch(program);
        search.rb_contains()->click();
        QTest::keyClicks(search.TF_Search(), QStringLiteral("a"));
        choosePopupRow(*search.PU_WhichRows(), 1);
        QCOMPARE(popupRows(*search.PU_WhichRows()), recordsRows(3, 1));
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(2));

        program.openByMenu({ titlesCsv(mFiles.path()) });
        QCOMPARE(program.rowCount(), 4);
        QTRY_COMPARE(popupRows(*search.PU_WhichRows()), recordsRows(4, 0));
        QCOMPARE(search.PU_WhichRows()->currentIndex(), 1);
        QTRY_COMPARE(search.LBL_NumOfHits()->text(), hitsText(0));
        QCOMPARE(popupRows(*search.PU_WhichColumn()),
            (QStringList {
                Language::kAllColumns(), "title", "first name", "last name", "company" }));

        // Over all records, the new grid's hits.
        choosePopupRow(*search.PU_WhichRows(), 0);
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(3));
    });
}

// Changing sheets, by their tabs or by Undo, brings the sheet's grid under the search window.
void tst_PointedScenarios::searchCountsTheSheetOnShow()
{
    run([&] {
        Program program;
        program.openByMenu({ writeWorkbook(mFiles.path(), QStringLiteral("two.xlsx"),
            { { QStringLiteral("People"),
                  { { QStringLiteral("first name"), QStringLiteral("job title") },
                      { QStringLiteral("Anna"), QStringLiteral("Baker") } } },
                { QStringLiteral("Notes"),
                    { { QStringLiteral("Baker x"), QStringLiteral("y1") },
                        { QStringLiteral("Baker z"), QStringLiteral("y2") },
                        { QStringLiteral("x3"), QStringLiteral("y3") } } } }) });
        winSearchAndReplace& search = openSearch(program);
        QTest::keyClicks(search.TF_Search(), QStringLiteral("Baker"));
        QTest::keyClicks(search.TF_ReplaceWith(), QStringLiteral("Cook"));
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(1));
        QTest::mouseClick(search.PB_ReplaceAll(), Qt::LeftButton);
        QCOMPARE(program.row(0).at(1), QStringLiteral("Cook"));
        QCOMPARE(search.LBL_NumOfHits()->text(), hitsText(0));

        program.clickTab(1);
        QCOMPARE(program.pageOnShow(), 1);
        QTRY_COMPARE(popupRows(*search.PU_WhichRows()), recordsRows(3, 0));
        QTRY_COMPARE(search.LBL_NumOfHits()->text(), hitsText(2));
        QCOMPARE(popupRows(*search.PU_WhichColumn()),
            (QStringList { Language::kAllColumns(), "A", "B" }));

        program.undoByKey();
        QCOMPARE(program.pageOnShow(), 0);
        QCOMPARE(program.row(0).at(1), QStringLiteral("Baker"));
        QTRY_COMPARE(popupRows(*search.PU_WhichRows()), recordsRows(1, 0));
        QTRY_COMPARE(search.LBL_NumOfHits()->text(), hitsText(1));
        QCOMPARE(popupRows(*search.PU_WhichColumn()),
            (QStringList { Language::kAllColumns(), "first name", "job title" }));
    });
}

// --- Tab in a cell editor ----------------------------------------------------------------------

void tst_PointedScenarios::tabStaysInTheEditedRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("backwards");
    // The cell the editor is on afterwards; -1: no editor is open.
    QTest::addColumn<int>("editedColumn");

    QTest::addRow("tab-within-the-row") << 1 << 0 << false << 1;
    QTest::addRow("tab-at-the-last-column") << 0 << 2 << false << -1;
    QTest::addRow("tab-in-the-last-cell") << 2 << 2 << false << -1;
    QTest::addRow("shift-tab-within-the-row") << 2 << 2 << true << 1;
    QTest::addRow("shift-tab-at-the-first-column") << 1 << 0 << true << -1;
}

// Tab moves the editor on along its row, to a cell in view, and the row's end ends the edit: the
// next key never overwrites a contact in another row.
void tst_PointedScenarios::tabStaysInTheEditedRow()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, backwards);
    QFETCH(int, editedColumn);
    run([&] {
        Program program;
        program.openByMenu({ teamCsv(mFiles.path()) });
        QList<QStringList> rows;
        for (int r = 0; r < program.rowCount(); ++r)
            rows << program.row(r);
        clickCell(program, row, column);
        QLineEdit& editor = openCellEditor(program, row, column);
        QTest::keyClicks(&editor, QStringLiteral("Typed"));

        program.key(backwards ? Qt::Key_Backtab : Qt::Key_Tab,
            backwards ? Qt::ShiftModifier : Qt::NoModifier);
        rows[row][column] = QStringLiteral("Typed");
        cEditableListbox& grid = program.grid();
        if (editedColumn < 0) {
            QVERIFY(!grid.ActiveCell());
            QVERIFY(!grid.IsInEditMode);
            QCOMPARE(QApplication::focusWidget(), &grid);
        } else {
            QVERIFY(grid.ActiveCell());
            QCOMPARE(QApplication::focusWidget(), grid.ActiveCell());
            QVERIFY(grid.IsInEditMode);
            QCOMPARE(grid.currentIndex(), grid.model()->index(row, editedColumn));
            // The cell it moved to is in view.
            QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
            rows[row][editedColumn] = QStringLiteral("Next");
        }
        // Typed wherever the focus is now.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Next"));
        program.key(Qt::Key_Return);

        QTRY_VERIFY(!grid.ActiveCell());
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(program.row(r), rows.at(r));
    });
}

// The field list edits only a custom field's name: Tab ends that edit, and the keys after it
// change no other cell of the list, such as the field's column number.
void tst_PointedScenarios::tabEndsTheFieldNameEdit()
{
    run([&] {
        Program program;
        program.openByMenu({ teamCsv(mFiles.path()) });
        program.clickTool(QStringLiteral("TI_addField"));
        ListBox& fields = program.fieldList();
        QLineEdit* editor = fields.ActiveCell();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Shoe size"));

        program.key(Qt::Key_Tab);
        QVERIFY(!fields.ActiveCell());
        QCOMPARE(QApplication::focusWidget(), &fields);
        QCOMPARE(program.fieldCount(QStringLiteral("Shoe size")), QStringLiteral("0"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        program.key(Qt::Key_Return);
        QTRY_VERIFY(!fields.ActiveCell());
        QCOMPARE(program.fieldCount(QStringLiteral("Shoe size")), QStringLiteral("0"));
    });
}

QTEST_MAIN(tst_PointedScenarios)
#include "tst_pointedscenarios.moc"
