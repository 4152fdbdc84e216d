/*
 * Checks the main window as a whole: that there is one instance, its size and where its controls
 * sit at two sizes, the data grid and field list of page 0, the pages built for extra tabs,
 * closing a tab and resetting the window, the status line, and the field list's compare and drag
 * handlers. Every test opens the window through openWindow while a scripted UI is in scope. init
 * and cleanup both close it, so each function starts with a new window. Tests that touch pages 1
 * and 2 first call threePages, because those pages have no grid or field list until
 * makePageControls builds them.
 */
#include "MainWindowTestSupport.h"

#include "app/Language.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMainLB_Data.h"
#include "mainwindow/winMainLB_Headers.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"
#include "tabs/cBottomBar.h"
#include "tabs/cPopup.h"

#include <QCursor>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace MainWindowTest;

namespace
{

// The status text of a newly opened window. freshWindow and altAtOpenGivesTheLargerWindow compare
// it character for character, so a change to the start-up message must be made here too.
const QString kFirstStep = QStringLiteral(
    "1st step: open an excel document, a csv file or a vCard file. Use the \"open\" button in "
    "the upper left hand corner to do so.");

// An undoable action that only tracks whether it is undone. resetWindowKeepsWhatIsNotThePages
// pushes one onto the window's undo list to show that resetWindow leaves that list alone.
class CountingAction final : public UndoableAction
{
public:
    void undo() override { mUndone = true; }
    void redo() override { mUndone = false; }
    bool isUndone() const override { return mUndone; }

private:
    bool mUndone = false;
};

// Headings of every column, in order. Comparing these lists is how the tests check that pages 1
// and 2 match page 0 and that a reset brings back the A to J headings.
QStringList headings(const ListBox& list)
{
    QStringList out;
    for (int c = 0; c < list.ColumnCount(); ++c)
        out << list.Heading(c);
    return out;
}

// Column 0 of every row, in order. Duplicate names stay in the list, so counting an entry shows
// how many rows carry that name.
QStringList column0(const ListBox& list)
{
    QStringList out;
    for (int r = 0; r < list.ListCount(); ++r)
        out << list.Cell(r, 0);
    return out;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshWindow();
    void accessorReturnsTheOneWindow();
    void altAtOpenGivesTheLargerWindow();
    void geometry_data();
    void geometry();
    void dataGridOfPageZero();
    void fieldListRows_data();
    void fieldListRows();
    void fieldListResetDropsAddedRows();
    void pagesFromTheFactory();
    void closingATabRenumbersThePages();
    void resetWindowKeepsWhatIsNotThePages();
    void resetWindowWithoutGridZero();
    void dataLoadedAndPageOnShow();
    void statusTextIsShownAsWritten_data();
    void statusTextIsShownAsWritten();
    void cellEditClearsOnlyThatCellsTag();
    void fieldListCompareRows_data();
    void fieldListCompareRows();
    void fieldListDragCarriesTheSelectedName();

private:
    winMain& openWindow(Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Three tabs through the tab bar, grid and field list made for pages 1 and 2.
    void threePages(winMain& window);

    // Tick source handed to the tab panel in initTestCase. It lives as long as the test object, so
    // the pointer registered there stays valid for every test function.
    FakeTicks mClock;
};

void TestMainWindow::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    CustomTabPanelTabs::setTickSource(&mClock);
}

void TestMainWindow::init()
{
    closeMainWindow();
}

void TestMainWindow::cleanup()
{
    closeMainWindow();
}

// The modifiers are set on the scripted UI before instance() is called, so the window sees them as
// held while it opens. The scripted UI only lasts until this function returns. A window that is
// never exposed only produces a warning, and the test's own checks then fail.
winMain& TestMainWindow::openWindow(Qt::KeyboardModifiers modifiers)
{
    ScopedScriptedUi ui;
    ui->modifiers = modifiers;
    winMain& window = winMain::instance();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("main window not exposed");
    return window;
}

// The first appended tab uses the page that already exists, so three tabs give three pages, not
// four. Pages 1 and 2 get their own grid and field list only through makePageControls; page 0
// already has them.
void TestMainWindow::threePages(winMain& window)
{
    CustomTabPanelTabs* tabs = window.CTP();
    tabs->appendTab(QStringLiteral("Sheet1"), true);
    tabs->appendTab(QStringLiteral("Sheet2"), true);
    tabs->appendTab(QStringLiteral("Sheet3"), true);
    QCOMPARE(window.PagePanel1()->PageCount(), 3);
    window.makePageControls(1);
    window.makePageControls(2);
}

void TestMainWindow::freshWindow()
{
    winMain& window = openWindow();
    // The central area at its design size. These are the same numbers as the "design" rows of
    // geometry_data.
    QCOMPARE(window.centralWidget()->size(), QSize(1096, 580));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tolvane"));
    QCOMPARE(window.LBL_Bottom()->text(), kFirstStep);
    QCOMPARE(window.LBL_Bottom()->textFormat(), Qt::PlainText);
    QVERIFY(window.LBL_Bottom()->wordWrap());
    QCOMPARE(window.LBL_Bottom()->alignment(), Qt::AlignCenter);
    // The encoding popup starts hidden, but it is already placed as a child of the central widget
    // rather than of some other parent.
    QVERIFY(!window.PU_Encoding()->isVisible());
    QCOMPARE(window.PU_Encoding()->parentWidget(), window.centralWidget());
    QCOMPARE(window.CTP()->tabCount(), 0);
    QCOMPARE(window.CTP()->panel(), window.PagePanel1());
    QCOMPARE(window.CTP()->Facing(), 1);
    QVERIFY(!window.CTP()->EnableTabReordering);
    QCOMPARE(window.PagePanel1()->PageCount(), 1);
    QVERIFY(window.UndoableActions.empty());
    QVERIFY(window.mPreviousHint.isEmpty());
    // Every control can be found by its design name.
    for (const char* name : { "PagePanel1", "LB_Data", "LB_Headers", "CTP", "PU_Encoding",
             "cv_BottomBar", "LBL_Bottom" })
        QVERIFY2(window.findChild<QWidget*>(QLatin1String(name)), name);
}

// instance() hands back the open window instead of opening a second one, existing() returns the
// same pointer, and the open count stays at one.
void TestMainWindow::accessorReturnsTheOneWindow()
{
    winMain& first = openWindow();
    QCOMPARE(&winMain::instance(), &first);
    QCOMPARE(winMain::existing(), &first);
    QCOMPARE(first.openCount(), 1);
}

// With Alt and Shift held at opening, the central area is expected at 1280 by 722 and the window
// at 100,100. QTRY_COMPARE keeps polling until the size matches or time runs out.
void TestMainWindow::altAtOpenGivesTheLargerWindow()
{
    winMain& window = openWindow(Qt::AltModifier | Qt::ShiftModifier);
    QTRY_COMPARE(window.centralWidget()->size(), QSize(1280, 722));
    QCOMPARE(window.pos(), QPoint(100, 100));
    QCOMPARE(window.LBL_Bottom()->text(), kFirstStep);
    QCOMPARE(window.openCount(), 1);
}

// Expected rectangles are in central-widget coordinates for two central sizes. The large size is
// 200 wider and 200 taller, so controls anchored right or bottom move by 200: popup x goes from
// 892 to 1092, status y from 535 to 735, and grid width from 778 to 978. The field list keeps its
// width of 266.
void TestMainWindow::geometry_data()
{
    QTest::addColumn<QSize>("central");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected"); // width/height -1: not checked

    const QSize design(1096, 580);
    const QSize large(1296, 780);
    QTest::addRow("design-panel") << design << "PagePanel1" << QRect(11, 20, 1072, 486);
    QTest::addRow("design-fields") << design << "LB_Headers" << QRect(20, 20, 266, 486);
    QTest::addRow("design-grid") << design << "LB_Data" << QRect(295, 20, 778, 486);
    QTest::addRow("design-tabs") << design << "CTP" << QRect(20, 505, 1053, -1);
    QTest::addRow("design-popup") << design << "PU_Encoding" << QRect(892, 511, 193, 20);
    QTest::addRow("design-status") << design << "LBL_Bottom" << QRect(11, 535, 1072, 35);
    QTest::addRow("large-panel") << large << "PagePanel1" << QRect(11, 20, 1272, 686);
    QTest::addRow("large-fields") << large << "LB_Headers" << QRect(20, 20, 266, 686);
    QTest::addRow("large-grid") << large << "LB_Data" << QRect(295, 20, 978, 686);
    QTest::addRow("large-tabs") << large << "CTP" << QRect(20, 705, 1253, -1);
    QTest::addRow("large-popup") << large << "PU_Encoding" << QRect(1092, 711, 193, 20);
    QTest::addRow("large-status") << large << "LBL_Bottom" << QRect(11, 735, 1272, 35);
}

void TestMainWindow::geometry()
{
    QFETCH(QSize, central);
    QFETCH(QString, control);
    QFETCH(QRect, expected);

    winMain& window = openWindow();
    // The menu bar and the toolbar take their share of the window; the controls are placed in
    // the central area.
    window.resize(central + (window.size() - window.centralWidget()->size()));
    QTRY_COMPARE(window.centralWidget()->size(), central);
    // The grid and field list are fetched through their page 0 accessors; every other control is
    // looked up by its object name.
    QWidget* widget = control == QLatin1String("LB_Data") ? window.LB_Data(0)
        : control == QLatin1String("LB_Headers")          ? window.LB_Headers(0)
                                                          : window.findChild<QWidget*>(control);
    QVERIFY(widget);
    // The control's rectangle mapped into central-widget coordinates, the same coordinates the
    // expected values use.
    const QRect actual = inCentral(window, widget);
    QCOMPARE(actual.topLeft(), expected.topLeft());
    QCOMPARE(actual.width(), expected.width());
    // A height of -1 in the data row means the height is not checked. Only the tab rows use it.
    if (expected.height() >= 0)
        QCOMPARE(actual.height(), expected.height());
    // The bottom bar stays out of view at every size.
    QVERIFY(inCentral(window, window.cv_BottomBar()).top() >= central.height());
}

// Page 0's grid has the lettered headings, multiple row selection, resizable columns, accepts
// drops and allows no row dragging. The window reports it as the grid of page 0 and as the current
// grid.
void TestMainWindow::dataGridOfPageZero()
{
    winMain& window = openWindow();
    winMainLB_Data* grid = window.LB_Data(0);
    QCOMPARE(grid->objectName(), QStringLiteral("LB_Data"));
    QCOMPARE(grid->ColumnCount(), 10);
    QCOMPARE(headings(*grid), QString("A B C D E F G H I J").split(QLatin1Char(' ')));
    QCOMPARE(grid->ListCount(), 0);
    QCOMPARE(grid->RowSelectionType(), ListBox::SelectionTypes::Multiple);
    QVERIFY(grid->AllowResizableColumns());
    QVERIFY(!grid->AllowRowDragging());
    QVERIFY(!grid->IsInEditMode);
    QVERIFY(grid->acceptDrops());
    QCOMPARE(window.pageIndexOf(grid), 0);
    QCOMPARE(window.getLBData(), grid);
    QCOMPARE(window.getLBHeaders(), window.LB_Headers(0));
}

// Rows are picked by index from the 48 rows of the initial field list. "home address" and
// "business address" each appear twice, and rows 45 and 46 hold the second copies.
void TestMainWindow::fieldListRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addRow("first") << 0 << "first name";
    QTest::addRow("suffix-12th") << 11 << "suffix";
    QTest::addRow("geo") << 43 << "geo data";
    QTest::addRow("home-again") << 45 << "home address";
    QTest::addRow("business-again") << 46 << "business address";
    QTest::addRow("last") << 47 << "address (other)";
}

void TestMainWindow::fieldListRows()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    QCOMPARE(list->ListCount(), 48);
    QCOMPARE(list->Cell(row, 0), name);
    QCOMPARE(list->Cell(row, 1), QStringLiteral("0"));
    QCOMPARE(list->Cell(row, 2), QString());
    QCOMPARE(headings(*list),
        (QStringList {
            QStringLiteral("vCard field name"), QStringLiteral("Nr."), QStringLiteral("info") }));
    QCOMPARE(column0(*list).count(QStringLiteral("home address")), 2);
    QCOMPARE(column0(*list).count(QStringLiteral("business address")), 2);
    // "1*" lets the name column take the space that is left; the count and info columns are 40
    // pixels each. That 40 is the cell width the badge tests in the field-list suite paint into.
    QCOMPARE(list->ColumnWidths(), QStringLiteral("1*,40,40"));
    QCOMPARE(list->ColumnWidthActual(1), 40);
    QCOMPARE(list->ColumnWidthActual(2), 40);
    QCOMPARE(list->RowHeight(), 20);
    QCOMPARE(list->RowSelectionType(), ListBox::SelectionTypes::Single);
    QVERIFY(list->AllowRowDragging()); // turned on by the filling
    QVERIFY(!list->AllowResizableColumns());
    QVERIFY(!list->HasHorizontalScrollbar());
}

// resetLBHeaders removes the added custom row and puts "0" back in every count cell, including the
// one changed to "2".
void TestMainWindow::fieldListResetDropsAddedRows()
{
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    const QStringList before = column0(*list);
    list->AddRow(QStringList { QStringLiteral("Member no"), QStringLiteral("3"), QString() });
    list->setCell(0, 1, QStringLiteral("2"));
    window.resetLBHeaders(0);
    QCOMPARE(column0(*list), before);
    for (int r = 0; r < list->ListCount(); ++r)
        QCOMPARE(list->Cell(r, 1), QStringLiteral("0"));
}

// For each extra page the grid and field list are new objects, not page 0's. They have the same
// geometry and setup as page 0's and report their own page index.
void TestMainWindow::pagesFromTheFactory()
{
    winMain& window = openWindow();
    threePages(window);
    winMainLB_Data* grid0 = window.LB_Data(0);
    winMainLB_Headers* list0 = window.LB_Headers(0);
    for (int page = 1; page <= 2; ++page) {
        winMainLB_Data* grid = window.LB_Data(page);
        winMainLB_Headers* list = window.LB_Headers(page);
        QVERIFY(grid != grid0 && list != list0);
        QCOMPARE(window.pageIndexOf(grid), page);
        QCOMPARE(window.pageIndexOf(list), page);
        QCOMPARE(grid->geometry(), grid0->geometry());
        QCOMPARE(list->geometry(), list0->geometry());
        QCOMPARE(headings(*grid), headings(*grid0));
        QCOMPARE(grid->RowSelectionType(), grid0->RowSelectionType());
        QCOMPARE(grid->acceptDrops(), grid0->acceptDrops());
        QCOMPARE(column0(*list), column0(*list0));
        QCOMPARE(headings(*list), headings(*list0));
        QCOMPARE(list->RowHeight(), list0->RowHeight());
        QCOMPARE(list->ColumnWidths(), list0->ColumnWidths());
        QCOMPARE(list->AllowRowDragging(), list0->AllowRowDragging());
        // The same handlers as page 0: an edited cell loses its tag there too.
        grid->AddRow(QStringList { QStringLiteral("a"), QStringLiteral("b") });
        grid->setCellTag(0, 1, QStringLiteral("IsHitCell"));
        grid->Event_CellTextChange(0, 1);
        QVERIFY(!grid->CellTag(0, 1).isValid());
    }
}

// QPointer fields become null once the widget is deleted, which lets the test see that page 1's
// grid went away with its tab.
void TestMainWindow::closingATabRenumbersThePages()
{
    winMain& window = openWindow();
    threePages(window);
    QPointer<winMainLB_Data> page1Grid = window.LB_Data(1);
    QPointer<winMainLB_Data> page2Grid = window.LB_Data(2);
    QPointer<winMainLB_Headers> page2List = window.LB_Headers(2);
    // The only rows are on the page that goes.
    page1Grid->AddRow(QStringList { QStringLiteral("x") });
    QVERIFY(window.isDataLoaded());
    // Removing tab 1 deletes page 1 and its controls. Page 2's controls then answer as page 1, and
    // asking for page 2 throws OutOfBoundsException.
    window.CTP()->removeTab(1);
    QCOMPARE(window.PagePanel1()->PageCount(), 2);
    QVERIFY(page1Grid.isNull());
    QCOMPARE(window.LB_Data(1), page2Grid.data());
    QCOMPARE(window.LB_Headers(1), page2List.data());
    QCOMPARE(window.pageIndexOf(page2Grid), 1);
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, window.LB_Data(2));
    // After selecting the renumbered page, getLBData returns its grid, since the accessor follows
    // the selected page.
    window.CTP()->setValue(1);
    QCOMPARE(window.getLBData(), page2Grid.data());
    // The rows went with their page; rows on a page that stays count.
    QVERIFY(!window.isDataLoaded());
    page2Grid->AddRow(QStringList { QStringLiteral("y") });
    QVERIFY(window.isDataLoaded());
}

void TestMainWindow::resetWindowKeepsWhatIsNotThePages()
{
    winMain& window = openWindow();
    threePages(window);
    window.LB_Data(0)->AddRow(QStringList { QStringLiteral("x") });
    window.LB_Data(0)->setHeading(0, QStringLiteral("first name"));
    window.LB_Headers(0)->AddRow(
        QStringList { QStringLiteral("Member no"), QStringLiteral("0"), QString() });
    window.setBottomBarText(QStringLiteral("status"));
    window.setWindowTitle(QStringLiteral("book.xlsx"));
    window.PU_Encoding()->show();
    window.UndoableActions.push_back(std::make_unique<CountingAction>());

    // resetWindow removes all tabs and extra pages and empties grid 0, bringing back the A to J
    // headings. It leaves alone the field list rows, status text, title, popup visibility and undo
    // list.
    window.resetWindow();

    QCOMPARE(window.CTP()->tabCount(), 0);
    QCOMPARE(window.PagePanel1()->PageCount(), 1);
    QCOMPARE(window.PagePanel1()->SelectedPanelIndex(), 0);
    QCOMPARE(window.LB_Data(0)->ListCount(), 0);
    QCOMPARE(headings(*window.LB_Data(0)), QString("A B C D E F G H I J").split(QLatin1Char(' ')));
    // The 48 initial rows plus the added custom row in row 48: the reset does not touch the field
    // list.
    QCOMPARE(window.LB_Headers(0)->ListCount(), 49);
    QCOMPARE(window.LB_Headers(0)->Cell(48, 0), QStringLiteral("Member no"));
    QCOMPARE(window.LBL_Bottom()->text(), QStringLiteral("status"));
    QCOMPARE(window.windowTitle(), QStringLiteral("book.xlsx"));
    QVERIFY(window.PU_Encoding()->isVisible());
    QCOMPARE(window.UndoableActions.size(), size_t(1));
    // Tabs appended afterwards drive the pages from page 0 again.
    window.CTP()->appendTab(QStringLiteral("Contacts"), true);
    window.CTP()->appendTab(QStringLiteral("Sheet2"), true);
    QCOMPARE(window.PagePanel1()->PageCount(), 2);
}

// With grid 0 deleted, resetWindow still leaves one page and no tabs. getLBData then throws
// NilObjectException rather than returning the deleted grid.
void TestMainWindow::resetWindowWithoutGridZero()
{
    winMain& window = openWindow();
    window.CTP()->appendTab(QStringLiteral("Sheet1"), true);
    window.CTP()->appendTab(QStringLiteral("Sheet2"), true);
    delete window.LB_Data(0);
    window.resetWindow();
    QCOMPARE(window.PagePanel1()->PageCount(), 1);
    QCOMPARE(window.PagePanel1()->SelectedPanelIndex(), 0);
    QCOMPARE(window.CTP()->tabCount(), 0);
    QVERIFY_THROWS_EXCEPTION(NilObjectException, window.getLBData());
}

// isDataLoaded looks beyond the selected page: rows on page 2 alone count while page 0 is
// selected. getLBData and getLBHeaders follow whichever page is selected.
void TestMainWindow::dataLoadedAndPageOnShow()
{
    winMain& window = openWindow();
    QVERIFY(!window.isDataLoaded());
    threePages(window);
    window.CTP()->setValue(0);
    QVERIFY(!window.isDataLoaded());
    window.LB_Data(2)->AddRow(QStringList { QStringLiteral("only here") });
    QCOMPARE(window.PagePanel1()->SelectedPanelIndex(), 0);
    QVERIFY(window.isDataLoaded());
    QCOMPARE(window.getLBData(), window.LB_Data(0));
    window.CTP()->setValue(2);
    QCOMPARE(window.getLBData(), window.LB_Data(2));
    QCOMPARE(window.getLBHeaders(), window.LB_Headers(2));
}

// Leading blanks, markup, an empty string and a CR LF pair are each expected back unchanged.
// freshWindow shows the label uses plain text, so the markup is not rendered.
void TestMainWindow::statusTextIsShownAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("blanks-and-markup") << QStringLiteral("  <b>x</b>  ");
    QTest::addRow("empty") << QString();
    QTest::addRow("two-lines") << QStringLiteral("a\r\nb");
}

void TestMainWindow::statusTextIsShownAsWritten()
{
    QFETCH(QString, text);
    winMain& window = openWindow();
    window.setBottomBarText(text);
    QCOMPARE(window.LBL_Bottom()->text(), text);
}

// Event_CellTextChange clears the tag of the changed cell only. The tag on the cell next to it in
// the same row stays.
void TestMainWindow::cellEditClearsOnlyThatCellsTag()
{
    winMain& window = openWindow();
    winMainLB_Data* grid = window.LB_Data(0);
    grid->AddRow(QStringList { QStringLiteral("a"), QStringLiteral("b") });
    grid->setCellTag(0, 0, QStringLiteral("IsHitCell"));
    grid->setCellTag(0, 1, QStringLiteral("IsHitCell"));
    grid->Event_CellTextChange(0, 1);
    QVERIFY(!grid->CellTag(0, 1).isValid());
    QCOMPARE(grid->CellTag(0, 0).toString(), QStringLiteral("IsHitCell"));
}

// The handler decides only for column 1, and compares by leading number: "12x" counts as 12, and
// text without a leading number counts as 0, so "abc" sorts before "1". For columns 0 and 2 it
// returns false and leaves the answer untouched.
void TestMainWindow::fieldListCompareRows_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("decided");
    QTest::addColumn<int>("result");
    QTest::addRow("nine-before-ten") << 1 << "9"
                                     << "10" << true << -1;
    QTest::addRow("ten-after-nine") << 1 << "10"
                                    << "9" << true << 1;
    QTest::addRow("equal") << 1 << "3"
                           << "3" << true << 0;
    QTest::addRow("leading-number-of-text") << 1 << "12x"
                                            << "9" << true << 1;
    QTest::addRow("no-number-counts-zero") << 1 << "abc"
                                           << "1" << true << -1;
    QTest::addRow("name-column-left-alone") << 0 << "9"
                                            << "10" << false << 42;
    QTest::addRow("info-column-left-alone") << 2 << "9"
                                            << "10" << false << 42;
}

void TestMainWindow::fieldListCompareRows()
{
    QFETCH(int, column);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, decided);
    QFETCH(int, result);
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    // Both rows carry the same text in every column, so only the column argument decides which
    // text the handler compares.
    list->DeleteAllRows();
    list->AddRow(QStringList { first, first, first });
    list->AddRow(QStringList { second, second, second });
    // 42 lies outside -1 to 1, so an answer the handler did not write is visible as 42.
    int answer = 42;
    QCOMPARE(list->Event_CompareRows(0, 1, column, answer), decided);
    QCOMPARE(answer, result);
}

// Dragging row 7 fills the drag item with text, and that text is the row's name from column 0.
void TestMainWindow::fieldListDragCarriesTheSelectedName()
{
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    list->setListIndex(7);
    DragItem item;
    QVERIFY(list->Event_DragRow(item, 7));
    QVERIFY(item.TextAvailable);
    QCOMPARE(item.Text, list->Cell(7, 0));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
