// Column assignment on grids built in the test: the undo list's walks, single-use headings,
// the field list's custom rows and numbers, the count text, drops, double clicks and the
// grid's context menus.
#include "tst_assignwindow.h"

#include "import/AssignAction.h"
#include "import/ColumnAssignment.h"
#include "import/ListboxExtensions.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QHeaderView>
#include <QTest>

using namespace ColumnAssignment;

namespace
{

// The letter headings a fresh ten-column grid is expected to show, as
// doubleClickAssignsFirstFreeColumn and editedCellLosesHitMark compare.
const QStringList kLetters { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" };

// Gives the form used in the "headings" column of undoWalks_data, e.g. "first name,B,C,D"; mid
// returns fewer items when the grid has fewer than four columns.
QString firstFour(const AssignTestWindow& w)
{
    return w.headings().mid(0, 4).join(QLatin1Char(','));
}

// Runs a script: a letter assigns its field (A first name on column 0, B last name on 1,
// C company on 2, D home phone on 3), "<" is Undo, ">" is Redo.
void runScript(AssignTestWindow& w, const QString& script)
{
    // Steps run in script order, so "ABC<<" assigns three columns and then walks back twice.
    for (const QChar op : script) {
        if (op == u'<')
            undoLastAssignment(w.undo);
        else if (op == u'>')
            redoLastAction(w);
        else {
            // The letter's offset from 'A' is both the column and the index into names: 'C' gives
            // 2, so column 2 gets "company". Scripts only use A to D.
            const int column = op.unicode() - u'A';
            const QStringList names { "first name", "last name", "company", "home phone" };
            assignColumn(w, column, names.at(column));
        }
    }
}

// dynamic_cast yields null when the last entry is not an AssignAction, which callers check with
// QVERIFY.
AssignAction* lastAssign(AssignTestWindow& w)
{
    return dynamic_cast<AssignAction*>(w.undo.back().get());
}

} // namespace

class TestAssign : public QObject
{
    Q_OBJECT

private slots:
    void undoWalks_data();
    void undoWalks();
    void singleUseHeadings_data();
    void singleUseHeadings();
    void assignColumnKeepsTheFieldList();
    void recount();
    void dropAssignsColumnUnderPointer();
    void doubleClickAssignsFirstFreeColumn();
    void headerMenu_data();
    void headerMenu();
    void rowMenuDeletesSelectedRowsOnly_data();
    void rowMenuDeletesSelectedRowsOnly();
    void editedCellLosesHitMark();
    void entriesOfGoneGridsOrColumnsMoveOn();
    void entriesFindTheirColumnAfterRemoval();
    void customFieldRows();
};

// Each row is a script, the first four headings it should leave, and whether undo and redo stay
// available. "D-undo-redo-takes-B": after "ABC<<" B and C are undone; D is added behind them,
// undone again, and the next redo brings back B rather than D. Redo takes the earliest undone
// entry.
void TestAssign::undoWalks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("headings");
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("canRedo");

    QTest::addRow("empty") << ""
                           << "A,B,C,D" << false << false;
    // Nothing undone, so redo is unavailable while undo is.
    QTest::addRow("three") << "ABC"
                           << "first name,last name,company,D" << true << false;
    QTest::addRow("undo-twice") << "ABC<<"
                                << "first name,B,C,D" << true << true;
    QTest::addRow("redo-reapplies-B-first") << "ABC<<>"
                                            << "first name,last name,C,D" << true << true;
    QTest::addRow("redo-then-C") << "ABC<<>>"
                                 << "first name,last name,company,D" << true << false;
    // A new assignment keeps the undone entries B and C, so redo stays available.
    QTest::addRow("D-behind-undone") << "ABC<<D"
                                     << "first name,B,C,home phone" << true << true;
    QTest::addRow("D-then-redo-B-C") << "ABC<<D>>"
                                     << "first name,last name,company,home phone" << true << false;
    QTest::addRow("D-undo-redo-takes-B") << "ABC<<D<>"
                                         << "first name,last name,C,D" << true << true;
    QTest::addRow("D-undo-undo-reaches-A") << "ABC<<D<<"
                                           << "A,B,C,D" << false << true;
    // Three undos after two assignments: the extra one leaves the list as it is.
    QTest::addRow("all-undone") << "AB<<<"
                                << "A,B,C,D" << false << true;
    // Redo with nothing undone changes nothing.
    QTest::addRow("redo-on-nothing-undone") << "A>"
                                            << "first name,B,C,D" << true << false;
}

// Each script starts on a fresh window, so entries never carry over between rows.
void TestAssign::undoWalks()
{
    QFETCH(QString, script);
    AssignTestWindow w;
    runScript(w, script);
    QTEST(firstFour(w), "headings");
    QTEST(IsUndoableActionAvaliable(w.undo), "canUndo");
    QTEST(IsRedoableActionAvaliable(w.undo), "canRedo");
    // The walks never change the list itself.
    const qsizetype assignments
        = std::count_if(script.begin(), script.end(), [](QChar c) { return c.isLetter(); });
    // Undo and redo only flip entries; the list grows by one per letter and shrinks never.
    QCOMPARE(qsizetype(w.undo.size()), assignments);
}

// Assigning a single-use field that another column already holds sends that column back to its
// letter and records the change as mCorrectedAssignAction. Multi-assignable fields such as home
// phone stay on both columns. With two holders, only the lowest is sent back. Names match ignoring
// case. Assigning a column its own heading corrects nothing.
void TestAssign::singleUseHeadings_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("corrected");

    QTest::addRow("single-use-moves") << QStringList { "company", "B", "C", "D" } << 2 << "company"
                                      << QStringList { "A", "B", "company", "D" } << true;
    QTest::addRow("multi-assignable-stays")
        << QStringList { "home phone", "B", "C", "D" } << 2 << "home phone"
        << QStringList { "home phone", "B", "home phone", "D" } << false;
    QTest::addRow("only-lowest-other")
        << QStringList { "company", "B", "C", "company" } << 2 << "company"
        << QStringList { "A", "B", "company", "company" } << true;
    QTest::addRow("other-letter-case") << QStringList { "COMPANY", "B", "C", "D" } << 2 << "company"
                                       << QStringList { "A", "B", "company", "D" } << true;
    QTest::addRow("same-heading-again")
        << QStringList { "A", "B", "company", "D" } << 2 << "company"
        << QStringList { "A", "B", "company", "D" } << false;
}

void TestAssign::singleUseHeadings()
{
    QFETCH(QStringList, before);
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(bool, corrected);
    AssignTestWindow w;
    w.setHeadings(before);

    // One entry is recorded whether or not another column was corrected.
    assignColumn(w, column, name);
    QTEST(w.headings(), "after");
    QCOMPARE(w.undo.size(), size_t(1));
    AssignAction* action = lastAssign(w);
    QVERIFY(action);
    QCOMPARE(bool(action->mCorrectedAssignAction), corrected);

    // One undo puts back both the column and the corrected one, so the headings equal before.
    undoLastAssignment(w.undo);
    QCOMPARE(w.headings(), before);
    QVERIFY(action->isUndone());
    if (corrected)
        QVERIFY(action->mCorrectedAssignAction->isUndone());

    // Redo searches again and sends the other column back once more.
    redoLastAction(w);
    QTEST(w.headings(), "after");
}

// The field list's number column holds the 1-based position of the first column holding that
// field, or "0" if none: business phone on column 1 shows "2", Member no on column 4 shows "5".
void TestAssign::assignColumnKeepsTheFieldList()
{
    AssignTestWindow w;
    const QString marker = unassignedMarker();
    QCOMPARE(marker.toUtf8(), QByteArray("$\xC2\xA7"));
    const int rows = w.lists[0]->ListCount();

    // Two assignments give the count text "2 of 10".
    assignColumn(w, 1, "business phone");
    assignColumn(w, 0, "first name");
    QCOMPARE(w.status, QStringLiteral("2nd step: You assigned 2 of 10 columns."));

    // The marker unassigns: the letters come back, no row is added.
    assignColumn(w, 1, marker + "B");
    QCOMPARE(w.headings()[1], QStringLiteral("B"));
    QCOMPARE(w.lists[0]->ListCount(), rows);
    QCOMPARE(w.status, QStringLiteral("2nd step: You assigned 1 of 10 columns."));
    QCOMPARE(w.undo.size(), size_t(3));
    QCOMPARE(w.numberOf("business phone"), QStringLiteral("0"));

    // Capitals are kept as heading; the row is found ignoring case.
    assignColumn(w, 1, "BUSINESS PHONE");
    QCOMPARE(w.headings()[1], QStringLiteral("BUSINESS PHONE"));
    QCOMPARE(w.lists[0]->ListCount(), rows);
    QCOMPARE(w.numberOf("business phone"), QStringLiteral("2"));

    // An unknown name becomes a custom row; a custom name belongs to one column.
    assignColumn(w, 4, "Member no");
    QCOMPARE(w.lists[0]->ListCount(), rows + 1);
    QCOMPARE(w.numberOf("Member no"), QStringLiteral("5"));
    // A custom name is single-use: column 4 goes back to "E", the row's number moves to "3", and
    // no second row is added.
    assignColumn(w, 2, "member NO");
    QCOMPARE(w.lists[0]->ListCount(), rows + 1);
    QCOMPARE(w.headings()[4], QStringLiteral("E"));
    QCOMPARE(w.numberOf("Member no"), QStringLiteral("3"));
    // Six assignColumn calls, the unassigning one included, enable the export buttons six times.
    QCOMPARE(w.exportEnabled, 6);
}

void TestAssign::recount()
{
    AssignTestWindow w;
    QVERIFY(IsNoColumnAssigned(w));
    // Three headings count as assigned: company, COMPANY and first name; "x" matches no field and
    // the letters are unassigned.
    w.setHeadings({ "A", "company", "C", "D", "COMPANY", "first name", "G", "H", "x", "J" });
    // A stale "7" is put into the number column of row 3; the recount rewrites numbers from the
    // headings rather than keeping old ones.
    w.lists[0]->setCell(3, 1, "7");
    showNumOfAssignedColumns(w);
    QCOMPARE(w.status, QStringLiteral("2nd step: You assigned 3 of 10 columns."));
    // The count text is kept as previousHint as well.
    QCOMPARE(w.previousHint, w.status);
    // Both company columns count, but the number is the lower one, column 1, shown as "2".
    QCOMPARE(w.numberOf("company"), QStringLiteral("2"));
    QCOMPARE(w.numberOf("first name"), QStringLiteral("6"));
    QCOMPARE(w.numberOf("business phone"), QStringLiteral("0"));
    QVERIFY(!IsNoColumnAssigned(w));
    // Column 1 holds company; column 8 holds "x", which counts as unassigned.
    QVERIFY(hasColumnBeenAssigned(w, 0, 1));
    QVERIFY(!hasColumnBeenAssigned(w, 0, 8));

    // With no columns the text reads "0 of 0" and every standard field's number falls back to "0".
    w.setHeadings({});
    showNumOfAssignedColumns(w);
    QCOMPARE(w.status, QStringLiteral("2nd step: You assigned 0 of 0 columns."));
    for (const QString& name : AssignTestWindow::standardFields())
        QCOMPARE(w.numberOf(name), QStringLiteral("0"));
    QVERIFY(IsNoColumnAssigned(w));
}

void TestAssign::dropAssignsColumnUnderPointer()
{
    AssignTestWindow w;
    w.host.resize(500, 300);
    cEditableListbox* grid = w.grids[0];
    grid->setGeometry(20, 10, 400, 250);
    grid->setColumnWidths("120,120,120,120,120,120,120,120,120,120");
    w.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.host));
    grid->setScrollPositionX(150);
    QCOMPARE(grid->ScrollPositionX(), 150);

    // With ten 120-pixel columns, columns 0 to 2 end at 360. The drop point is Left+360+10-150,
    // which lies 220 into the grid; scrolled by 150 that is content x 370, inside column 3 (360 to
    // 480).
    int columnLeft = 0;
    for (int c = 0; c < 3; ++c)
        columnLeft += grid->ColumnWidthActual(c);
    DragItem item;
    item.setText("first name");
    item.DropLeft = grid->Left() + columnLeft + 10 - grid->ScrollPositionX();
    item.DropTop = grid->Top() + 40;
    LB_Data_DropObject(w, *grid, item);
    QCOMPARE(w.headings()[3], QStringLiteral("first name"));
    QCOMPARE(w.undo.size(), size_t(1));
    QCOMPARE(w.numberOf("first name"), QStringLiteral("4"));

    item.setText("company");
    // A drop right of every column and a drop with empty text both change nothing: still one
    // entry, column 0 still "A".
    item.DropLeft = grid->Left() + 5000;
    LB_Data_DropObject(w, *grid, item);
    item.setText(QString());
    item.DropLeft = grid->Left() + 10;
    LB_Data_DropObject(w, *grid, item);
    QCOMPARE(w.undo.size(), size_t(1));
    QCOMPARE(w.headings()[0], QStringLiteral("A"));

    // Dragging from the field list carries the selected row's name.
    w.lists[0]->setListIndex(2);
    DragItem dragged;
    QVERIFY(LB_Headers_DragRow(*w.lists[0], dragged));
    QCOMPARE(dragged.Text, QStringLiteral("company"));
}

void TestAssign::doubleClickAssignsFirstFreeColumn()
{
    AssignTestWindow w;
    ListBox& fields = *w.lists[0];
    // With no row selected a double click assigns nothing and records no entry.
    fields.setListIndex(-1);
    LB_Headers_DoubleClick(w, fields);
    QVERIFY(w.undo.empty());
    QCOMPARE(w.headings(), kLetters);

    // Column 0 still carries its letter, so it is the first free one; "x1" counts as taken.
    w.setHeadings({ "A", "x1", "C" });
    fields.setListIndex(0);
    LB_Headers_DoubleClick(w, fields);
    QCOMPARE(w.headings(), QStringList({ "first name", "x1", "C" }));

    QStringList taken;
    for (int c = 0; c < 10; ++c)
        taken << QStringLiteral("x%1").arg(c);
    // With all ten columns taken, the double click appends an eleventh column for last name; undo
    // gives it back its letter K but keeps the column.
    w.setHeadings(taken);
    fields.setListIndex(1);
    LB_Headers_DoubleClick(w, fields);
    QCOMPARE(w.grids[0]->ColumnCount(), 11);
    QCOMPARE(w.headings()[10], QStringLiteral("last name"));
    undoLastAssignment(w.undo);
    QCOMPARE(w.headings()[10], QStringLiteral("K"));
}

// Per row: the heading and optional tag on column 2, the scripted menu answer, the items expected
// to be offered (joined by "|"), column 2's heading afterwards, whether the press was consumed,
// and how many undo entries result.
void TestAssign::headerMenu_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("columnTag");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<int>("entries");

    const QString both = "delete column assignment|Remove Column";
    // An unassigned column is offered only Remove Column; with no answer the menu is dismissed and
    // nothing changes.
    QTest::addRow("unassigned-offers-remove-only") << "C"
                                                   << ""
                                                   << ""
                                                   << "Remove Column"
                                                   << "C" << true << 0;
    QTest::addRow("dismissed") << "company"
                               << ""
                               << "" << both << "company" << true << 0;
    // Deleting an assignment brings the letter back, with or without a tag, and records one entry.
    QTest::addRow("delete-assignment-tagged")
        << "company"
        << "$§C"
        << "delete column assignment" << both << "C" << true << 1;
    QTest::addRow("delete-assignment-untagged")
        << "company"
        << ""
        << "delete column assignment" << both << "C" << true << 1;
    // Removing column 2 lets column D slide into its place. The press is left unconsumed, and no
    // entry is recorded.
    QTest::addRow("remove-column") << "company"
                                   << ""
                                   << "Remove Column" << both << "D" << false << 0;
}

void TestAssign::headerMenu()
{
    QFETCH(QString, heading);
    QFETCH(QString, columnTag);
    QFETCH(QString, choice);
    QFETCH(int, entries);
    ScopedScriptedUi ui;
    AssignTestWindow w;
    cEditableListbox* grid = w.grids[0];
    w.host.resize(600, 300);
    grid->setGeometry(0, 0, 580, 280);
    w.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.host));
    grid->setHeading(2, heading);
    if (!columnTag.isEmpty())
        grid->setColumnTag(2, columnTag);
    std::optional<bool> consumed;
    // Records what LB_Data_MouseDown returns, so the test can tell whether the right press was
    // taken.
    grid->handlers.MouseDown = [&](ListBox&, int x, int y) {
        consumed = LB_Data_MouseDown(w, *grid, x, y);
        return *consumed;
    };
    if (!choice.isEmpty())
        ui->menuAnswers.push_back(choice);
    const QStringList before = w.headings();
    // Five pixels into column 2's header, past the widths of columns 0 and 1.
    const int x = grid->ColumnWidthActual(0) + grid->ColumnWidthActual(1) + 5;
    // Kept to check that removing a column writes the count text exactly once.
    const int statusWrites = w.statusWrites;
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::RightButton, {},
        QPoint(x, grid->HeaderHeight() / 2));

    QVERIFY(consumed.has_value());
    QTEST(*consumed, "consumed");
    QCOMPARE(ui->count("menu"), 1);
    QTEST(ui->calls.last().detail, "offered");
    QTEST(w.headings()[2], "after");
    QCOMPARE(int(w.undo.size()), entries);
    // Undoing the single entry restores column 2's original heading.
    if (entries == 1) {
        undoLastAssignment(w.undo);
        QCOMPARE(w.headings()[2], heading);
    }
    if (choice == "Remove Column") {
        QCOMPARE(grid->ColumnCount(), before.size() - 1);
        // The count of assigned columns is shown anew, of the columns left.
        QCOMPARE(w.statusWrites, statusWrites + 1);
    }

    // Right of the last column: no menu, the press is left to the grid.
    consumed.reset();
    // One 40-pixel column leaves x 300 right of every column, so no second menu opens and the
    // press is not consumed.
    grid->setColumnCount(1);
    grid->setColumnWidths("40");
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::RightButton, {},
        QPoint(300, grid->HeaderHeight() / 2));
    QCOMPARE(ui->count("menu"), 1);
    QVERIFY(consumed.has_value() && !*consumed);
}

// Per row: which of the four rows takes the right press, the menu answer, the rows selected while
// the menu is open, and the rows left. A press outside the selection of rows 1 and 3 selects only
// that row; a press inside it keeps both.
void TestAssign::rowMenuDeletesSelectedRowsOnly_data()
{
    QTest::addColumn<int>("pressed");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QList<int>>("selectedWhileOpen");
    QTest::addColumn<QStringList>("rowsAfter");

    // Rows 1 and 3 are selected when the right press comes.
    QTest::addRow("outside-selection-delete")
        << 0 << "Delete row/s" << QList<int> { 0 } << QStringList { "r1", "r2", "r3" };
    QTest::addRow("inside-selection-delete")
        << 3 << "Delete row/s" << QList<int> { 1, 3 } << QStringList { "r0", "r2" };
    QTest::addRow("outside-selection-dismissed")
        << 0 << "" << QList<int> { 0 } << QStringList { "r0", "r1", "r2", "r3" };
}

void TestAssign::rowMenuDeletesSelectedRowsOnly()
{
    QFETCH(int, pressed);
    QFETCH(QString, choice);
    ScopedScriptedUi ui;
    AssignTestWindow w;
    cEditableListbox* grid = w.grids[0];
    w.host.resize(600, 300);
    grid->setGeometry(0, 0, 580, 280);
    for (int r = 0; r < 4; ++r)
        grid->AddRow(QStringLiteral("r%1").arg(r));
    grid->setRowSelectionType(ListBox::SelectionTypes::Multiple);
    w.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.host));
    grid->setSelectedRows({ false, true, false, true });
    std::optional<bool> consumed;
    grid->handlers.MouseDown = [&](ListBox&, int x, int y) {
        consumed = LB_Data_MouseDown(w, *grid, x, y);
        return *consumed;
    };
    QList<int> selectedWhileOpen;
    // Captures the selection at the moment the menu shows, before the chosen action runs.
    ui->whenMenuOpen = [&](QMenu*) {
        for (int r = 0; r < grid->ListCount(); ++r)
            if (grid->Selected(r))
                selectedWhileOpen << r;
    };
    if (!choice.isEmpty())
        ui->menuAnswers.push_back(choice);
    // The menu acts on the pointed row: outside the selection it becomes the selection.
    const QRect cell = grid->visualRect(grid->model()->index(pressed, 0));
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, cell.center());
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, cell.center());
    QVERIFY(consumed.has_value());
    // The press ends with the menu.
    QVERIFY(*consumed);
    // The delete item is offered in every row, even when the menu is dismissed.
    QCOMPARE(ui->calls.last().detail, QStringLiteral("Delete row/s"));
    QTEST(selectedWhileOpen, "selectedWhileOpen");
    QStringList rows;
    for (int r = 0; r < grid->ListCount(); ++r)
        rows << grid->Cell(r, 0);
    QTEST(rows, "rowsAfter");
    // Deleting rows records no undo entry.
    QVERIFY(w.undo.empty());

    // A left press is the grid's.
    consumed.reset();
    // A left press neither opens a menu nor is consumed, so the menu count stays at one.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(consumed.has_value() && !*consumed);
    QCOMPARE(ui->count("menu"), 1);
}

void TestAssign::editedCellLosesHitMark()
{
    AssignTestWindow w;
    cEditableListbox* grid = w.grids[0];
    LB_Data_Open(*grid);
    QCOMPARE(w.headings(), kLetters);
    grid->AddRow(QStringList { "Müller", "x" });
    // Marks a search hit in cell (0,0), which shows as a valid cell tag.
    grid->setIsSearchHit(0, 0, 3, 4);
    QVERIFY(grid->CellTag(0, 0).isValid());
    // Changing the cell's text drops the mark.
    LB_Data_CellTextChange(*grid, 0, 0);
    QVERIFY(!grid->CellTag(0, 0).isValid());
}

void TestAssign::entriesOfGoneGridsOrColumnsMoveOn()
{
    // Two pages; w.current picks the page that assignments act on. Entry 0 is first name on page
    // 0; entries 1 and 2 are company and last name on page 1.
    AssignTestWindow w(2);
    assignColumn(w, 0, "first name");
    w.current = 1;
    assignColumn(w, 2, "company");
    assignColumn(w, 9, "last name");
    // The last column goes: the entry's column no longer exists.
    ListboxExtensions::deleteColumn(w.grids[1], 9);
    const QStringList page1 = w.headings(1);
    undoLastAssignment(w.undo);
    QVERIFY(w.undo[2]->isUndone());
    QCOMPARE(w.headings(1), page1);

    // The grid of the middle entry is closed.
    w.current = 0;
    // Entry 1's grid is gone, so its undo only flips too; the next undo reaches entry 0 and
    // restores "A".
    delete w.grids[1];
    w.grids[1] = nullptr;
    const QStringList page0 = w.headings(0);
    undoLastAssignment(w.undo);
    QVERIFY(w.undo[1]->isUndone());
    QCOMPARE(w.headings(0), page0);
    undoLastAssignment(w.undo);
    QCOMPARE(w.headings(0)[0], QStringLiteral("A"));
    QVERIFY(!IsUndoableActionAvaliable(w.undo));

    // Redo walks forward in order: entry 0 reapplies, then entries 1 and 2 only flip, leaving
    // nothing to redo.
    redoLastAction(w);
    QCOMPARE(w.headings(0)[0], QStringLiteral("first name"));
    redoLastAction(w);
    QVERIFY(!w.undo[1]->isUndone());
    redoLastAction(w);
    QVERIFY(!IsRedoableActionAvaliable(w.undo));
    QCOMPARE(w.headings(0)[0], QStringLiteral("first name"));

    // After clearing, neither undo nor redo is available.
    clearUndoableActions(w.undo);
    QVERIFY(!IsUndoableActionAvaliable(w.undo));
    QVERIFY(!IsRedoableActionAvaliable(w.undo));
}

void TestAssign::entriesFindTheirColumnAfterRemoval()
{
    AssignTestWindow w;
    assignColumn(w, 3, "company");
    assignColumn(w, 5, "last name");
    // Column B goes: "company" moves to C's place and "last name" to E's; the letter headings
    // move with their columns.
    ListboxExtensions::deleteColumn(w.grids[0], 1);
    QCOMPARE(w.headings().mid(0, 5), (QStringList { "A", "C", "company", "E", "last name" }));
    // Both undos restore the letters each column had at first, D and F, rather than the letters of
    // their new places.
    undoLastAssignment(w.undo);
    undoLastAssignment(w.undo);
    QCOMPARE(w.headings().mid(0, 5), (QStringList { "A", "C", "D", "E", "F" }));
    // Redo reapplies the earliest undone entry, company, at its shifted place 2.
    redoLastAction(w);
    QCOMPARE(w.headings().mid(0, 5), (QStringList { "A", "C", "company", "E", "F" }));

    // The assigned column itself goes: its entry only flips.
    ListboxExtensions::deleteColumn(w.grids[0], 2);
    const QStringList left = w.headings();
    undoLastAssignment(w.undo);
    QVERIFY(w.undo[0]->isUndone());
    QCOMPARE(w.headings(), left);
}

void TestAssign::customFieldRows()
{
    AssignTestWindow w;
    w.host.resize(400, 300);
    w.lists[0]->setGeometry(0, 0, 300, 280);
    w.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.host));
    const int rows = w.lists[0]->ListCount();
    // Each call appends a row named "new field" numbered "0" without recording an undo entry.
    addCustomFieldToListbox(w);
    addCustomFieldToListbox(w);
    QCOMPARE(w.lists[0]->ListCount(), rows + 2);
    for (int r = rows; r < rows + 2; ++r) {
        QCOMPARE(w.lists[0]->Cell(r, 0), QStringLiteral("new field"));
        QCOMPARE(w.lists[0]->Cell(r, 1), QStringLiteral("0"));
    }
    // The second new row is the one being edited, on its name.
    QVERIFY(w.lists[0]->ActiveCell());
    // Editing sits on the last added row, in the name column.
    QCOMPARE(w.lists[0]->currentIndex().row(), rows + 1);
    QCOMPARE(w.lists[0]->currentIndex().column(), 0);
    QCOMPARE(w.lists[0]->ActiveCell()->text(), QStringLiteral("new field"));
    QVERIFY(w.undo.empty());
}

QTEST_MAIN(TestAssign)
#include "tst_assign.moc"
