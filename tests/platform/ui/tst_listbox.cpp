/*
 * Tests ListBox both through its own calls and through real mouse, key and drag events sent to a
 * list inside a shown window. The checks cover heading and cell storage, row and column ids, tags,
 * lookups, column widths, selection, editing, sorting, drag and drop, painting and hooks.
 * RecordingList overrides the Event_ hooks so that each one appends to an ordered log and returns
 * an answer the test can set; other tests assign lambdas to list.handlers instead. Tests that need
 * geometry or events show a parent QWidget and wait until it is exposed, while pure data tests use
 * a list that is never shown.
 */
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListBoxModel.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <set>

namespace
{

// Records what the hooks see; each hook's answer can be set.
class RecordingList : public ListBox
{
public:
    QStringList events;
    // Returned from Event_MouseDown; true consumes the press, so no CellClick follows and the
    // selection stays as it was.
    bool mouseDownAnswer = false;
    bool cellClickAnswer = false;
    bool sawContextual = false;
    // Starts at -1 so that a test can tell the hook ran; the hook records SelCount as it was
    // before the press changed anything.
    int selCountAtMouseDown = -1;
    QPoint lastMouseDown { -1, -1 };
    // A null string leaves the drag item's text untouched; only a non-null text replaces it.
    QString dragText;
    bool dragAnswer = true;
    // Set only by execDrag, so it stays empty whenever no drag was started.
    QString draggedOut;
    DragItem dropped;
    // Starts at -1, which matches no column, so by default every column falls back to the list's
    // own comparison.
    int compareColumn = -1;

    using ListBox::ListBox;

    bool Event_MouseDown(int x, int y) override
    {
        events << QStringLiteral("MouseDown");
        lastMouseDown = QPoint(x, y);
        sawContextual = IsContextualClick();
        selCountAtMouseDown = SelCount();
        return mouseDownAnswer;
    }
    bool Event_CellClick(int row, int column, int, int) override
    {
        events << QStringLiteral("CellClick %1 %2").arg(row).arg(column);
        return cellClickAnswer;
    }
    void Event_CellTextChange(int row, int column) override
    {
        events << QStringLiteral("CellTextChange %1 %2").arg(row).arg(column);
    }
    void Event_CellLostFocus(int row, int column) override
    {
        events << QStringLiteral("CellLostFocus %1 %2").arg(row).arg(column);
    }
    void Event_Open() override { events << QStringLiteral("Open"); }
    bool Event_DragRow(DragItem& item, int row) override
    {
        events << QStringLiteral("DragRow %1").arg(row);
        if (!dragText.isNull())
            item.setText(dragText);
        return dragAnswer;
    }
    void Event_DropObject(const DragItem& item, int) override
    {
        events << QStringLiteral("DropObject");
        dropped = item;
    }
    // Comparing as integers puts "9" before "10", which a text comparison would reverse. Returning
    // false leaves the order of other columns to the list.
    bool Event_CompareRows(int row1, int row2, int column, int& result) override
    {
        if (column != compareColumn)
            return false;
        const int a = Cell(row1, column).toInt();
        const int b = Cell(row2, column).toInt();
        result = a > b ? 1 : (a < b ? -1 : 0);
        return true;
    }

protected:
    // Returning CopyAction at once records the carried text without entering a system drag loop,
    // which would block the test.
    Qt::DropAction execDrag(QDrag* drag) override
    {
        draggedOut = drag->mimeData()->text();
        return Qt::CopyAction;
    }
};

QStringList columnTexts(const ListBox& list, int column)
{
    QStringList out;
    for (int r = 0; r < list.ListCount(); ++r)
        out << list.Cell(r, column);
    return out;
}

QPoint cellCenter(const ListBox& list, int row, int column)
{
    // The rectangle is in viewport coordinates, which is what QTest clicks on list.viewport()
    // expect.
    return list.visualRect(list.model()->index(row, column)).center();
}

} // namespace

class TestListBox : public QObject
{
    Q_OBJECT

private slots:
    void headingsAndColumnCount();
    void columnWidths_data();
    void columnWidths();
    void layoutLeavesUpdatesToTheParent();
    void onlyResizableColumnsDrag_data();
    void onlyResizableColumnsDrag();
    void rowsCarryTheirTags();
    void rowTagsMadeOnFirstRead();
    void rowsAndColumnsKeepTheirIds();
    void lookUpsFollowChanges();
    void cellsKeepTheirTextsThroughEdits_data();
    void cellsKeepTheirTextsThroughEdits();
    void outOfRangeRaises_data();
    void outOfRangeRaises();
    void rowsAddedHiddenOrInBulkReachTheViewInOneStep();
    void rowHeight();
    void selection();
    void editingRaisesTextChangeForUserEditsOnly();
    void escapeRestoresText();
    void mouseDownComesFirstAndCanConsume_data();
    void mouseDownComesFirstAndCanConsume();
    void pressOnHeadingArrivesWithHeadingY();
    void headingClickSorts();
    void sortingCanBeSwitchedOff();
    void rowDragCarriesText_data();
    void rowDragCarriesText();
    void dropDeliversTextAndPoint();
    void paintingHooks();
    void pointsToRowsAndColumns();
    void openIsRaisedOnce();
    void hoverHooks();
    void doubleClickAndSelectionChange();
    void throwingHookCountsAsNotHandled();
};

void TestListBox::headingsAndColumnCount()
{
    ListBox list;
    list.setColumnCount(3);
    // Headings are tab-separated, one per column in order.
    list.setHeadings(QStringLiteral("A\tB\tC"));
    QCOMPARE(list.Heading(0), QStringLiteral("A"));
    QCOMPARE(list.HeaderAt(2), QStringLiteral("C"));
    QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));

    // Growing the column count keeps existing headings and gives the new columns empty ones.
    list.setColumnCount(5);
    QCOMPARE(list.Heading(3), QString());
    QCOMPARE(list.Heading(4), QString());
    QCOMPARE(list.Heading(2), QStringLiteral("C"));

    // A shorter text empties the headings it does not reach.
    list.setHeadings(QStringLiteral("x\ty"));
    QCOMPARE(list.Heading(1), QStringLiteral("y"));
    QCOMPARE(list.Heading(2), QString());

    // Removed columns take their cells; a column added again starts empty.
    list.AddRow(QStringList { "a", "b", "c", "d", "e" });
    list.setColumnCount(2);
    list.setColumnCount(4);
    QCOMPARE(list.Cell(0, 1), QStringLiteral("b"));
    QCOMPARE(list.Cell(0, 2), QString());
    QCOMPARE(list.Heading(2), QString());

    // Every way a heading or the column count changes gives a new revision; cells do not.
    const auto changes = [&list](const std::function<void()>& change) {
        const quint64 before = list.HeadingsRevision();
        change();
        return list.HeadingsRevision() != before;
    };
    QVERIFY(changes([&] { list.setHeading(1, QStringLiteral("z")); }));
    QVERIFY(changes([&] { list.setHeadings(QStringLiteral("p\tq")); }));
    QVERIFY(changes([&] { list.setColumnCount(6); }));
    // After the shift, "q" moves from column 1 to column 0.
    QVERIFY(changes([&] { list.ShiftColumnsLeft(0); }));
    QCOMPARE(list.Heading(0), QStringLiteral("q"));
    QVERIFY(!changes([&] { list.setCell(0, 0, QStringLiteral("new")); }));
    QVERIFY(!changes([&] { list.AddRow(QStringList { "1" }); }));
}

void TestListBox::columnWidths_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QList<int>>("fixed"); // expected widths, -1 = a star share

    QTest::addRow("star-and-fixed") << 3 << "1*,40,40" << QList<int> { -1, 40, 40 };
    QTest::addRow("empty-equal-shares") << 4 << "" << QList<int> { -1, -1, -1, -1 };
    QTest::addRow("pixels") << 2 << "120,80" << QList<int> { 120, 80 };
    QTest::addRow("missing-entries-share") << 3 << "50" << QList<int> { 50, -1, -1 };
}

void TestListBox::columnWidths()
{
    QFETCH(int, columns);
    QFETCH(QString, widths);
    QFETCH(QList<int>, fixed);

    QWidget window;
    ListBox list(&window);
    // The fixed geometry and the wait for exposure below make the viewport width final before any
    // width is read.
    list.setGeometry(0, 0, 266, 200);
    list.setColumnCount(columns);
    list.setColumnWidths(widths);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const int area = list.viewport()->width();
    int fixedSum = 0;
    int stars = 0;
    for (int w : fixed)
        (w < 0 ? stars : fixedSum) += (w < 0 ? 1 : w);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        const int actual = list.ColumnWidthActual(c);
        total += actual;
        if (fixed[c] >= 0) {
            QCOMPARE(actual, fixed[c]);
        } else {
            // Star columns split what the fixed columns leave, and some may get one extra pixel so
            // that the total comes out exact. For example, with an area of 262 and four stars, the
            // shares are 65, 65, 66 and 66.
            const int share = (area - fixedSum) / stars;
            QVERIFY2(actual == share || actual == share + 1, qPrintable(QString::number(actual)));
        }
    }
    if (stars > 0)
        QCOMPARE(total, area); // star columns fill the cell area exactly
    // The width text reads back exactly as it was set, an empty text included.
    QCOMPARE(list.ColumnWidths(), widths);
}

void TestListBox::layoutLeavesUpdatesToTheParent()
{
    // A page panel turns its pages' updates off while it switches pages; a list laid out then
    // must draw its headings again once the panel turns them back on.
    QWidget page;
    auto* list = new ListBox(&page);
    list->setColumnCount(3);
    page.setUpdatesEnabled(false);
    list->setColumnWidths(QStringLiteral("40,*,60"));
    page.setUpdatesEnabled(true);
    // Turning a parent's updates back on does not restore a child whose updates were turned off
    // explicitly. So the header and its viewport must not be left with updates switched off by the
    // layout.
    QVERIFY(list->horizontalHeader()->updatesEnabled());
    QVERIFY(list->horizontalHeader()->viewport()->updatesEnabled());
}

void TestListBox::onlyResizableColumnsDrag_data()
{
    QTest::addColumn<bool>("listAllows");
    QTest::addColumn<bool>("columnAllows");
    QTest::addColumn<bool>("grows");
    QTest::addRow("resizable") << true << true << true;
    QTest::addRow("column-fixed") << true << false << false;
    QTest::addRow("list-fixed") << false << true << false;
}

void TestListBox::onlyResizableColumnsDrag()
{
    QFETCH(bool, listAllows);
    QFETCH(bool, columnAllows);
    QFETCH(bool, grows);

    QWidget window;
    ListBox list(&window);
    list.setGeometry(0, 0, 400, 200);
    list.setColumnCount(3);
    list.setColumnWidths(QStringLiteral("100,100,100"));
    list.setAllowResizableColumns(listAllows);
    list.setColumnResizable(0, columnAllows);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QWidget* header = list.horizontalHeader()->viewport();
    const int y = list.horizontalHeader()->height() / 2;
    // x = 99 lies on the right edge of column 0, where the header offers its resize handle; the
    // drag then moves it 31 pixels to the right.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(99, y));
    QTest::mouseMove(header, QPoint(130, y));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(130, y));
    QCOMPARE(list.ColumnWidthActual(0) > 100, grows);
    if (grows) // the user's width survives a new layout
        QVERIFY(list.ColumnWidths().startsWith(QString::number(list.ColumnWidthActual(0))));
}

void TestListBox::rowsCarryTheirTags()
{
    ListBox list;
    list.setColumnCount(2);
    for (int i = 0; i < 4; ++i) {
        list.AddRow(QStringList { QString::number(i), QStringLiteral("r%1").arg(i) });
        list.setRowTag(i, i * 10);
        list.setCellTag(i, 1, QStringLiteral("t%1").arg(i));
    }
    QCOMPARE(list.LastIndex(), 3);
    // The inserted row has no row or cell tags, and the rows below move down with theirs, so old
    // row 1's tag 10 is now at row 2.
    list.InsertRow(1, QStringLiteral("new"));
    QCOMPARE(list.ListCount(), 5);
    QCOMPARE(list.Cell(1, 0), QStringLiteral("new"));
    QVERIFY(!list.RowTag(1).isValid());
    QVERIFY(!list.CellTag(1, 1).isValid());
    QCOMPARE(list.RowTag(2).toInt(), 10);

    // This removes row "1"; row "2" moves up to index 2 and keeps tag 20 and cell tag "t2".
    list.RemoveRow(2);
    QCOMPARE(columnTexts(list, 0), (QStringList { "0", "new", "2", "3" }));
    QCOMPARE(list.RowTag(2).toInt(), 20);
    QCOMPARE(list.CellTag(2, 1).toString(), QStringLiteral("t2"));

    list.setColumnTag(1, QStringLiteral("col"));
    QCOMPARE(list.ColumnTag(1).toString(), QStringLiteral("col"));

    list.DeleteAllRows();
    QCOMPARE(list.ListCount(), 0);
    // Clearing the rows keeps the columns.
    QCOMPARE(list.ColumnCount(), 2);
}

void TestListBox::rowsAndColumnsKeepTheirIds()
{
    ListBox list;
    list.setColumnCount(3);
    for (const char* text : { "d", "b", "c", "a" })
        list.AddRow(QString::fromLatin1(text));
    std::vector<quint64> ids;
    for (int r = 0; r < list.ListCount(); ++r)
        ids.push_back(list.RowId(r));
    // Ids are distinct and never 0, so 0 can serve as "no row" in RowWithId.
    QCOMPARE(std::set<quint64>(ids.begin(), ids.end()).size(), size_t(4));
    QVERIFY(std::find(ids.begin(), ids.end(), quint64(0)) == ids.end());
    auto textOf = [&list](quint64 id) {
        const int row = list.RowWithId(id);
        return row < 0 ? QStringLiteral("-") : list.Cell(row, 0);
    };

    // Rows go from d, b, c, a to b, c, a, and the insert then gives b, new, c, a.
    list.RemoveRow(0);
    list.InsertRow(1, QStringLiteral("new"));
    QCOMPARE(textOf(ids[0]), QStringLiteral("-"));
    QCOMPARE(textOf(ids[1]), QStringLiteral("b"));
    QCOMPARE(textOf(ids[3]), QStringLiteral("a"));
    QVERIFY(list.RowId(1) != ids[0]); // a new row never takes a gone row's id
    list.setHeadingIndex(0);
    // Sorting column 0 as text gives a, b, c, new; each id still finds its own row.
    list.Sort();
    QCOMPARE(list.Cell(0, 0), QStringLiteral("a"));
    QCOMPARE(textOf(ids[1]), QStringLiteral("b"));
    QCOMPARE(textOf(ids[2]), QStringLiteral("c"));
    QCOMPARE(textOf(ids[3]), QStringLiteral("a"));
    // The mask removes rows 0 and 3, which are "a" and "new", and leaves b, c.
    list.RemoveRows({ true, false, false, true });
    QCOMPARE(textOf(ids[3]), QStringLiteral("-"));
    QCOMPARE(textOf(ids[2]), QStringLiteral("c"));
    list.DeleteAllRows();
    QCOMPARE(list.RowWithId(ids[2]), -1);
    QCOMPARE(list.RowWithId(0), -1);

    const quint64 b = list.ColumnId(1);
    const quint64 c = list.ColumnId(2);
    // Shifting left from column 0 moves columns 1 and 2 to 0 and 1, and their ids go with them.
    list.ShiftColumnsLeft(0);
    QCOMPARE(list.ColumnWithId(b), 0);
    QCOMPARE(list.ColumnWithId(c), 1);
    list.setColumnCount(3);
    // A column that appears again gets a fresh id, not one used before.
    QVERIFY(list.ColumnId(2) != b && list.ColumnId(2) != c);
    list.setColumnCount(1);
    QCOMPARE(list.ColumnWithId(c), -1);
}

void TestListBox::lookUpsFollowChanges()
{
    ListBox list;
    list.setColumnCount(4);
    list.setHeadings(QStringLiteral("Name\tMail\tname\tX"));
    // Matching ignores case; the optional second argument is the column where the search starts,
    // so searching from 3 finds nothing after column 2.
    QCOMPARE(list.FindHeading(QStringLiteral("NAME")), 0);
    QCOMPARE(list.FindHeading(QStringLiteral("name"), 1), 2);
    QCOMPARE(list.FindHeading(QStringLiteral("name"), 3), -1);
    list.setHeading(0, QStringLiteral("Phone"));
    QCOMPARE(list.FindHeading(QStringLiteral("name")), 2);
    QCOMPARE(list.FindHeading(QStringLiteral("phone")), 0);
    // Removing the "Mail" column moves "name" from 2 to 1.
    list.ShiftColumnsLeft(1);
    QCOMPARE(list.FindHeading(QStringLiteral("name")), 1);
    list.setColumnCount(5);
    // An empty text finds the first column whose heading is empty.
    QCOMPARE(list.FindHeading(QString()), 3);
    list.setHeading(3, QStringLiteral("Stra\u00dfe"));
    QCOMPARE(list.FindHeading(QStringLiteral("STRA\u00dfE")), 3);
    QCOMPARE(list.FindHeading(QString()), 4);

    for (const char* text : { "first name", "Company", "company" })
        list.AddRow(QString::fromLatin1(text));
    // Two rows match "COMPANY" and the first one, row 1, is returned.
    QCOMPARE(list.FindRowIgnoringCase(0, QStringLiteral("COMPANY")), 1);
    list.AddRow(QStringLiteral("job title"));
    QCOMPARE(list.FindRowIgnoringCase(0, QStringLiteral("Job Title")), 3);
    // After the edit, the lookup finds the other "company" row; a text's row stays right through
    // edits and removals.
    list.setCell(1, 0, QStringLiteral("business"));
    QCOMPARE(list.FindRowIgnoringCase(0, QStringLiteral("company")), 2);
    list.RemoveRow(0);
    QCOMPARE(list.FindRowIgnoringCase(0, QStringLiteral("company")), 1);
    QCOMPARE(list.FindRowIgnoringCase(0, QStringLiteral("first name")), -1);
    // Rows were added with one text each, so column 1 is empty everywhere and the empty search
    // finds row 0.
    QCOMPARE(list.FindRowIgnoringCase(1, QString()), 0);
}

void TestListBox::rowTagsMadeOnFirstRead()
{
    ListBox list;
    list.setColumnCount(1);
    for (int i = 0; i < 4; ++i)
        list.AddRow(QStringLiteral("r%1").arg(i));
    list.setRowTag(2, QStringLiteral("kept"));
    QStringList made;
    int serial = 0;
    // The maker gets the row's current index and is expected to set the tag itself; serial counts
    // how many times it has run.
    list.setRowTagsOnFirstRead([&](int row) {
        made << list.Cell(row, 0);
        // The maker reads the tag as it stands, then sets it, as a row's owner would.
        const QString before = list.RowTag(row).toString();
        list.setRowTag(
            row, QStringLiteral("%1/%2/%3").arg(list.Cell(row, 0)).arg(++serial).arg(before));
    });
    // A row that had a tag is given the maker's one at once; the others wait.
    QCOMPARE(made, QStringList { "r2" });
    // The maker read "kept" first, so serial 1 is followed by the old tag.
    QCOMPARE(list.RowTag(2).toString(), QStringLiteral("r2/1/kept"));

    list.AddRow(QStringLiteral("later")); // rows added afterwards get no tag
    // Rows are now inserted, r0, r1, r2, r3, later; removing index 1 drops r0 and leaves r1 at 1
    // and r2 at 2.
    list.InsertRow(0, QStringLiteral("inserted"));
    // Moved rows take their waiting tags along; the maker sees the row's index at the read.
    list.RemoveRow(1); // "r0" goes before its tag was ever made
    QCOMPARE(list.RowTag(2).toString(), QStringLiteral("r2/1/kept"));
    // r1 is made on this first read with serial 2; it had no tag before, so the last part is
    // empty.
    QCOMPARE(list.RowTag(1).toString(), QStringLiteral("r1/2/"));
    QCOMPARE(list.RowTag(1).toString(), QStringLiteral("r1/2/")); // made once
    QVERIFY(!list.RowTag(0).isValid());
    QVERIFY(!list.RowTag(4).isValid());
    // r3 is at index 3, and setting its tag before any read means the maker never runs for it.
    list.setRowTag(3, QStringLiteral("set before read")); // a tag set first is never made
    QCOMPARE(list.RowTag(3).toString(), QStringLiteral("set before read"));
    QCOMPARE(made, (QStringList { "r2", "r1" }));

    ListBox other;
    other.setColumnCount(1);
    other.AddRow(QStringLiteral("a"));
    other.AddRow(QStringLiteral("b"));
    other.setRowTagsOnFirstRead([&](int row) { other.setRowTag(row, row * 10); });
    // Setting a second maker replaces the first for every row still waiting.
    other.setRowTagsOnFirstRead([&](int row) { other.setRowTag(row, row * 100); });
    QCOMPARE(other.RowTag(1).toInt(), 100); // a waiting row takes the later maker
    other.setHeadingIndex(0);
    other.setSortAscending(false);
    other.Sort();
    QCOMPARE(other.Cell(0, 0), QStringLiteral("b"));
    // "b" was made at index 1 before the sort, so it keeps 100 after moving to row 0.
    QCOMPARE(other.RowTag(0).toInt(), 100);
    QCOMPARE(other.RowTag(1).toInt(), 100); // "a" moved to row 1 and is made there
}

void TestListBox::cellsKeepTheirTextsThroughEdits_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("setColumn");
    QTest::addColumn<QString>("setText");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("extra-texts-cut-to-columns")
        << 2 << QStringList { "a", "b", "c" } << -1 << "" << QStringList { "a", "b" };
    QTest::addRow("short-row-reads-empty")
        << 3 << QStringList { "a" } << -1 << "" << QStringList { "a", "", "" };
    QTest::addRow("set-past-stored")
        << 3 << QStringList { "a" } << 2 << "z" << QStringList { "a", "", "z" };
    QTest::addRow("set-empty") << 3 << QStringList { "a", "b", "c" } << 1 << ""
                               << QStringList { "a", "", "c" };
    QTest::addRow("non-latin") << 2 << QStringList { "Jörg", "😀" } << 0 << "東京"
                               << QStringList { "東京", "😀" };
}

void TestListBox::cellsKeepTheirTextsThroughEdits()
{
    QFETCH(int, columns);
    QFETCH(QStringList, added);
    QFETCH(int, setColumn);
    QFETCH(QString, setText);
    QFETCH(QStringList, expected);
    ListBox list;
    list.setColumnCount(columns);
    // The rows before and after show that an edit to row 1 does not spill into its neighbours.
    list.AddRow(QStringLiteral("before"));
    list.AddRow(added);
    list.AddRow(QStringLiteral("after"));
    if (setColumn >= 0)
        list.setCell(1, setColumn, setText);
    QStringList texts;
    for (int c = 0; c < columns; ++c) {
        texts << list.Cell(1, c);
        // CellView must give the same text as Cell for every column, including columns past what
        // was stored.
        QCOMPARE(list.CellView(1, c), list.Cell(1, c));
    }
    QCOMPARE(texts, expected);
    QCOMPARE(list.Cell(0, 0), QStringLiteral("before"));
    QCOMPARE(list.Cell(2, 0), QStringLiteral("after"));
    list.flushRows(); // the view's side answers only rows it has been told of
    QCOMPARE(
        list.model()->data(list.model()->index(1, 0), Qt::DisplayRole).toString(), expected.at(0));

    // A column dropped and added again comes back empty; shifting moves texts left.
    list.setColumnCount(1);
    list.setColumnCount(columns);
    QCOMPARE(list.Cell(1, columns - 1), QString());
    QCOMPARE(list.Cell(1, 0), expected.at(0));
    if (columns > 1) {
        list.setCell(1, 1, QStringLiteral("second"));
        list.ShiftColumnsLeft(0);
        QCOMPARE(list.Cell(1, 0), QStringLiteral("second"));
    }
}

void TestListBox::outOfRangeRaises_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addRow("row-negative") << -1 << 0;
    QTest::addRow("row-past-end") << 2 << 0;
    QTest::addRow("column-negative") << 0 << -1;
    // Column 3 is out of range for three columns. A column within the count reads empty even when
    // the row stored no text there.
    QTest::addRow("column-past-end") << 0 << 3;
}

void TestListBox::outOfRangeRaises()
{
    QFETCH(int, row);
    QFETCH(int, column);
    ListBox list;
    list.setColumnCount(3);
    list.AddRow(QStringLiteral("a"));
    list.AddRow(QStringLiteral("b"));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list.Cell(row, column));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list.setCell(row, column, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list.CellTag(row, column));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list.CellView(row, column));
}

void TestListBox::rowsAddedHiddenOrInBulkReachTheViewInOneStep()
{
    QWidget window;
    ListBox list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(2);
    // rowsInserted counts how many times the model announced new rows to the view.
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);

    for (int i = 0; i < 100; ++i)
        list.AddRow(QString::number(i));
    QCOMPARE(list.ListCount(), 100);
    QCOMPARE(list.Cell(99, 0), QStringLiteral("99"));
    QCOMPARE(inserted.count(), 0); // hidden: nothing announced yet
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Showing the list announces all 100 hidden rows in one signal.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(list.model()->rowCount(), 100);

    {
        // While BulkFill lives, added rows are held back; its destruction announces all 50 in a
        // single rowsInserted.
        ListBox::BulkFill fill(list);
        for (int i = 0; i < 50; ++i)
            list.AddRow(QStringList { QString::number(i), QStringLiteral("x") });
        QCOMPARE(inserted.count(), 1);
    }
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(list.model()->rowCount(), 150);

    list.AddRow(QStringLiteral("visible")); // a shown list hears of a single row at once
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(list.model()->rowCount(), 151);
}

void TestListBox::rowHeight()
{
    ListBox list;
    list.setColumnCount(1);
    list.AddRow(QStringLiteral("a"));
    list.flushRows();
    // -1 means no fixed height, so the height follows the font.
    QCOMPARE(list.DefaultRowHeight(), -1);
    // The automatic height is the font height plus 4, but at least 18; for example, a 13-pixel
    // font gives 17, raised to 18.
    const int automatic = std::max(18, QFontMetrics(list.ListFont()).height() + 4);
    QCOMPARE(list.RowHeight(), automatic);
    QCOMPARE(list.rowHeight(0), automatic);

    list.setFontSize(30);
    QVERIFY(list.RowHeight() > 30);
    QCOMPARE(list.RowHeight(), QFontMetrics(list.ListFont()).height() + 4);

    list.setDefaultRowHeight(20);
    QCOMPARE(list.RowHeight(), 20);
    // rowHeight is the view's own height for row 0, so the table follows the list's setting.
    QCOMPARE(list.rowHeight(0), 20);
}

void TestListBox::selection()
{
    ListBox list;
    list.setColumnCount(2);
    for (int i = 0; i < 5; ++i)
        list.AddRow(QString::number(i));
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(list.SelCount(), 0);

    list.setSelected(3, true);
    // In the default single mode, selecting a row drops the previous one.
    list.setSelected(1, true); // single selection: replaces
    QCOMPARE(list.SelCount(), 1);
    QCOMPARE(list.ListIndex(), 1);

    list.setRowSelectionType(ListBox::SelectionTypes::Multiple);
    list.setSelected(3, true);
    list.setSelected(4, true);
    QCOMPARE(list.SelCount(), 3);
    QVERIFY(list.Selected(3));
    QVERIFY(!list.Selected(2));
    QCOMPARE(list.ListIndex(), 1);
    list.setSelected(1, false);
    // ListIndex gives the lowest selected row; once row 1 is deselected, that becomes row 3.
    QCOMPARE(list.ListIndex(), 3);

    // setListIndex selects only that row, even in multiple mode; -1 clears the selection.
    list.setListIndex(2);
    QCOMPARE(list.SelCount(), 1);
    QVERIFY(list.Selected(2));
    list.setListIndex(-1);
    QCOMPARE(list.SelCount(), 0);
}

void TestListBox::editingRaisesTextChangeForUserEditsOnly()
{
    QWidget window;
    RecordingList list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(2);
    list.AddRow(QStringList { "one", "two" });
    list.AddRow(QStringList { "three", "four" });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list.events.clear();

    list.setCell(1, 1, QStringLiteral("by code"));
    // A change made by code raises no hooks.
    QVERIFY(list.events.isEmpty());

    list.EditCell(1, 0);
    QLineEdit* editor = list.ActiveCell();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("three"));
    // The cell ends as "x", not "threex", so the editor opens with its text selected and typing
    // replaces it.
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(list.Cell(1, 0), QStringLiteral("x"));
    // A user edit raises TextChange first and LostFocus after it.
    QCOMPARE(list.events, (QStringList { "CellTextChange 1 0", "CellLostFocus 1 0" }));
    QTRY_VERIFY(!list.ActiveCell());
}

void TestListBox::escapeRestoresText()
{
    QWidget window;
    RecordingList list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(1);
    list.AddRow(QStringLiteral("keep"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list.events.clear();

    list.EditCell(0, 0);
    QVERIFY(list.ActiveCell());
    QTest::keyClicks(list.ActiveCell(), QStringLiteral("zzz"));
    QTest::keyClick(list.ActiveCell(), Qt::Key_Escape);
    QTRY_VERIFY(!list.ActiveCell());
    QCOMPARE(list.Cell(0, 0), QStringLiteral("keep"));
    // Escape puts the old text back and raises only LostFocus.
    QCOMPARE(list.events, (QStringList { "CellLostFocus 0 0" }));

    // Committing an unchanged text is no change either.
    list.events.clear();
    list.EditCell(0, 0);
    QTest::keyClick(list.ActiveCell(), Qt::Key_Return);
    QTRY_VERIFY(!list.ActiveCell());
    QCOMPARE(list.events, (QStringList { "CellLostFocus 0 0" }));
}

void TestListBox::mouseDownComesFirstAndCanConsume_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("contextual");
    QTest::addColumn<bool>("selects");
    QTest::addRow("secondary-consumed") << int(Qt::RightButton) << true << true << false;
    QTest::addRow("secondary-passed-on") << int(Qt::RightButton) << false << true << true;
    QTest::addRow("primary-consumed") << int(Qt::LeftButton) << true << false << false;
    QTest::addRow("primary-passed-on") << int(Qt::LeftButton) << false << false << true;
}

void TestListBox::mouseDownComesFirstAndCanConsume()
{
    QFETCH(int, button);
    QFETCH(bool, answer);
    QFETCH(bool, contextual);
    QFETCH(bool, selects);

    QWidget window;
    RecordingList list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(2);
    for (int i = 0; i < 3; ++i)
        list.AddRow(QString::number(i));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list.events.clear();
    list.mouseDownAnswer = answer;

    const QPoint p = cellCenter(list, 1, 1);
    QTest::mouseClick(list.viewport(), Qt::MouseButton(button), {}, p);
    QCOMPARE(list.events.value(0), QStringLiteral("MouseDown"));
    QCOMPARE(list.sawContextual, contextual);
    // MouseDown runs before the press changes the selection, whatever the button.
    QCOMPARE(list.selCountAtMouseDown, 0); // raised before any selection change
    // The hook's y counts from the top of the list, headings included, not from the viewport.
    QCOMPARE(list.lastMouseDown, QPoint(p.x(), p.y() + list.HeaderHeight()));
    // A consumed press stops both the CellClick hook and the selection change.
    QCOMPARE(list.events.contains(QStringLiteral("CellClick 1 1")), !answer);
    QCOMPARE(list.Selected(1), selects);
}

void TestListBox::pressOnHeadingArrivesWithHeadingY()
{
    QWidget window;
    RecordingList list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(2);
    list.AddRow(QStringLiteral("1"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list.events.clear();
    list.mouseDownAnswer = true;

    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(20, 5));
    QCOMPARE(list.events, QStringList { "MouseDown" });
    QVERIFY(list.sawContextual);
    QVERIFY(list.HeaderHeight() > 0);
    QVERIFY(list.lastMouseDown.y() <= list.HeaderHeight());
    // A press on the headings arrives with its header y unchanged, which stays within
    // HeaderHeight, and the same point maps to no row.
    QCOMPARE(list.lastMouseDown, QPoint(20, 5));
    QCOMPARE(list.RowFromXY(20, 5), -1);
}

void TestListBox::headingClickSorts()
{
    QWidget window;
    RecordingList list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(2);
    list.setRowSelectionType(ListBox::SelectionTypes::Multiple);
    list.compareColumn = 1;
    const QStringList numbers { "10", "2", "9", "0" };
    const QStringList names { "b", "D", "a", "c" };
    for (int i = 0; i < numbers.size(); ++i) {
        list.AddRow(QStringList { names[i], numbers[i] });
        list.setRowTag(i, numbers[i] + QStringLiteral("-tag"));
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Row 0 holds "10"; after sorting it is row 3, and the selection moves with it.
    list.setSelected(0, true); // the "10" row

    QHeaderView* header = list.horizontalHeader();
    const QPoint onColumn1(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onColumn1);
    // Sorting uses Event_CompareRows, so the numbers are in numeric order, and each row's tag
    // moves with its row.
    QCOMPARE(columnTexts(list, 1), (QStringList { "0", "2", "9", "10" }));
    for (int r = 0; r < list.ListCount(); ++r)
        QCOMPARE(list.RowTag(r).toString(), list.Cell(r, 1) + QStringLiteral("-tag"));
    QVERIFY(list.Selected(3));
    QCOMPARE(list.SelCount(), 1);

    // A second click turns the order round.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onColumn1);
    QCOMPARE(columnTexts(list, 1), (QStringList { "10", "9", "2", "0" }));

    // Without a comparison of its own a column sorts as text, ignoring case.
    const QPoint onColumn0(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onColumn0);
    // The last click made column 1 descending, yet a click on another column sorts ascending; "D"
    // comes last because case is ignored.
    QCOMPARE(columnTexts(list, 0), (QStringList { "a", "b", "c", "D" }));
}

void TestListBox::sortingCanBeSwitchedOff()
{
    QWidget window;
    ListBox list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(1);
    list.setHeadingClickSorts(false);
    for (const char* t : { "c", "a", "b" })
        list.AddRow(QString::fromLatin1(t));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(columnTexts(list, 0), (QStringList { "c", "a", "b" }));
}

void TestListBox::rowDragCarriesText_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("carried");
    QTest::addRow("drag-starts") << true << true << "first name";
    QTest::addRow("hook-refuses") << true << false << "";
    QTest::addRow("dragging-off") << false << true << "";
}

void TestListBox::rowDragCarriesText()
{
    QFETCH(bool, allow);
    QFETCH(bool, answer);
    QFETCH(QString, carried);

    QWidget window;
    RecordingList list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(1);
    list.AddRow(QStringLiteral("first name"));
    list.AddRow(QStringLiteral("last name"));
    list.setAllowRowDragging(allow);
    list.dragText = QStringLiteral("first name");
    list.dragAnswer = answer;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPoint start = cellCenter(list, 0, 0);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, start);
    // A 40-pixel move goes past the usual start-drag distance.
    QTest::mouseMove(list.viewport(), start + QPoint(40, 0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, start + QPoint(40, 0));
    // A drag runs only when dragging is allowed and the hook agrees. With dragging off, the hook
    // is not called at all.
    QCOMPARE(list.draggedOut, carried);
    QCOMPARE(list.events.contains(QStringLiteral("DragRow 0")), allow);
}

void TestListBox::dropDeliversTextAndPoint()
{
    QWidget window;
    RecordingList list(&window);
    // The list is offset from the window's corner so that the drop point must be mapped, not just
    // copied.
    list.setGeometry(30, 40, 300, 200);
    list.setColumnCount(2);
    list.AcceptTextDrop();
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list.events.clear();

    const QPoint at(50, 20);
    QMimeData withText;
    withText.setText(QStringLiteral("first name"));
    QDragEnterEvent enter(at, Qt::CopyAction, &withText, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &withText, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &drop);
    QCOMPARE(list.events, QStringList { "DropObject" });
    QCOMPARE(list.dropped.Text, QStringLiteral("first name"));
    const QPoint inWindow = list.viewport()->mapTo(&window, at);
    // DropLeft and DropTop are in window coordinates: the viewport point plus the list's position
    // and the viewport's offset within it.
    QCOMPARE(QPoint(list.dropped.DropLeft, list.dropped.DropTop), inWindow);

    list.events.clear();
    QMimeData noText;
    noText.setData(QStringLiteral("application/octet-stream"), "x");
    QDragEnterEvent enter2(at, Qt::CopyAction, &noText, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &enter2);
    // Data without text is refused at entry, and a drop of it raises no hook.
    QVERIFY(!enter2.isAccepted());
    QDropEvent drop2(at, Qt::CopyAction, &noText, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &drop2);
    QVERIFY(list.events.isEmpty());
}

void TestListBox::paintingHooks()
{
    QWidget window;
    ListBox list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(2);
    list.setColumnWidths(QStringLiteral("100,100"));
    list.setRowSelectionType(ListBox::SelectionTypes::Multiple);
    for (int i = 0; i < 3; ++i)
        list.AddRow(QStringList { QStringLiteral("WWWWWW"), QStringLiteral("WWWWWW") });
    const QColor green(0x22, 0xDD, 0x22);
    list.handlers.CellBackgroundPaint = [&](ListBox&, Graphics& g, int row, int column) {
        // Returning false for column 1 and for row 2 leaves those cells to the list's own
        // painting.
        if (column != 0 || row == 2)
            return false;
        g.setForeColor(green);
        // Graphics covers just the cell, so (0, 0) and its width and height fill that cell alone.
        g.fillRect(0, 0, g.width(), g.height());
        return true;
    };
    list.handlers.CellTextPaint = [](ListBox&, Graphics&, int row, int column, int, int) {
        return row == 1 && column == 1; // this cell's text is left out
    };
    // Rows 0 and 2 are selected, so the check can see whether the hook's green covers a selection
    // highlight.
    list.setSelected(0, true);
    list.setSelected(2, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = list.viewport()->grab().toImage();
    auto rect = [&](int r, int c) { return list.visualRect(list.model()->index(r, c)); };
    auto countColour = [&](const QRect& area, auto predicate) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += predicate(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // Either palette group's highlight is accepted, since the window may or may not be active when
    // it is grabbed.
    const QColor highlight = list.palette().color(QPalette::Inactive, QPalette::Highlight);
    const QColor active = list.palette().color(QPalette::Active, QPalette::Highlight);
    auto isHighlight = [&](const QColor& c) { return c == highlight || c == active; };
    auto isGreen = [&](const QColor& c) { return c == green; };
    const QColor base = list.palette().color(QPalette::Base);

    // Background hook answered: the cell is green, also on a selected row.
    QCOMPARE(image.pixelColor(rect(0, 0).topLeft() + QPoint(1, 1)), green);
    QCOMPARE(image.pixelColor(rect(1, 0).topLeft() + QPoint(1, 1)), green);
    // Not answered: a selected row keeps its highlight, others the base colour.
    QVERIFY(isHighlight(image.pixelColor(rect(2, 0).topLeft() + QPoint(1, 1))));
    QVERIFY(isHighlight(image.pixelColor(rect(0, 1).topLeft() + QPoint(1, 1))));
    QCOMPARE(image.pixelColor(rect(1, 1).topLeft() + QPoint(1, 1)), base);
    // The area below the last row is never handed to the hook.
    const QPoint below(rect(2, 0).left() + 2, rect(2, 0).bottom() + 10);
    QVERIFY(!isGreen(image.pixelColor(below)));
    // Text hook answered True: no text pixels; elsewhere the list drew its text.
    auto notBase = [&](const QColor& c) { return c != base; };
    // Row 1 is not selected, and with the text hook answering true for this cell, every pixel
    // stays the base colour.
    QCOMPARE(countColour(rect(1, 1), notBase), 0);
    // Cell (1, 0) gets green from the hook and text from the list, so some pixels are not green.
    QVERIFY(countColour(rect(1, 0), [&](const QColor& c) { return !isGreen(c); }) > 0);
}

void TestListBox::pointsToRowsAndColumns()
{
    QWidget window;
    ListBox list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(3);
    list.setColumnWidths(QStringLiteral("50,60,70"));
    list.setDefaultRowHeight(20);
    for (int i = 0; i < 3; ++i)
        list.AddRow(QString::number(i));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int h = list.HeaderHeight();
    QCOMPARE(list.RowFromXY(10, h + 5), 0);
    // With 20-pixel rows, h + 45 falls in row 2, and h + 65 lies past the three rows' 60 pixels.
    QCOMPARE(list.RowFromXY(10, h + 45), 2);
    QCOMPARE(list.RowFromXY(10, h + 65), -1); // below the last row
    QCOMPARE(list.RowFromXY(10, h - 1), -1); // on the headings
    QCOMPARE(list.ColumnFromXY(10, h + 5), 0);
    QCOMPARE(list.ColumnFromXY(55, h + 5), 1);
    // The columns start at about 0, 50 and 110; x = 115 finds column 2 even at y = 2, on the
    // headings.
    QCOMPARE(list.ColumnFromXY(115, 2), 2);
    QCOMPARE(list.ColumnFromXY(250, h + 5), -1);
}

void TestListBox::openIsRaisedOnce()
{
    QWidget window;
    RecordingList list(&window);
    list.RaiseOpen();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.hide();
    window.show();
    // Calling RaiseOpen before the list is shown does not add a second Open, and showing it again
    // after hiding does not raise one either.
    QCOMPARE(list.events.count(QStringLiteral("Open")), 1);

    QWidget window2;
    RecordingList shownFirst(&window2);
    window2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window2));
    // A list that never called RaiseOpen still raises Open once, when it is first shown.
    QCOMPARE(shownFirst.events.count(QStringLiteral("Open")), 1);
}

void TestListBox::hoverHooks()
{
    QWidget window;
    ListBox list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(1);
    QStringList seen;
    list.handlers.MouseEnter = [&](ListBox&) { seen << QStringLiteral("enter"); };
    list.handlers.MouseMove
        = [&](ListBox&, int x, int y) { seen << QStringLiteral("move %1 %2").arg(x).arg(y); };
    list.handlers.MouseExit = [&](ListBox&) { seen << QStringLiteral("exit"); };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    seen.clear();

    // Moving in from outside enters the list first.
    QTest::mouseMove(list.viewport(), QPoint(40, 30));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&list, &leave);
    // MouseMove's y also counts from the top of the list, headings included, like MouseDown's.
    QCOMPARE(seen,
        (QStringList {
            "enter", QStringLiteral("move 40 %1").arg(30 + list.HeaderHeight()), "exit" }));
}

void TestListBox::doubleClickAndSelectionChange()
{
    QWidget window;
    ListBox list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(1);
    list.AddRow(QStringLiteral("a"));
    list.AddRow(QStringLiteral("b"));
    int changes = 0;
    int doubleClicks = 0;
    int selectedAtDoubleClick = -2;
    list.handlers.Change = [&](ListBox&) { ++changes; };
    list.handlers.DoubleClick = [&](ListBox& l) {
        ++doubleClicks;
        selectedAtDoubleClick = l.ListIndex();
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    list.setListIndex(0);
    // Selecting by code raises Change as well.
    QCOMPARE(changes, 1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cellCenter(list, 1, 0));
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(selectedAtDoubleClick, 1);
    // The double click selects row 1 before DoubleClick runs, and the two clicks on one row add
    // only one Change.
    QCOMPARE(changes, 2);
    QVERIFY(!list.ActiveCell()); // a double click opens no editor by itself
}

void TestListBox::throwingHookCountsAsNotHandled()
{
    QWidget window;
    ListBox list(&window);
    list.setGeometry(0, 0, 300, 200);
    list.setColumnCount(1);
    list.AddRow(QStringLiteral("a"));
    list.AddRow(QStringLiteral("b"));
    list.handlers.MouseDown
        = [](ListBox&, int, int) -> bool { throw RuntimeException(QStringLiteral("hook failed")); };
    list.handlers.CellBackgroundPaint = [](ListBox&, Graphics& g, int, int) -> bool {
        g.setForeColor(Qt::red);
        g.fillRect(0, 0, g.width(), g.height());
        throw RuntimeException(QStringLiteral("paint failed"));
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The guard counts each exception it absorbs from a hook, so comparing against the count taken
    // here shows the hook's throw was absorbed.
    const int absorbed = guardedAbsorbedCount();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cellCenter(list, 1, 0));
    QVERIFY(list.Selected(1)); // the press went on as if the hook had answered False
    QVERIFY(guardedAbsorbedCount() > absorbed);
    // The background hook throws for every cell, yet painting still finishes and yields an image.
    const QImage image = list.viewport()->grab().toImage();
    QVERIFY(!image.isNull());
}

QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
