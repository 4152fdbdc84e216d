/*
 * Tests the ListboxExtensions helpers against ListBox and cEditableListbox: column-width
 * optimizing, mapping x positions, drop points and the pointer to columns and rows, row height and
 * visible-line counts, the vertical-bar test, and row and column removal. Most tests use a hidden
 * ListBox whose size is whatever resize sets. Tests that need real geometry, sideways scrolling or
 * window mapping use ShownList, which puts the list in a shown window and waits until it is
 * exposed. Expected widths are built from the text width in the list's own font plus 10 pixels,
 * and results are read back by splitting the comma-separated ColumnWidths string.
 */
#include "app/StringExtensions.h"
#include "contact/Contact.h"
#include "import/ListboxExtensions.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"

#include <QScrollBar>
#include <QTest>

using namespace ListboxExtensions;

namespace
{

// Measures text in pixels with the list's font name, size and bold flag, so expectations follow
// whatever font the list has; callers add the 10-pixel padding themselves.
qint64 measured(const ListBox& list, const QString& text)
{
    return StringExtensions::getWidthInPixel(
        text, list.FontName(), qint64(list.FontSize()), list.Bold());
}

// Turns a ColumnWidths string such as "40,52,61" into {40, 52, 61}; a part that is not a number
// becomes 0 through toLongLong, so an empty string gives the single entry 0.
QList<qint64> widthsOf(const QString& text)
{
    QList<qint64> out;
    for (const QString& part : text.split(QLatin1Char(',')))
        out << part.toLongLong();
    return out;
}

// A shown list inside a window, so widths and scroll bars are real.
struct ShownList {
    // Declared before list so it is built first and can be the list's parent; as parent it also
    // deletes the list.
    QWidget window;
    ListBox* list;

    // The window is 40 pixels larger each way so the list placed at (10,10) fits inside it;
    // waiting for exposure gives the list real on-screen geometry before a test measures it.
    explicit ShownList(int width, int height = 300)
    {
        window.resize(width + 40, height + 40);
        list = new ListBox(&window);
        list->setGeometry(10, 10, width, height);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class TestListboxExtensions : public QObject
{
    Q_OBJECT

private slots:
    void spareWidthIsSpread_data();
    void spareWidthIsSpread();
    void narrowListGetsWantedWidths();
    void noColumnsGivesEmptyWidths();
    void visibleVerticalBarSpreadsLess();
    void widthsWithinToleranceStay();
    void cellsAndPicturesWiden_data();
    void cellsAndPicturesWiden();
    void checkBoxColumnSizedByHeading();
    void repeatedTextsMeasuredAsEach();
    void columnFromX_data();
    void columnFromX();
    void dropPointToColumn_data();
    void dropPointToColumn();
    void rowHeightAndVisibleLines();
    void verticalBarTest();
    void removeSelectedRows();
    void removeNothingSelected();
    void deleteColumnMovesContents();
    void deleteLastOrMissingColumn_data();
    void deleteLastOrMissingColumn();
    void rowAndColumnUnderPointer();
    void missingListRaises();
};

// With ten columns, a spare of 25 adds 2 to each (25/10 truncated) and 19 adds 1; a spare of
// exactly 10 leaves the wanted widths unchanged, while 11 already adds 1.
void TestListboxExtensions::spareWidthIsSpread_data()
{
    QTest::addColumn<int>("spare");
    QTest::addColumn<int>("added");
    QTest::addRow("10-adds-nothing") << 10 << 0;
    QTest::addRow("11-adds-1") << 11 << 1;
    QTest::addRow("19-adds-1") << 19 << 1;
    QTest::addRow("25-adds-2") << 25 << 2;
}

void TestListboxExtensions::spareWidthIsSpread()
{
    QFETCH(int, spare);
    QFETCH(int, added);
    ListBox list; // hidden: its width is what we set
    list.setColumnCount(10);
    list.setHeadings(QStringLiteral("A\tBB\tCCC\tD\tE\tF\tG\tH\tI\tJ"));
    QList<qint64> wanted;
    qint64 sum = 0;
    // Each wanted width is the heading's text width plus 10; their sum is the list width with
    // nothing to spare.
    for (int c = 0; c < 10; ++c) {
        wanted << measured(list, list.Heading(c)) + 10;
        sum += wanted.last();
    }
    // The list is made exactly spare pixels wider than the wanted total, so that is what the
    // helper has to spread.
    list.resize(int(sum) + spare, 200);
    // Starting every column at width 1 keeps the result from coming from widths that were already
    // set.
    list.setColumnWidths(QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    optimizeColumnWidths(&list, 50);
    const QList<qint64> result = widthsOf(list.ColumnWidths());
    QCOMPARE(result.size(), 10);
    for (int c = 0; c < 10; ++c)
        QCOMPARE(result[c], wanted[c] + added);
}

// The list is only 50 wide, less than the wanted total, so each column must get exactly its wanted
// width and none is squeezed to fit.
void TestListboxExtensions::narrowListGetsWantedWidths()
{
    ListBox list;
    list.setColumnCount(3);
    list.setHeadings(QStringLiteral("first name\tlast name\tcompany"));
    list.resize(50, 200);
    optimizeColumnWidths(&list, 50);
    QStringList expected;
    for (int c = 0; c < 3; ++c)
        expected << QString::number(measured(list, list.Heading(c)) + 10);
    QCOMPARE(list.ColumnWidths(), expected.join(QLatin1Char(',')));
}

// With no columns, the helper replaces the earlier "40,40" with an empty string rather than
// keeping it.
void TestListboxExtensions::noColumnsGivesEmptyWidths()
{
    ListBox list;
    list.setColumnWidths(QStringLiteral("40,40"));
    optimizeColumnWidths(&list, 50);
    QCOMPARE(list.ColumnWidths(), QString());
}

// Fifty 20-pixel rows in a 100-high list force a vertical bar, and the spread is then taken from
// 400 minus 15 rather than from the full width.
void TestListboxExtensions::visibleVerticalBarSpreadsLess()
{
    ListBox list;
    list.setColumnCount(2);
    list.setHeadings(QStringLiteral("A\tB"));
    list.setDefaultRowHeight(20);
    list.resize(400, 100);
    for (int r = 0; r < 50; ++r)
        list.AddRow(QString());
    QVERIFY(IsVerticalScrollbarVisible(&list));
    const qint64 a = measured(list, QStringLiteral("A")) + 10;
    const qint64 b = measured(list, QStringLiteral("B")) + 10;
    optimizeColumnWidths(&list, 50);
    // Example: if a and b were 20 each, extra is (400 - 15 - 40) / 2 = 172; integer division drops
    // the odd pixel.
    const qint64 extra = (400 - 15 - a - b) / 2;
    QCOMPARE(list.ColumnWidths(), QStringLiteral("%1,%2").arg(a + extra).arg(b + extra));
}

// Widths 5 pixels off the wanted ones are left as set, but 6 off makes the helper rewrite them.
void TestListboxExtensions::widthsWithinToleranceStay()
{
    ShownList shown(600);
    ListBox& list = *shown.list;
    list.setColumnCount(2);
    list.setHeadings(QStringLiteral("first name\tlast name"));
    const qint64 a = measured(list, list.Heading(0)) + 10;
    const qint64 b = measured(list, list.Heading(1)) + 10;
    const QString within = QStringLiteral("%1,%2").arg(a + 5).arg(b);
    list.setColumnWidths(within);
    optimizeColumnWidths(&list, 50);
    QCOMPARE(list.ColumnWidths(), within);

    const QString outside = QStringLiteral("%1,%2").arg(a + 6).arg(b);
    list.setColumnWidths(outside);
    optimizeColumnWidths(&list, 50);
    QVERIFY(list.ColumnWidths() != outside);
}

// Each row names the cell's column, the text the helper should measure and how much a row picture
// adds: a 30-wide picture adds 46 in column 0 and nothing in column 1. Only a cell's first line
// counts, ended by CRLF or a lone LF.
void TestListboxExtensions::cellsAndPicturesWiden_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<QString>("measuredText");
    QTest::addColumn<int>("added");
    QTest::addRow("long-cell") << 1 << "a much longer cell text" << 0 << "a much longer cell text"
                               << 0;
    QTest::addRow("first-line-only")
        << 1 << "short\r\nand a very long second line of text" << 0 << "short" << 0;
    QTest::addRow("lone-lf-ends-line")
        << 1 << "short\nand a very long second line of text" << 0 << "short" << 0;
    QTest::addRow("picture-column-0") << 0 << "text" << 30 << "text" << 46;
    QTest::addRow("picture-other-column") << 1 << "text" << 30 << "text" << 0;
    // A cell of millions of characters is measured by the part a screen could show.
    const QString longLine(ListBox::kMaxShownChars * 4, QLatin1Char('m'));
    // The measured text is the first kMaxShownChars characters; a line end inside that prefix cuts
    // it shorter still, as the last row shows.
    const QString shown(ListBox::kMaxShownChars, QLatin1Char('m'));
    QTest::addRow("huge-single-line") << 1 << longLine << 0 << shown << 0;
    QTest::addRow("huge-first-line") << 1 << longLine + "\r\nshort" << 0 << shown << 0;
    QTest::addRow("line-end-within-the-prefix") << 1 << "mm\n" + longLine << 0 << "mm" << 0;
}

void TestListboxExtensions::cellsAndPicturesWiden()
{
    QFETCH(int, column);
    QFETCH(QString, cell);
    QFETCH(int, pictureWidth);
    QFETCH(QString, measuredText);
    QFETCH(int, added);
    ListBox list;
    list.setColumnCount(2);
    list.setHeadings(QStringLiteral("A\tB"));
    list.resize(10, 100); // no spare width
    // Turning the vertical bar off keeps its state from entering the result.
    list.setHasVerticalScrollbar(false);
    list.AddRow(QString());
    list.setCell(0, column, cell);
    // The picture belongs to row 0 whichever column holds the cell, so the picture-other-column
    // row shows that a picture widens only column 0.
    if (pictureWidth > 0) {
        QImage picture(pictureWidth, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        list.setRowPicture(0, picture);
    }
    // A row past lastRow is not measured.
    list.AddRow(QString());
    list.setCell(1, column, QStringLiteral("an extremely long text that would widen everything"));
    // The last argument of 0 puts row 1 past the measured rows, so its long text must not show up
    // in any width.
    optimizeColumnWidths(&list, 0);
    const QList<qint64> widths = widthsOf(list.ColumnWidths());
    const qint64 heading = measured(list, list.Heading(column)) + 10;
    const qint64 content = measured(list, measuredText) + added + 10;
    // The column takes the larger of the heading and content widths; for example, a heading of 20
    // and content of 35 gives 35.
    QCOMPARE(widths[column], std::max(heading, content));
}

void TestListboxExtensions::repeatedTextsMeasuredAsEach()
{
    // Texts that repeat down and across the columns, of one length but not one width: each
    // column is as wide as its own widest text, not as one measured before.
    ListBox list;
    list.setColumnCount(3);
    list.setHeadings(QStringLiteral("a\tb\tc"));
    list.resize(50, 200);
    const QStringList rows { QStringLiteral("iiii\tWWWW\tiiii"), QStringLiteral("WWWW\tiiii\tiiii"),
        QStringLiteral("iiii\tWWWW\tiiii") };
    for (const QString& row : rows)
        list.AddRow(row.split(QLatin1Char('\t')));
    optimizeColumnWidths(&list, 50);
    const qint64 narrow = measured(list, QStringLiteral("iiii")) + 10;
    const qint64 wide = measured(list, QStringLiteral("WWWW")) + 10;
    QVERIFY(wide > narrow);
    // WWWW appears in columns 0 and 1 and only iiii in column 2, so the expected widths are wide,
    // wide, narrow.
    QCOMPARE(widthsOf(list.ColumnWidths()), (QList<qint64> { wide, wide, narrow }));
}

// In a check-box column the long cell text is ignored and the heading alone sets the width; the
// helper also makes that column non-resizable and leaves the others resizable.
void TestListboxExtensions::checkBoxColumnSizedByHeading()
{
    ListBox list;
    list.setColumnCount(2);
    list.setHeadings(QStringLiteral("ok\tname"));
    list.setColumnType(0, ListBox::ColumnTypes::CheckBox);
    list.AddRow(QStringList { "a very long text in a check-box column", "x" });
    list.resize(10, 100);
    QVERIFY(list.ColumnResizable(0));
    optimizeColumnWidths(&list, 50);
    QCOMPARE(widthsOf(list.ColumnWidths()).value(0), measured(list, QStringLiteral("ok")) + 10);
    QVERIFY(!list.ColumnResizable(0));
    QVERIFY(list.ColumnResizable(1));
}

// Widths 50, 60 and 70 end at x 50, 110 and 180. An x on a column's right edge still belongs to
// that column, x below 0 maps to 0, and past 180 gives the column count, 3.
void TestListboxExtensions::columnFromX_data()
{
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("column");
    QTest::addRow("negative") << qint64(-5) << qint64(0);
    QTest::addRow("zero") << qint64(0) << qint64(0);
    QTest::addRow("right-edge-of-0") << qint64(50) << qint64(0);
    QTest::addRow("just-past-0") << qint64(51) << qint64(1);
    QTest::addRow("right-edge-of-last") << qint64(180) << qint64(2);
    QTest::addRow("beyond-last") << qint64(181) << qint64(3);
}

void TestListboxExtensions::columnFromX()
{
    QFETCH(qint64, x);
    QFETCH(qint64, column);
    ShownList shown(400);
    shown.list->setColumnCount(3);
    shown.list->setColumnWidths(QStringLiteral("50,60,70"));
    QCOMPARE(getColumnFromX(shown.list, x), column);
}

void TestListboxExtensions::dropPointToColumn_data()
{
    QTest::addColumn<int>("scroll");
    QTest::addRow("unscrolled") << 0;
    QTest::addRow("scrolled-sideways") << 150;
}

// The centre of every visible cell, mapped into window coordinates, must come back as its own
// column whether the list is unscrolled or scrolled 150 pixels sideways.
void TestListboxExtensions::dropPointToColumn()
{
    QFETCH(int, scroll);
    ShownList shown(300);
    ListBox& list = *shown.list;
    list.setColumnCount(5);
    list.setColumnWidths(QStringLiteral("100,100,100,100,100"));
    list.AddRow(QStringLiteral("x"));
    // Pending events are processed so the columns and row are laid out before scrolling; the next
    // check confirms the scroll position took.
    QCoreApplication::processEvents();
    list.setScrollPositionX(scroll);
    QCOMPARE(list.ScrollPositionX(), scroll);
    for (int k = 0; k < 5; ++k) {
        const QRect drawn = list.visualRect(list.model()->index(0, k));
        const int middle = drawn.center().x();
        if (middle < 0 || middle >= list.viewport()->width())
            continue; // scrolled out of sight
        const QPoint inWindow = list.viewport()->mapTo(&shown.window, QPoint(middle, 5));
        QCOMPARE(getColFromXYRelToWindow(&list, inWindow.x(), inWindow.y()), qint64(k));
    }
}

// With a fixed row height of 20, the visible lines are the list height less the header height,
// divided by 20; at 200 high with no heading that gives 10.
void TestListboxExtensions::rowHeightAndVisibleLines()
{
    ListBox list;
    list.resize(300, 200);
    list.setDefaultRowHeight(20);
    QCOMPARE(getRowHeight(&list), qint64(20));
    QCOMPARE(getNumOfVisibleLines(&list), qint64((200 - list.HeaderHeight()) / 20));
    list.setHasHeading(false);
    QCOMPARE(getNumOfVisibleLines(&list), qint64(10));

    // -1 switches to the font-based height, which is compared with what a 1x1 Picture's graphics
    // reports for text size 0 and then for size 24.
    list.setDefaultRowHeight(-1);
    PicturePtr probe = Picture::create(1, 1);
    probe->graphics().setTextSize(0);
    const qint64 systemHeight = qint64(probe->graphics().textHeight());
    QCOMPARE(getRowHeight(&list), systemHeight);
    list.setFontSize(24);
    probe->graphics().setTextSize(24);
    QCOMPARE(getRowHeight(&list), qint64(probe->graphics().textHeight()));
    QVERIFY(getRowHeight(&list) > systemHeight);
}

// Ten 20-pixel rows exactly fill 200 pixels and need no bar, while an eleventh does; turning the
// bar off hides it even with overflow.
void TestListboxExtensions::verticalBarTest()
{
    ListBox list;
    list.resize(300, 200);
    list.setHasHeading(false);
    list.setDefaultRowHeight(20); // ten lines
    for (int r = 0; r < 10; ++r)
        list.AddRow(QString());
    QVERIFY(!IsVerticalScrollbarVisible(&list));
    list.AddRow(QString());
    QVERIFY(IsVerticalScrollbarVisible(&list));
    list.setHasVerticalScrollbar(false);
    QVERIFY(!IsVerticalScrollbarVisible(&list));
}

// Removing rows 1 and 3 must move each kept row's cells, cell tags and contact up with it and
// leave nothing selected.
void TestListboxExtensions::removeSelectedRows()
{
    cEditableListbox grid;
    std::vector<std::shared_ptr<Contact>> contacts;
    for (int r = 0; r < 5; ++r) {
        grid.AddRow(QStringList { QStringLiteral("row %1").arg(r), QStringLiteral("b%1").arg(r) });
        contacts.push_back(std::make_shared<Contact>());
        grid.setContact(contacts.back(), r);
        grid.setCellTag(r, 1, QStringLiteral("tag %1").arg(r));
    }
    grid.setSelected(1, true);
    grid.setSelected(3, true);
    ListboxExtensions::removeSelectedRows(&grid);
    QCOMPARE(grid.ListCount(), 3);
    const int kept[] = { 0, 2, 4 };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(grid.Cell(i, 0), QStringLiteral("row %1").arg(kept[i]));
        QCOMPARE(grid.CellTag(i, 1).toString(), QStringLiteral("tag %1").arg(kept[i]));
        QCOMPARE(grid.getContact(i), contacts[kept[i]]);
    }
    QCOMPARE(grid.SelCount(), 0);
    QCOMPARE(contacts[1].use_count(), 1); // the removed rows' contacts went with them
}

// With nothing selected, the helper removes no rows and keeps their order.
void TestListboxExtensions::removeNothingSelected()
{
    ListBox list;
    list.setColumnCount(1);
    for (int r = 0; r < 3; ++r)
        list.AddRow(QString::number(r));
    ListboxExtensions::removeSelectedRows(&list);
    QCOMPARE(list.ListCount(), 3);
    QCOMPARE(list.Cell(2, 0), QStringLiteral("2"));
}

// Deleting column 2 of five moves headings, cells, cell tags and column tags left by one and
// leaves the last position without tags. Widths and resizability stay with positions, so position
// 3 is still 40 wide and fixed.
void TestListboxExtensions::deleteColumnMovesContents()
{
    ShownList shown(600);
    ListBox& list = *shown.list;
    list.setColumnCount(5);
    list.setHeadings(QStringLiteral("A\tB\tC\tD\tE"));
    list.setColumnWidths(QStringLiteral("10,20,30,40,50"));
    list.setColumnResizable(3, false);
    for (int r = 0; r < 3; ++r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(r);
        list.AddRow(cells);
        list.setCellTag(r, 3, QStringLiteral("hit %1").arg(r));
    }
    list.setColumnTag(4, QStringLiteral("$\u00A7E"));
    ListboxExtensions::deleteColumn(&list, 2);
    QCOMPARE(list.ColumnCount(), 4);
    QCOMPARE(list.Heading(2), QStringLiteral("D"));
    QCOMPARE(list.Heading(3), QStringLiteral("E"));
    QCOMPARE(list.ColumnTag(3).toString(), QStringLiteral("$\u00A7E"));
    QVERIFY(!list.ColumnTag(2).isValid());
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(list.Cell(r, 1), QStringLiteral("B%1").arg(r));
        QCOMPARE(list.Cell(r, 2), QStringLiteral("D%1").arg(r));
        QCOMPARE(list.Cell(r, 3), QStringLiteral("E%1").arg(r));
        QCOMPARE(list.CellTag(r, 2).toString(), QStringLiteral("hit %1").arg(r));
        QVERIFY(!list.CellTag(r, 3).isValid());
    }
    // Widths and resizability stay with their positions.
    QCOMPARE(list.ColumnWidthActual(2), 30);
    QCOMPARE(list.ColumnWidthActual(3), 40);
    QVERIFY(!list.ColumnResizable(3));
}

// Deleting the last index drops that column, while an index equal to or past the count leaves all
// three columns and their contents.
void TestListboxExtensions::deleteLastOrMissingColumn_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<int>("columnsAfter");
    QTest::addRow("last") << qint64(2) << 2;
    QTest::addRow("at-count") << qint64(3) << 3;
    QTest::addRow("past-count") << qint64(7) << 3;
}

void TestListboxExtensions::deleteLastOrMissingColumn()
{
    QFETCH(qint64, column);
    QFETCH(int, columnsAfter);
    ListBox list;
    list.setColumnCount(3);
    list.setHeadings(QStringLiteral("A\tB\tC"));
    list.AddRow(QStringList { "a", "b", "c" });
    ListboxExtensions::deleteColumn(&list, column);
    QCOMPARE(list.ColumnCount(), columnsAfter);
    QCOMPARE(list.Cell(0, 0) + list.Cell(0, 1), QStringLiteral("ab"));
    QCOMPARE(list.Heading(1), QStringLiteral("B"));
}

void TestListboxExtensions::rowAndColumnUnderPointer()
{
    ShownList shown(300);
    ListBox& list = *shown.list;
    list.setColumnCount(2);
    list.setColumnWidths(QStringLiteral("100,100"));
    list.setDefaultRowHeight(20);
    for (int r = 0; r < 3; ++r)
        list.AddRow(QString::number(r));
    QPoint pointer;
    // The pointer is read from the captured point so each check can place it; the source is
    // cleared with an empty function at the end.
    setPointerPositionSource([&] { return pointer; });
    const QPoint windowOrigin = shown.window.mapToGlobal(QPoint(0, 0));
    auto listPoint
        = [&](int x, int y) { return windowOrigin + QPoint(list.Left() + x, list.Top() + y); };

    // x 150 lies in the second 100-pixel column, and 25 pixels below the header lies in row 1 of
    // 20-pixel rows.
    pointer = listPoint(150, list.HeaderHeight() + 25);
    QCOMPARE(getRowFromCurMousePosition(&list), qint64(1));
    QCOMPARE(getColFromCurMousePosition(&list), qint64(1));
    // 200 pixels below the header is past the three rows, so no row is found; later, x 250 is past
    // both columns, so no column is found.
    pointer = listPoint(50, list.HeaderHeight() + 200);
    QVERIFY(getRowFromCurMousePosition(&list) < 0);
    pointer = listPoint(250, list.HeaderHeight() + 5);
    QVERIFY(getColFromCurMousePosition(&list) < 0);
    setPointerPositionSource({});
}

// Each helper throws NilObjectException when given a null list.
void TestListboxExtensions::missingListRaises()
{
    QVERIFY_THROWS_EXCEPTION(NilObjectException, optimizeColumnWidths(nullptr, 50));
    QVERIFY_THROWS_EXCEPTION(NilObjectException, ListboxExtensions::removeSelectedRows(nullptr));
    QVERIFY_THROWS_EXCEPTION(NilObjectException, getColumnFromX(nullptr, 0));
}

QTEST_MAIN(TestListboxExtensions)
#include "tst_listboxextensions.moc"
