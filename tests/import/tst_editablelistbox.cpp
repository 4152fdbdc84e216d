/*
 * Exercises cEditableListbox, the import grid. It covers the letter headings and how they tell
 * assigned columns apart, heading search, reset, search-hit tags on cells and rows, and contacts
 * kept per row and made on a row's first read. It also covers click-to-edit inside a selection and
 * the green hit painting that a preference turns on. The widget tests show the grid in a window
 * and read colours from a grab of its viewport. The hit-marking preference is application-wide, so
 * each test that sets it turns it off again at the end.
 */
#include "app/App.h"
#include "app/cPrefs.h"
#include "contact/Contact.h"
#include "import/ListboxExtensionsSearch.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"

#include <QHeaderView>
#include <QTest>

namespace
{

QStringList headings(const ListBox& list)
{
    QStringList out;
    for (int c = 0; c < list.ColumnCount(); ++c)
        out << list.Heading(c);
    return out;
}

void setMarkHits(bool on)
{
    App::instance().Prefs().setBooleanValue(cEditableListbox::kMarkHitCellsPref, on);
}

} // namespace

class TestEditableListbox : public QObject
{
    Q_OBJECT

private slots:
    void freshGrid();
    void letterHeadings_data();
    void letterHeadings();
    void assignedColumns_data();
    void assignedColumns();
    void firstUnassignedColumn_data();
    void firstUnassignedColumn();
    void findHeading_data();
    void findHeading();
    void resetKeepsColumns();
    void searchHitParts_data();
    void searchHitParts();
    void resetSearchHitsKeepsContacts();
    void searchMakesContactsOfMarkedRowsOnly();
    void contacts();
    void clickToEdit();
    void hitBackground_data();
    void hitBackground();
    void headingClickSortsNothing();
};

void TestEditableListbox::freshGrid()
{
    cEditableListbox grid;
    QCOMPARE(grid.ColumnCount(), 10);
    QCOMPARE(headings(grid), (QStringList { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" }));
    QVERIFY(!grid.IsInEditMode);
    QVERIFY(!grid.HeadingClickSorts());
    QCOMPARE(grid.RowSelectionType(), ListBox::SelectionTypes::Multiple);
}

void TestEditableListbox::letterHeadings_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("heading");
    // Letters repeat rather than count: index 27 is 27 mod 26 = 1, so B, taken 27 / 26 + 1 = 2
    // times; 53 is B three times. A negative index gives empty.
    QTest::addRow("negative") << -1 << "";
    QTest::addRow("first") << 0 << "A";
    QTest::addRow("last-single") << 25 << "Z";
    QTest::addRow("first-double") << 26 << "AA";
    QTest::addRow("bb-not-ab") << 27 << "BB";
    QTest::addRow("cc") << 28 << "CC";
    QTest::addRow("last-double") << 51 << "ZZ";
    QTest::addRow("first-triple") << 52 << "AAA";
    QTest::addRow("bbb") << 53 << "BBB";
}

void TestEditableListbox::letterHeadings()
{
    QFETCH(int, index);
    QFETCH(QString, heading);
    QCOMPARE(cEditableListbox::getExcelLikeHeaderForColumnIndex(index), heading);
}

void TestEditableListbox::assignedColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("assigned");
    // A column is unassigned only when its heading equals its own letters exactly. So lower case
    // a, AB at column 27 (whose letters are BB) and an empty heading all count as assigned.
    QTest::addRow("lower-case-letter") << 0 << "a" << false;
    QTest::addRow("own-letters") << 27 << "BB" << false;
    QTest::addRow("ab-at-27") << 27 << "AB" << true;
    QTest::addRow("field-name") << 3 << "first name" << true;
    QTest::addRow("empty") << 2 << "" << true;
}

void TestEditableListbox::assignedColumns()
{
    QFETCH(int, column);
    QFETCH(QString, heading);
    QFETCH(bool, assigned);
    cEditableListbox grid;
    grid.setColumnCount(30);
    grid.setHeading(column, heading);
    QCOMPARE(grid.hasColumnBeenAssigned(column), assigned);
}

void TestEditableListbox::firstUnassignedColumn_data()
{
    QTest::addColumn<QString>("unassigned"); // letter of the one column left unassigned, or ""
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("columns");
    // With every column assigned, append adds column K and returns its index 10; without append it
    // gives -1. A free D is found at 3 either way and adds nothing.
    QTest::addRow("all-assigned-no-append") << "" << false << -1 << 10;
    QTest::addRow("all-assigned-append") << "" << true << 10 << 11;
    QTest::addRow("only-d-no-append") << "D" << false << 3 << 10;
    QTest::addRow("only-d-append") << "D" << true << 3 << 10;
}

void TestEditableListbox::firstUnassignedColumn()
{
    QFETCH(QString, unassigned);
    QFETCH(bool, append);
    QFETCH(int, result);
    QFETCH(int, columns);
    cEditableListbox grid;
    grid.AddRow(QStringLiteral("x"));
    // Every heading but the named letter is set to a field name; an empty name assigns all ten.
    for (int c = 0; c < 10; ++c)
        if (grid.Heading(c) != unassigned)
            grid.setHeading(c, QStringLiteral("field %1").arg(c));
    QCOMPARE(grid.getFirstUnassignedColumn(append), result);
    QCOMPARE(grid.ColumnCount(), columns);
    // The added column carries its letter, no tag and an empty cell for the existing row, and it
    // counts as unassigned.
    if (columns == 11) {
        QCOMPARE(grid.Heading(10), QStringLiteral("K"));
        QVERIFY(!grid.ColumnTag(10).isValid());
        QCOMPARE(grid.Cell(0, 10), QString());
        QVERIFY(!grid.hasColumnBeenAssigned(10));
    }
}

void TestEditableListbox::findHeading_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("found");
    // Matching ignores case and includes the start column; starting past the match or at the
    // column count finds nothing.
    QTest::addRow("other-case") << "FIRST NAME" << 0 << 4;
    QTest::addRow("from-its-column") << "first name" << 4 << 4;
    QTest::addRow("start-past-it") << "first name" << 5 << -1;
    QTest::addRow("start-at-count") << "J" << 10 << -1;
    QTest::addRow("letter") << "c" << 0 << 2;
    QTest::addRow("missing") << "last name" << 0 << -1;
}

void TestEditableListbox::findHeading()
{
    QFETCH(QString, heading);
    QFETCH(int, start);
    QFETCH(int, found);
    cEditableListbox grid;
    grid.setHeading(4, QStringLiteral("first name"));
    QCOMPARE(grid.findHeading(heading, start), found);
    // hasHeading takes no start, so it is checked only against searches from column 0.
    if (start == 0)
        QCOMPARE(grid.hasHeading(heading), found >= 0);
}

void TestEditableListbox::resetKeepsColumns()
{
    cEditableListbox grid;
    grid.setColumnCount(15);
    grid.setColumnTag(3, QStringLiteral("$\u00A7D"));
    for (int c = 0; c < 15; ++c)
        grid.setHeading(c, QStringLiteral("field %1").arg(c));
    for (int r = 0; r < 3; ++r) {
        grid.AddRow(QStringLiteral("row"));
        grid.setContact(std::make_shared<Contact>(), r);
    }
    grid.setColumnWidths(QStringLiteral("50"));
    // Reset empties the rows and widths and rewrites the first ten headings to letters. The column
    // count and tags stay, and the extra columns read as unassigned.
    grid.reset();
    QCOMPARE(grid.ColumnCount(), 15);
    QCOMPARE(grid.ListCount(), 0);
    QCOMPARE(headings(grid).mid(0, 10),
        (QStringList { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" }));
    for (int c = 10; c < 15; ++c)
        QVERIFY(!grid.hasColumnBeenAssigned(c));
    QCOMPARE(grid.ColumnTag(3).toString(), QStringLiteral("$\u00A7D"));
    QCOMPARE(grid.ColumnWidths(), QString());
}

void TestEditableListbox::searchHitParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QVariant>("tag");
    const QString eleven = QStringLiteral("Hello World");
    // The start is 1-based: start 7 in Hello World leaves six characters before the hit, so the
    // parts are before, hit and after. Start 10 runs past the end, and the hit is cut to ld.
    QTest::addRow("hit-at-end") << eleven << 7 << 5
                                << QVariant(QStringList { "Hello ", "World", "" });
    QTest::addRow("hit-at-start") << eleven << 1 << 5
                                  << QVariant(QStringList { "", "Hello", " World" });
    QTest::addRow("hit-runs-past-end")
        << eleven << 10 << 5 << QVariant(QStringList { "Hello Wor", "ld", "" });
    // Start 0, or an empty cell, tags the whole cell with a plain marker instead of parts; a start
    // past the end keeps all the text in the first part.
    QTest::addRow("start-zero") << eleven << 0 << 3 << QVariant(QStringLiteral("IsHitCell"));
    QTest::addRow("empty-cell") << "" << 1 << 0 << QVariant(QStringLiteral("IsHitCell"));
    QTest::addRow("start-past-end")
        << eleven << 20 << 3 << QVariant(QStringList { eleven, "", "" });
}

void TestEditableListbox::searchHitParts()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QVariant, tag);
    cEditableListbox grid;
    // Row 0 stays untouched, to show that the hit marks only row 1.
    grid.AddRow(QStringLiteral("other"));
    grid.AddRow(QStringList { "a", text });
    QVERIFY(!grid.isHitRow(1));
    grid.setIsSearchHit(1, 1, start, length);
    QCOMPARE(grid.CellTag(1, 1), tag);
    QVERIFY(grid.isHitRow(1));
    QVERIFY(!grid.isHitRow(0));
    QVERIFY(!grid.CellTag(1, 0).isValid());
    QVERIFY(!grid.getContact(1)); // hit marks give no contact
}

void TestEditableListbox::resetSearchHitsKeepsContacts()
{
    cEditableListbox grid;
    auto contact = std::make_shared<Contact>();
    for (int r = 0; r < 4; ++r)
        grid.AddRow(QStringList { "Berlin", "Paris" });
    grid.setContact(contact, 1);
    // Two hits on different rows, one with a contact, all cleared together.
    grid.setIsSearchHit(1, 0, 2, 3);
    grid.setIsSearchHit(2, 1, 0, 0);
    grid.resetSearchHits();
    for (int r = 0; r < 4; ++r) {
        // After clearing, every row holds a row tag with IsHitRow set to false rather than no tag,
        // and no cell tag is left.
        QCOMPARE(grid.RowTag(r).metaType(), QMetaType::fromType<cEditableListbox::RowTagData>());
        QCOMPARE(grid.rowTagOf(r).IsHitRow, std::optional<bool>(false));
        for (int c = 0; c < grid.ColumnCount(); ++c)
            QVERIFY(!grid.CellTag(r, c).isValid());
    }
    QCOMPARE(grid.getContact(1), contact);
    QVERIFY(!grid.getContact(0));
}

void TestEditableListbox::searchMakesContactsOfMarkedRowsOnly()
{
    QWidget window;
    cEditableListbox grid(&window);
    grid.setGeometry(0, 0, 400, 300);
    for (int r = 0; r < 200; ++r)
        grid.AddRow(QStringList { QStringLiteral("r%1").arg(r), r == 1 ? "Müller" : "x" });
    QList<int> made;
    // The callback runs when a row's tag is first read; it records the row and gives it a contact,
    // so made lists every row read so far.
    grid.setRowTagsOnFirstRead([&](int row) {
        made << row;
        grid.setContact(std::make_shared<Contact>(), row);
    });

    // Clearing, counting and painting a large grid make no contact for rows without a hit.
    grid.resetSearchHits();
    QVERIFY(made.isEmpty());
    const ListboxExtensions::cListboxSearchMode mode(
        false, StringExtensions::eSearchMode::containsIgnoringCase);
    // Counting matches of ller finds the one hit in row 1, and only that row is read.
    QCOMPARE(ListboxExtensions::getNumOfHits(&grid, QStringLiteral("ller"), mode), qint64(1));
    QCOMPARE(made, QList<int> { 1 });
    setMarkHits(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage painted = grid.viewport()->grab().toImage();
    const QRect hitCell = grid.visualRect(grid.model()->index(1, 1));
    // The hit cell's top line is in the solid green the marks start with, and painting makes no
    // contact for other rows.
    QCOMPARE(painted.pixelColor(hitCell.left() + 2, hitCell.top()), QColor(0x22, 0xDD, 0x22));
    QCOMPARE(made, QList<int> { 1 });
    setMarkHits(false);

    const std::shared_ptr<Contact> contact = grid.getContact(1);
    QVERIFY(contact);
    QVERIFY(grid.isHitRow(1));
    QVERIFY(!grid.isHitRow(0));
    // Clearing again keeps row 1's contact and reads no new row.
    grid.resetSearchHits();
    QCOMPARE(made, QList<int> { 1 });
    QCOMPARE(grid.rowTagOf(1).IsHitRow, std::optional<bool>(false));
    QCOMPARE(grid.getContact(1), contact);
    QVERIFY(!grid.CellTag(1, 1).isValid());

    // A row first read later gets its contact then, and no hit.
    QVERIFY(grid.getContact(7));
    QCOMPARE(made, (QList<int> { 1, 7 }));
    QVERIFY(!grid.isHitRow(7));
}

void TestEditableListbox::contacts()
{
    cEditableListbox grid;
    grid.AddRow(QStringLiteral("a"));
    grid.AddRow(QStringLiteral("b"));
    // Row -1 answers no contact, while rows 2 and -2 throw OutOfBoundsException below.
    QVERIFY(!grid.getContact(-1));
    QVERIFY(!grid.getContact(0));
    auto first = std::make_shared<Contact>();
    auto second = std::make_shared<Contact>();
    grid.setContact(first, 0);
    QCOMPARE(grid.getContact(0), first);
    grid.setIsSearchHit(0, 0, 1, 1);
    QCOMPARE(grid.getContact(0), first); // hits keep the contact
    grid.setContact(second, 0);
    QCOMPARE(grid.getContact(0), second);
    QVERIFY(grid.isHitRow(0)); // and a new contact keeps the hit
    grid.setContact(nullptr, 0);
    QVERIFY(!grid.getContact(0));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, grid.getContact(2));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, grid.getContact(-2));

    // The contact record reads the same rows through its grid view.
    grid.setContact(first, 1);
    grid.setHeading(1, QStringLiteral("last name"));
    grid.setCell(1, 1, QStringLiteral("Weber"));
    const GridRowView& view = grid;
    // Row and column counts come back as qint64 and match the two rows and ten columns.
    QCOMPARE(view.rowCount(), qint64(2));
    QCOMPARE(view.columnCount(), qint64(10));
    QCOMPARE(view.heading(1), QStringLiteral("last name"));
    QCOMPARE(view.cellText(1, 1), QStringLiteral("Weber"));
    QCOMPARE(view.rowContact(1), first);
    QVERIFY(!view.rowContact(-1));
}

void TestEditableListbox::clickToEdit()
{
    QWidget window;
    cEditableListbox grid(&window);
    grid.setGeometry(0, 0, 500, 300);
    for (int r = 0; r < 6; ++r)
        grid.AddRow(QStringList { QStringLiteral("r%1").arg(r), QStringLiteral("x") });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (int r : { 1, 2, 3 })
        grid.setSelected(r, true);
    // Centre of a cell in viewport coordinates, where the mouse clicks land.
    auto centre = [&](int r, int c) { return grid.visualRect(grid.model()->index(r, c)).center(); };

    // Row 4 lies outside the selection of rows 1 to 3, so the press opens no editor.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(4, 0));
    QVERIFY(!grid.ActiveCell());
    QVERIFY(!grid.IsInEditMode);
    QVERIFY(grid.Selected(4)); // an ordinary press: the row is selected instead

    // Rows 1 to 3 are selected again and row 4 is dropped, so the next click lands inside a
    // selection of three.
    for (int r : { 1, 2, 3 })
        grid.setSelected(r, true);
    grid.setSelected(4, false);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(2, 1));
    QVERIFY(grid.ActiveCell());
    QVERIFY(grid.IsInEditMode);
    // Opening the editor keeps the whole selection and shows the cell's text.
    QCOMPARE(grid.SelCount(), 3);
    QVERIFY(grid.Selected(1) && grid.Selected(2) && grid.Selected(3));
    QCOMPARE(grid.ActiveCell()->text(), QStringLiteral("x"));

    // A click on another row closes the editor; QTRY waits, since it may close only after queued
    // events run.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(5, 0));
    QTRY_VERIFY(!grid.IsInEditMode);
    QTRY_VERIFY(!grid.ActiveCell());
}

void TestEditableListbox::hitBackground_data()
{
    QTest::addColumn<bool>("preference");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("green");
    // Row 0 has hits in cells 0 and 1, the latter a whole-cell hit on an empty cell; row 1 is
    // selected and hit; cell 2 of row 0 and all of row 2 have none.
    QTest::addRow("hit-cell") << true << 0 << 0 << true;
    QTest::addRow("whole-cell-hit") << true << 0 << 1 << true;
    QTest::addRow("hit-on-selected-row") << true << 1 << 0 << true;
    QTest::addRow("same-row-no-hit-cell") << true << 0 << 2 << false;
    QTest::addRow("row-without-hits") << true << 2 << 0 << false;
    QTest::addRow("preference-off") << false << 0 << 0 << false;
}

void TestEditableListbox::hitBackground()
{
    QFETCH(bool, preference);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, green);
    setMarkHits(preference);

    QWidget window;
    cEditableListbox grid(&window);
    grid.setGeometry(0, 0, 500, 300);
    grid.setDefaultRowHeight(20);
    for (int r = 0; r < 3; ++r)
        grid.AddRow(QStringList { "Berlin", "", "Paris" });
    grid.setIsSearchHit(0, 0, 2, 3);
    grid.setIsSearchHit(0, 1, 1, 0);
    grid.setIsSearchHit(1, 0, 0, 0);
    // A stale cell tag on a row whose hits were cleared marks nothing.
    grid.setCellTag(2, 0, QStringLiteral("IsHitCell"));
    // Selecting row 1 checks that the hit colour still shows over a selected row.
    grid.setSelected(1, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    // Pixels near the cell's right edge on its top and bottom lines show both ends of the vertical
    // gradient.
    const QColor top = image.pixelColor(cell.left() + cell.width() - 2, cell.top());
    const QColor bottom = image.pixelColor(cell.left() + cell.width() - 2, cell.bottom());
    if (green) {
        QCOMPARE(top, QColor(0x22, 0xDD, 0x22));
        // The gradient ends near (51, 221, 68) at the bottom line.
        QVERIFY2(bottom.red() >= 48 && bottom.blue() >= 64 && bottom.green() == 221,
            qPrintable(bottom.name()));
    } else {
        QVERIFY(top != QColor(0x22, 0xDD, 0x22));
        // Not green: either the green channel differs from the gradient's end or red is far above
        // it.
        QVERIFY(bottom.green() != 221 || bottom.red() > 100);
    }
    // Below the last row the grid is never green.
    const QRect last = grid.visualRect(grid.model()->index(2, 0));
    // Fifteen pixels below the last row is empty grid area.
    const QColor below = image.pixelColor(last.left() + 5, last.bottom() + 15);
    QVERIFY(below != QColor(0x22, 0xDD, 0x22));
    setMarkHits(false);
}

void TestEditableListbox::headingClickSortsNothing()
{
    QWidget window;
    cEditableListbox grid(&window);
    grid.setGeometry(0, 0, 500, 300);
    for (const char* t : { "c", "a", "b" })
        grid.AddRow(QString::fromLatin1(t));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A click on the first header section leaves the rows in their added order c, a, b.
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(grid.Cell(0, 0) + grid.Cell(1, 0) + grid.Cell(2, 0), QStringLiteral("cab"));
}

QTEST_MAIN(TestEditableListbox)
#include "tst_editablelistbox.moc"
