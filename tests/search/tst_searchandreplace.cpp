// The search-and-replace window over grids built in the test: its controls and defaults,
// the popups, counting and marking under every option, replacing with one undo entry per
// run, the marking preference, and windows and grids that close while others stay.
#include "SearchTestHost.h"

#include "app/App.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "import/cReplaceAction.h"
#include "search/winSearchAndReplace.h"
#include "tabs/cPopup.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using StringExtensions::eSearchMode;

namespace
{

// Reads the mark-hits preference, with false when it was never stored. The tests use it to see
// that opening a window turns marking off and that each tick of the box is written straight away.
bool markingPref()
{
    return App::instance().Prefs().getBooleanValue(cEditableListbox::kMarkHitCellsPref, false);
}

// Collects every item text of a popup in order, so a whole popup compares as one list against the
// expected rows.
QStringList popupRows(const cPopup& popup)
{
    QStringList rows;
    for (int i = 0; i < popup.count(); ++i)
        rows << popup.itemText(i);
    return rows;
}

// Gives setSelectedRows one flag per grid row, true only for the listed rows, so rows not listed
// are passed as unselected and an empty list passes all false. Each listed row must lie in 0 to
// ListCount()-1, as the vector is indexed unchecked.
void select(cEditableListbox& grid, const QList<int>& rows)
{
    std::vector<bool> flags(size_t(grid.ListCount()), false);
    for (int r : rows)
        flags[size_t(r)] = true;
    grid.setSelectedRows(flags);
}

// Runs action at the next event processing, which the window's column loop allows while it
// opens; the throttle of that loop's yield is run out first.
template <typename Action> void duringNextYield(Action action)
{
    QTest::qWait(40);
    // A zero-delay single shot fires at the first event processing after this call. Because the
    // caller builds the window right after, that is the processing the window's constructor does
    // while it opens.
    QTimer::singleShot(0, action);
}

// Finds the search window among the top-level widgets, including one whose constructor is still
// running. It returns nullptr when there is none, so a queued action then does nothing.
winSearchAndReplace* windowBeingBuilt()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<winSearchAndReplace*>(top))
            return w;
    return nullptr;
}

// Deletes windows that closed themselves.
void flushDeletes()
{
    // Delivers pending deleteLater requests at once. Windows closed with WA_DeleteOnClose are
    // destroyed now, and QPointers to them read null before the test checks them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The four settings a test sets in one call to apply. columnRow is an index in the column popup,
// where 0 is "all columns" and 1 onward are the grid's columns left to right.
struct Options {
    bool caseSensitive = false;
    bool contains = false;
    int columnRow = 0;
    bool selectedOnly = false;
};

void apply(winSearchAndReplace& w, const Options& o)
{
    // Each of these setters can be a trigger that counts on its own (see eachTriggerCountsOnce),
    // so the count after apply reflects all four settings only after the last one.
    w.cb_caseSensitive()->setChecked(o.caseSensitive);
    (o.contains ? w.rb_contains() : w.rb_beginsWith())->setChecked(true);
    w.PU_WhichColumn()->setCurrentIndex(o.columnRow);
    // Row 0 of the record popup is "all records (n)" and row 1 is "selected records only (n)".
    w.PU_WhichRows()->setCurrentIndex(o.selectedOnly ? 1 : 0);
}

} // namespace

// Needed so eSearchMode can serve as a QTest data column and be read back with QFETCH in
// searchMode.
Q_DECLARE_METATYPE(eSearchMode)

class TestSearchAndReplace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshWindow_data();
    void freshWindow();
    void popups_data();
    void popups();
    void searchMode_data();
    void searchMode();
    void counting_data();
    void counting();
    void marksFollowTheLastCount();
    void eachTriggerCountsOnce();
    void markHitsBoxOnlyShowsOrHides();
    void replacing_data();
    void replacing();
    void replaceAllIsOneUndoEntry();
    void replaceStopsWhenNoHitIsLeft();
    void replaceGoesOnFromTheCellItChangedLast();
    void headingThatLeftTheGrid();
    void anotherSheetOnShow();
    void gridThatVanished();
    void noGridAtOpen();
    void typingWhileOpening();
    void gridClosedWhileOpening();
    void twoWindowsAreIndependent();
    void closingTakesMarksKeepsUndo();
    void escapeCloses();
    void undoKeysAreTheMainWindows_data();
    void undoKeysAreTheMainWindows();
    void floatsOverItsOwner();
    void focusOrder();
    void renderedWindow();

private:
    // A fresh host per test function, made in init and deleted in cleanup, so grids, notices, undo
    // entries and commands never carry over from one test to the next.
    SearchTestHost* host = nullptr;
};

void TestSearchAndReplace::init()
{
    host = new SearchTestHost;
}

void TestSearchAndReplace::cleanup()
{
    // Closed windows not yet deleted were built over *host, so they are destroyed first, while the
    // host they refer to still exists.
    flushDeletes();
    delete host;
    host = nullptr;
}

// --- Building and opening ------------------------------------------------------------------

void TestSearchAndReplace::freshWindow_data()
{
    QTest::addColumn<QList<QStringList>>("columns");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("buttons");

    // Two columns, {"a",""} and {"","b"}, give cells (1,0) and (0,1) empty, so 2 empty cells are
    // found and both replace buttons are on.
    QTest::addRow("two-empty-cells")
        << QList<QStringList> { { "a", "" }, { "", "b" } } << "2 empty cells were found" << true;
    QTest::addRow("no-empty-cell")
        << QList<QStringList> { { "a", "b" } } << "0 empty cells were found" << false;
    // Two columns with no rows: there is no cell at all, so the count is 0 and the buttons stay
    // off.
    QTest::addRow("no-rows") << QList<QStringList> { {}, {} } << "0 empty cells were found"
                             << false;
}

void TestSearchAndReplace::freshWindow()
{
    QFETCH(QList<QStringList>, columns);
    QFETCH(QString, label);
    QFETCH(bool, buttons);

    auto grid = makeGrid(columns);
    // Set before the window is built, because its constructor reads the grid on show to fill the
    // popups and run the first count.
    host->grid = grid.get();
    // An earlier window left marking on: a new one turns it off.
    App::instance().Prefs().setBooleanValue(cEditableListbox::kMarkHitCellsPref, true);

    // Windows built on the stack in these tests are never closed, since WA_DeleteOnClose would
    // delete them on close. Windows that do close come from open() and are watched through
    // QPointer.
    winSearchAndReplace w(*host);
    QCOMPARE(w.windowTitle(), QStringLiteral("Search & replace"));
    QCOMPARE(w.size(), QSize(600, 306));
    QCOMPARE(w.minimumSize(), QSize(64, 64));
    QCOMPARE(w.maximumSize(), QSize(32000, 32000));
    QVERIFY(!w.isModal());
    QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));

    QVERIFY(w.rb_beginsWith()->isChecked());
    QVERIFY(!w.rb_contains()->isChecked());
    QVERIFY(!w.cb_caseSensitive()->isChecked());
    QVERIFY(!w.cb_markHitCells()->isChecked());
    QVERIFY(w.TF_Search()->text().isEmpty());
    QVERIFY(w.TF_ReplaceWith()->text().isEmpty());
    QCOMPARE(w.TF_Search()->placeholderText(), QStringLiteral("empty cells"));
    QVERIFY(w.TF_ReplaceWith()->placeholderText().isEmpty());
    QCOMPARE(w.LBL_SearchIn()->text(), QStringLiteral("search in"));
    QCOMPARE(w.LBL_Search()->text(), QStringLiteral("search"));
    QCOMPARE(w.LBL_Replace()->text(), QStringLiteral("Replace"));
    QCOMPARE(w.cb_caseSensitive()->text(), QStringLiteral("Case sensitive"));
    QCOMPARE(w.cb_markHitCells()->text(), QStringLiteral("Mark hits"));
    QCOMPARE(w.rb_contains()->text(), QStringLiteral("Contains"));
    QCOMPARE(w.rb_beginsWith()->text(), QStringLiteral("Starts with"));
    QCOMPARE(w.PB_close()->text(), QStringLiteral("close"));
    QCOMPARE(w.PB_ReplaceNext()->text(), QStringLiteral("Replace"));
    QCOMPARE(w.PB_ReplaceAll()->text(), QStringLiteral("Replace All"));
    QVERIFY(w.GroupBox1()->title().isEmpty());
    QVERIFY(w.GroupBox2()->title().isEmpty());
    // Only the right-alignment bit is tested, so any vertical alignment combined with it passes.
    QVERIFY(w.LBL_NumOfHits()->alignment() & Qt::AlignRight);
    QVERIFY(w.PB_close()->isEnabled());
    QVERIFY(!w.PB_close()->isDefault() && !w.PB_ReplaceAll()->isDefault()
        && !w.PB_ReplaceNext()->isDefault());

    // The open step counted once, with the empty search text.
    QCOMPARE(w.countsShown(), 1);
    // With an empty search text the label counts empty cells instead of hits.
    QCOMPARE(w.LBL_NumOfHits()->text(), label);
    // The data rows tie both replace buttons to the count: on for 2, off for 0.
    QCOMPARE(w.PB_ReplaceAll()->isEnabled(), buttons);
    QCOMPARE(w.PB_ReplaceNext()->isEnabled(), buttons);
    // The preference was set true just before building, so this shows the constructor wrote false.
    QVERIFY(!markingPref());
}

void TestSearchAndReplace::popups_data()
{
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("columnRows");
    QTest::addColumn<QStringList>("recordRows");

    // With no columns the column popup keeps only its "all columns" row, and both record rows show
    // 0.
    QTest::addRow("no-columns") << 0 << QStringList() << 0 << QList<int>()
                                << QStringList { "all columns" }
                                << QStringList { "all records (0)", "selected records only (0)" };
    // Duplicate and empty headings are each listed once per column as given, neither merged nor
    // dropped. One selected row of three reads "(1)".
    QTest::addRow("duplicate-and-empty-headings")
        << 4 << QStringList { "Name", "Phone", "Name", "" } << 3 << QList<int> { 1 }
        << QStringList { "all columns", "Name", "Phone", "Name", "" }
        << QStringList { "all records (3)", "selected records only (1)" };
    // No headings given, so resetHeaders' letter headings A and B fill the popup.
    QTest::addRow("letter-headings")
        << 2 << QStringList() << 2 << QList<int>() << QStringList { "all columns", "A", "B" }
        << QStringList { "all records (2)", "selected records only (0)" };
    QList<int> five { 3, 10, 50, 99, 119 };
    QTest::addRow("120-rows-5-selected")
        << 1 << QStringList() << 120 << five << QStringList { "all columns", "A" }
        << QStringList { "all records (120)", "selected records only (5)" };
    // 1234 rows are written as plain digits, with no group separator.
    QTest::addRow("four-digits-no-separator")
        << 1 << QStringList() << 1234 << QList<int>() << QStringList { "all columns", "A" }
        << QStringList { "all records (1234)", "selected records only (0)" };
}

void TestSearchAndReplace::popups()
{
    QFETCH(int, columnCount);
    QFETCH(QStringList, headings);
    QFETCH(int, rowCount);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, columnRows);
    QFETCH(QStringList, recordRows);

    QList<QStringList> columns;
    for (int c = 0; c < columnCount; ++c)
        columns << QStringList(rowCount, QStringLiteral("x"));
    auto grid = makeGrid(columns, headings);
    select(*grid, selected);
    host->grid = grid.get();

    winSearchAndReplace w(*host);
    QCOMPARE(popupRows(*w.PU_WhichColumn()), columnRows);
    QCOMPARE(popupRows(*w.PU_WhichRows()), recordRows);
    QCOMPARE(w.PU_WhichColumn()->currentIndex(), 0);
    QCOMPARE(w.PU_WhichRows()->currentIndex(), 0);
    // Filling the popups asked for no count of its own.
    QCOMPARE(w.countsShown(), 1);

    // The popups follow the grid: a row added, a heading changed.
    grid->AddRow(QStringList(columnCount, QStringLiteral("y")));
    // Only a grid with a column has a heading to rename. columnRows[1] is that first column,
    // because row 0 is "all columns".
    if (columnCount > 0) {
        grid->setHeading(0, QStringLiteral("Changed"));
        columnRows[1] = QStringLiteral("Changed");
    }
    // One row was added, so 120 rows read "all records (121)" and 0 rows read "all records (1)".
    recordRows[0] = QStringLiteral("all records (%1)").arg(rowCount + 1);
    // The text change is the trigger after which both popups must show the added row and the
    // renamed heading, with both choices still at row 0.
    w.TF_Search()->setText(QStringLiteral("x"));
    QCOMPARE(popupRows(*w.PU_WhichColumn()), columnRows);
    QCOMPARE(popupRows(*w.PU_WhichRows()), recordRows);
    QCOMPARE(w.PU_WhichColumn()->currentIndex(), 0);
    QCOMPARE(w.PU_WhichRows()->currentIndex(), 0);
}

void TestSearchAndReplace::searchMode_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<eSearchMode>("mode");

    // selectedOnly varies on its own, so the search mode is shown not to depend on the record
    // choice.
    QTest::addRow("contains-ignoring-case")
        << false << true << false << eSearchMode::containsIgnoringCase;
    QTest::addRow("contains-case-sensitive")
        << true << true << true << eSearchMode::containsCaseSensitive;
    QTest::addRow("starts-with-case-sensitive")
        << true << false << false << eSearchMode::beginsWithCaseSensitive;
    QTest::addRow("starts-with-ignoring-case")
        << false << false << true << eSearchMode::beginsWithIgnoringCase;
}

void TestSearchAndReplace::searchMode()
{
    QFETCH(bool, caseSensitive);
    QFETCH(bool, contains);
    QFETCH(bool, selectedOnly);
    QFETCH(eSearchMode, mode);

    auto grid = makeGrid({ { "a" } });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    // Read before apply, so these are the window's own defaults: starts with, ignoring case, all
    // records.
    const auto defaults = w.getSearchMode();
    QCOMPARE(defaults.mSearchMode, eSearchMode::beginsWithIgnoringCase);
    QVERIFY(!defaults.mSelectedRowsOnly);

    apply(w, { caseSensitive, contains, 0, selectedOnly });
    // The radio buttons are one exclusive pair.
    QCOMPARE(w.rb_contains()->isChecked(), contains);
    QCOMPARE(w.rb_beginsWith()->isChecked(), !contains);
    const auto m = w.getSearchMode();
    QCOMPARE(m.mSearchMode, mode);
    // Selected rows only although that row reads (0).
    QCOMPARE(m.mSelectedRowsOnly, selectedOnly);
}

// --- Counting and marking --------------------------------------------------------------------

void TestSearchAndReplace::counting_data()
{
    QTest::addColumn<QList<QStringList>>("columns");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<int>("columnRow");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<QString>("label");

    const QStringList none;
    const QList<int> noRows;
    // Cells: (0,0) "a", (1,0) "", (0,1) "", (1,1) "". Three are empty.
    QTest::addRow("empty-search-finds-empty-cells")
        << QList<QStringList> { { "a", "" }, { "", "" } } << none << noRows << "" << false << false
        << 0 << false << "3 empty cells were found";
    QTest::addRow("empty-search-no-empty-cell")
        << QList<QStringList> { { "a", "b" } } << none << noRows << "" << false << false << 0
        << false << "0 empty cells were found";
    // A single space is a real search text, not the empty search. "a b" and " " contain it; "" and
    // "ab" do not, giving 2.
    QTest::addRow("one-space-is-a-search-text")
        << QList<QStringList> { { "a b", "", " ", "ab" } } << none << noRows << " " << false << true
        << 0 << false << "2 hits";
    // Ignoring case, "XAbY" and "ab" contain "ab", giving 2. The case-sensitive row keeps only
    // "ab", and the label still says "1 hits".
    QTest::addRow("contains-ignoring-case")
        << QList<QStringList> { { "XAbY", "ab", "zz" } } << none << noRows << "ab" << false << true
        << 0 << false << "2 hits";
    QTest::addRow("contains-case-sensitive")
        << QList<QStringList> { { "XAbY", "ab", "zz" } } << none << noRows << "ab" << true << true
        << 0 << false << "1 hits";
    // Ignoring case, "ABc" and "abd" start with "ab" while "xabc" does not, giving 2.
    // Case-sensitive leaves only "abd".
    QTest::addRow("starts-with-ignoring-case")
        << QList<QStringList> { { "ABc", "xabc", "abd" } } << none << noRows << "ab" << false
        << false << 0 << false << "2 hits";
    QTest::addRow("starts-with-case-sensitive")
        << QList<QStringList> { { "ABc", "xabc", "abd" } } << none << noRows << "ab" << true
        << false << 0 << false << "1 hits";
    // Column 0 holds "ab" and "x", column 1 holds "abz" and "ab". Three cells contain the text
    // across just two rows, and each cell counts.
    QTest::addRow("all-columns-counts-cells-not-rows")
        << QList<QStringList> { { "ab", "x" }, { "abz", "ab" } } << none << noRows << "ab" << false
        << true << 0 << false << "3 hits";
    // Popup row 2 is the second column, "Phone", holding "abz" and "ab", which gives 2.
    QTest::addRow("one-column") << QList<QStringList> { { "ab", "x" }, { "abz", "ab" } }
                                << QStringList { "Name", "Phone" } << noRows << "ab" << false
                                << true << 2 << false << "2 hits";
    // Popup row 3 is the second "Name", yet the result is 1, from the leftmost "Name" column
    // ("ab", "x"). The third column would have given 2.
    QTest::addRow("duplicate-heading-searches-leftmost")
        << QList<QStringList> { { "ab", "x" }, { "ab", "ab" }, { "ab", "ab" } }
        << QStringList { "Name", "Phone", "Name" } << noRows << "ab" << false << true << 3 << false
        << "1 hits";
    // Choosing the column headed "ALL COLUMNS" gives 2 hits, the same as all columns, not the 1
    // its own column holds.
    QTest::addRow("heading-reading-all-columns")
        << QList<QStringList> { { "ab" }, { "ab" } } << QStringList { "Name", "ALL COLUMNS" }
        << noRows << "ab" << false << true << 2 << false << "2 hits";
    // Selected rows only with no row selected searches nothing, so the result is 0 even though
    // both cells hold the text.
    QTest::addRow("selected-only-none-selected")
        << QList<QStringList> { { "ab", "ab" } } << none << noRows << "ab" << false << true << 0
        << true << "0 hits";
    // Rows 0 and 2 are selected. Row 0 has "ab" in both columns and row 2 in column 0, giving 3.
    // Row 1 is skipped.
    QTest::addRow("selected-only-two-rows")
        << QList<QStringList> { { "ab", "ab", "ab" }, { "ab", "", "" } } << none
        << QList<int> { 0, 2 } << "ab" << false << true << 0 << true << "3 hits";
    // Only row 1 is selected, so one of the three empty cells is counted.
    QTest::addRow("empty-search-selected-only")
        << QList<QStringList> { { "", "", "" } } << none << QList<int> { 1 } << "" << false << false
        << 0 << true << "1 empty cells were found";
}

void TestSearchAndReplace::counting()
{
    QFETCH(QList<QStringList>, columns);
    QFETCH(QStringList, headings);
    QFETCH(QList<int>, selected);
    QFETCH(QString, search);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, contains);
    QFETCH(int, columnRow);
    QFETCH(bool, selectedOnly);
    QFETCH(QString, label);

    auto grid = makeGrid(columns, headings);
    select(*grid, selected);
    host->grid = grid.get();
    winSearchAndReplace w(*host);

    // A text unlike any search in the table. The later setText(search) then always changes the
    // field and counts with every option already applied, also when the search is empty.
    w.TF_Search()->setText(QStringLiteral("\x01"));
    apply(w, { caseSensitive, contains, columnRow, selectedOnly });
    w.TF_Search()->setText(search);

    QCOMPARE(w.LBL_NumOfHits()->text(), label);
    // A label begins with '0' exactly when nothing was found, for example "0 hits" or "0 empty
    // cells were found".
    const bool hits = !label.startsWith(QLatin1Char('0'));
    QCOMPARE(w.PB_ReplaceAll()->isEnabled(), hits);
    QCOMPARE(w.PB_ReplaceNext()->isEnabled(), hits);

    // The marks agree with the count: one marked cell per hit.
    int marked = 0;
    for (int r = 0; r < grid->ListCount(); ++r)
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->CellTag(r, c).isValid()) {
                // A marked cell must lie in a row flagged as a hit row.
                QVERIFY(grid->isHitRow(r));
                ++marked;
            }
    // The number of marked cells must equal the first word of the label, for example "3" from "3
    // hits".
    QCOMPARE(QString::number(marked), label.section(QLatin1Char(' '), 0, 0));
}

void TestSearchAndReplace::marksFollowTheLastCount()
{
    // Cells: (0,0) "XAbY", (1,0) "", (0,1) "zab", (1,1) "q". The open count uses the empty search,
    // so only (1,0) is a hit.
    auto grid = makeGrid({ { "XAbY", "" }, { "zab", "q" } });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    // The open count marked the empty cell as a whole.
    QCOMPARE(grid->CellTag(1, 0).toString(), QStringLiteral("IsHitCell"));
    QVERIFY(grid->isHitRow(1));

    w.rb_contains()->setChecked(true);
    w.TF_Search()->setText(QStringLiteral("ab"));
    // A hit of a contains search is tagged as the text before, the match as written in the cell,
    // and the text after. "zab" has nothing after, so its last part is "".
    QCOMPARE(grid->CellTag(0, 0).toStringList(), (QStringList { "X", "Ab", "Y" }));
    QCOMPARE(grid->CellTag(0, 1).toStringList(), (QStringList { "z", "ab", "" }));
    // The earlier mark is gone, with its row's.
    QVERIFY(!grid->CellTag(1, 0).isValid());
    QVERIFY(!grid->isHitRow(1));

    // Case-sensitive "ab" matches only "zab", so the count drops to 1 and the mark on "XAbY" goes.
    w.cb_caseSensitive()->setChecked(true);
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("1 hits"));
    QVERIFY(!grid->CellTag(0, 0).isValid());
}

void TestSearchAndReplace::eachTriggerCountsOnce()
{
    auto grid = makeGrid({ { "abc", "x" } }, { "Name" });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    // Shown and exposed, so the key and mouse events below reach the widgets.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    int counts = w.countsShown();

    // Two typed characters are two text changes, so two counts.
    QTest::keyClicks(w.TF_Search(), QStringLiteral("ab"));
    QCOMPARE(w.countsShown(), counts += 2);
    QTest::keyClick(w.TF_Search(), Qt::Key_Backspace);
    QCOMPARE(w.countsShown(), counts += 1);
    // Clicked on their indicators, which every style counts as the button.
    const QPoint indicator(6, 10);
    QTest::mouseClick(w.cb_caseSensitive(), Qt::LeftButton, {}, indicator);
    QCOMPARE(w.countsShown(), counts += 1);
    // Turning "Contains" on also turns "Starts with" off, yet only one count follows.
    QTest::mouseClick(w.rb_contains(), Qt::LeftButton, {}, indicator);
    QCOMPARE(w.countsShown(), counts += 1);
    QVERIFY(!w.rb_beginsWith()->isChecked());
    // Clicking the button already on changes nothing.
    QTest::mouseClick(w.rb_contains(), Qt::LeftButton, {}, indicator);
    QCOMPARE(w.countsShown(), counts);
    // Row 1 of the column popup is the grid's "Name" column.
    w.PU_WhichColumn()->setCurrentIndex(1);
    QCOMPARE(w.countsShown(), counts += 1);
    w.PU_WhichRows()->setCurrentIndex(1);
    QCOMPARE(w.countsShown(), counts += 1);
    // Neither the replacement text nor the mark-hits box counts.
    QTest::keyClicks(w.TF_ReplaceWith(), QStringLiteral("zz"));
    QTest::mouseClick(w.cb_markHitCells(), Qt::LeftButton, {}, indicator);
    QVERIFY(w.cb_markHitCells()->isChecked());
    // The mark-hits box was ticked, yet neither it nor the replacement text caused a count.
    QCOMPARE(w.countsShown(), counts);
}

void TestSearchAndReplace::markHitsBoxOnlyShowsOrHides()
{
    // One empty cell at (0,0), which the open count marks.
    auto grid = makeGrid({ { "", "a" } });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    const QString label = w.LBL_NumOfHits()->text();
    const int counts = w.countsShown();
    QVERIFY(!markingPref());

    w.cb_markHitCells()->setChecked(true);
    QVERIFY(markingPref());
    w.cb_markHitCells()->setChecked(false);
    QVERIFY(!markingPref());
    w.cb_markHitCells()->setChecked(true);
    QVERIFY(markingPref());
    // Toggling the box three times ran no count and left both the label and the existing mark on
    // (0,0) as they were.
    QCOMPARE(w.countsShown(), counts);
    QCOMPARE(w.LBL_NumOfHits()->text(), label);
    QCOMPARE(grid->CellTag(0, 0).toString(), QStringLiteral("IsHitCell"));

    // A second window turns marking off although the first one's box stays ticked.
    winSearchAndReplace second(*host);
    // Opening another window writes false to the preference without touching the first window's
    // box, so the two now disagree.
    QVERIFY(!markingPref());
    QVERIFY(w.cb_markHitCells()->isChecked());
}

// --- Replacing -------------------------------------------------------------------------------

void TestSearchAndReplace::replacing_data()
{
    QTest::addColumn<QList<QStringList>>("columns");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QList<QStringList>>("after");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<int>("entries");

    // The number of substitutions goes into %1 through arg, for example n.arg(2).
    const QString n
        = QStringLiteral("%1 substitutions were made. You can undo the action by hitting ctrl-z.");
    // A run that changed nothing leaves no undo entry.
    const QString none = QStringLiteral("No substitutions were made; there is nothing to undo.");
    const QList<int> noRows;
    // Replace All, contains, ignoring case. Only the first match in a cell is replaced: "Abab"
    // becomes "xab", "cab" becomes "cx", and "" is untouched. That is 2 substitutions in one undo
    // entry.
    QTest::addRow("all-ignoring-case-first-occurrence")
        << QList<QStringList> { { "Abab", "cab", "" } } << noRows << "ab"
        << "x" << true << false << false << true << 1 << QList<QStringList> { { "xab", "cx", "" } }
        << QStringList { n.arg(2) } << 1;
    // Case-sensitive, "ABab" matches only at its end and becomes "ABx". "AB" does not match.
    QTest::addRow("all-case-sensitive")
        << QList<QStringList> { { "ABab", "AB" } } << noRows << "ab"
        << "x" << true << true << false << true << 1 << QList<QStringList> { { "ABx", "AB" } }
        << QStringList { n.arg(1) } << 1;
    // "Starts with" counted one cell: that one changes, not the one holding the text later.
    QTest::addRow("all-keeps-to-starts-with")
        << QList<QStringList> { { "abc", "xabc" } } << noRows << "ab"
        << "Z" << false << false << false << true << 1 << QList<QStringList> { { "Zc", "xabc" } }
        << QStringList { n.arg(1) } << 1;
    // Case-sensitive starts-with matches only "abc", which becomes "Zc". "Abc" and "cab" stay.
    QTest::addRow("all-starts-with-case-sensitive")
        << QList<QStringList> { { "Abc", "abc", "cab" } } << noRows << "ab"
        << "Z" << false << true << false << true << 1
        << QList<QStringList> { { "Abc", "Zc", "cab" } } << QStringList { n.arg(1) } << 1;
    // Replace with starts-with skips "xabc", which was not counted, and takes "abc" in row 1.
    QTest::addRow("next-takes-first-counted-cell")
        << QList<QStringList> { { "xabc", "abc" } } << noRows << "ab"
        << "Z" << false << false << false << false << 1 << QList<QStringList> { { "xabc", "Zc" } }
        << QStringList { n.arg(1) } << 1;
    // With contains, row 0 "xabc" is counted and comes first; its match becomes "Z", giving "xZc".
    QTest::addRow("next-contains-takes-first-cell")
        << QList<QStringList> { { "xabc", "abc" } } << noRows << "ab"
        << "Z" << true << false << false << false << 1 << QList<QStringList> { { "xZc", "abc" } }
        << QStringList { n.arg(1) } << 1;
    // The hits are column 0 row 5 and column 1 row 0. Column 0 is finished before column 1, so the
    // lower row goes first. Two clicks give two entries and two notices.
    QTest::addRow("next-goes-column-by-column")
        << QList<QStringList> { { "", "", "", "", "", "ab" }, { "ab", "", "", "", "", "" } }
        << noRows << "ab"
        << "-" << false << false << false << false << 2
        << QList<QStringList> { { "", "", "", "", "", "-" }, { "-", "", "", "", "", "" } }
        << QStringList { n.arg(1), n.arg(1) } << 2;
    // The first click makes "aa". The next two clicks do not take that cell again although "aa"
    // starts with "a", so they report no substitution and add no entry.
    QTest::addRow("next-never-takes-its-replacement-again")
        << QList<QStringList> { { "a", "b" } } << noRows << "a"
        << "aa" << false << false << false << false << 3 << QList<QStringList> { { "aa", "b" } }
        << QStringList { n.arg(1), none, none } << 1;
    // The empty search replaces whole empty cells: (0,0), (0,1) and (2,1) give 3. " " is not empty
    // and stays.
    QTest::addRow("empty-search-fills-empty-cells")
        << QList<QStringList> { { "", " ", "a" }, { "", "b", "" } } << noRows << ""
        << "-" << false << false << false << true << 1
        << QList<QStringList> { { "-", " ", "a" }, { "-", "b", "-" } } << QStringList { n.arg(3) }
        << 1;
    // Replacing empty with empty changes no text, so nothing counts as a substitution and no entry
    // is made.
    QTest::addRow("empty-search-empty-replacement-changes-nothing")
        << QList<QStringList> { { "", "a", "" } } << noRows << ""
        << "" << false << false << false << true << 1 << QList<QStringList> { { "", "a", "" } }
        << QStringList { none } << 0;
    // Only row 1 is selected, so only its "ab" changes.
    QTest::addRow("selected-only")
        << QList<QStringList> { { "ab", "ab", "ab" } } << QList<int> { 1 } << "ab"
        << "x" << false << false << true << true << 1 << QList<QStringList> { { "ab", "x", "ab" } }
        << QStringList { n.arg(1) } << 1;
    QTest::addRow("selected-only-none-selected")
        << QList<QStringList> { { "ab", "ab" } } << noRows << "ab"
        << "x" << false << false << true << true << 1 << QList<QStringList> { { "ab", "ab" } }
        << QStringList { none } << 0;
    // No cell holds "ab", so the run reports none and adds no entry.
    QTest::addRow("no-match-changes-nothing")
        << QList<QStringList> { { "cd" } } << noRows << "ab"
        << "x" << false << false << false << true << 1 << QList<QStringList> { { "cd" } }
        << QStringList { none } << 0;
}

void TestSearchAndReplace::replacing()
{
    QFETCH(QList<QStringList>, columns);
    QFETCH(QList<int>, selected);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, contains);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, selectedOnly);
    QFETCH(bool, all);
    QFETCH(int, clicks);
    QFETCH(QList<QStringList>, after);
    QFETCH(QStringList, notices);
    QFETCH(int, entries);

    auto grid = makeGrid(columns);
    select(*grid, selected);
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    // Same order as in counting: the last setText counts with all options in place.
    w.TF_Search()->setText(QStringLiteral("\x01"));
    apply(w, { caseSensitive, contains, 0, selectedOnly });
    w.TF_Search()->setText(search);
    w.TF_ReplaceWith()->setText(replacement);

    // The handlers run whatever the buttons' state, so a run without a hit is tried too.
    for (int i = 0; i < clicks; ++i) {
        if (all)
            w.PB_ReplaceAll_Action(*w.PB_ReplaceAll());
        else
            w.PB_ReplaceNext_Action(*w.PB_ReplaceNext());
    }

    // Grid, notices and undo size are checked after all clicks, so a click with no hit must leave
    // no entry and post the "none" notice.
    QCOMPARE(gridTexts(*grid), after);
    QCOMPARE(host->notices, notices);
    QCOMPARE(int(host->undo.size()), entries);
    // The selection stays as it was.
    std::vector<bool> expectedSelection(size_t(grid->ListCount()), false);
    for (int r : selected)
        expectedSelection[size_t(r)] = true;
    // The selection passed to the grid must come back unchanged after the runs.
    QCOMPARE(grid->SelectedRows(), expectedSelection);

    // Undoing every run, newest first, gives the grid back as it was.
    for (auto it = host->undo.rbegin(); it != host->undo.rend(); ++it)
        (*it)->undo();
    // In rows with 0 entries nothing changed, so this also compares an untouched grid with its
    // input.
    QCOMPARE(gridTexts(*grid), columns);
}

void TestSearchAndReplace::replaceAllIsOneUndoEntry()
{
    // Contains "ab" hits "ab1", "ab2", "xab" and "ab", giving 4 hits in two columns.
    auto grid = makeGrid({ { "ab1", "ab2", "c" }, { "xab", "", "ab" } });
    host->grid = grid.get();
    // An older entry, already undone, stays where it is.
    auto older = std::make_unique<cReplaceAction>();
    // Undone before it is pushed, so the list holds an undone entry when the run is added.
    older->undo();
    // The raw pointer stays valid after the move, because ownership goes into host->undo without a
    // new object.
    UndoableAction* olderEntry = older.get();
    host->undo.push_back(std::move(older));

    winSearchAndReplace w(*host);
    w.rb_contains()->setChecked(true);
    w.TF_Search()->setText(QStringLiteral("ab"));
    w.TF_ReplaceWith()->setText(QStringLiteral("Q"));
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("4 hits"));
    QVERIFY(w.PB_ReplaceAll()->isEnabled());
    // A real click on the enabled button, unlike the direct handler calls in replacing.
    QTest::mouseClick(w.PB_ReplaceAll(), Qt::LeftButton);

    const QList<QStringList> replaced { { "Q1", "Q2", "c" }, { "xQ", "", "Q" } };
    QCOMPARE(gridTexts(*grid), replaced);
    QCOMPARE(int(host->undo.size()), 2);
    // The new run was appended at the back, and the older, undone entry was kept at the front.
    QCOMPARE(host->undo.front().get(), olderEntry);
    auto* run = dynamic_cast<cReplaceAction*>(host->undo.back().get());
    QVERIFY(run);
    // One entry holds all four substitutions of the run.
    QCOMPARE(run->count(), qint64(4));
    QCOMPARE(host->notices.last(),
        QStringLiteral("4 substitutions were made. You can undo the action by hitting ctrl-z."));

    // Undo restores every changed cell and sets isUndone. Redo writes the replacements again and
    // clears it.
    run->undo();
    QCOMPARE(gridTexts(*grid), (QList<QStringList> { { "ab1", "ab2", "c" }, { "xab", "", "ab" } }));
    QVERIFY(run->isUndone());
    run->redo();
    QCOMPARE(gridTexts(*grid), replaced);
    QVERIFY(!run->isUndone());
}

void TestSearchAndReplace::replaceStopsWhenNoHitIsLeft()
{
    auto grid = makeGrid({ { "ab", "ab" } });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    w.TF_Search()->setText(QStringLiteral("ab"));
    w.TF_ReplaceWith()->setText(QStringLiteral("x"));
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("2 hits"));

    // The recount after each run shows the grid as the run left it.
    QTest::mouseClick(w.PB_ReplaceNext(), Qt::LeftButton);
    // After the first Replace, one of the two "ab" cells is left.
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("1 hits"));
    QVERIFY(w.PB_ReplaceNext()->isEnabled());
    QTest::mouseClick(w.PB_ReplaceNext(), Qt::LeftButton);
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("0 hits"));
    // With nothing left both buttons go off, while the two runs stay as two undo entries.
    QVERIFY(!w.PB_ReplaceNext()->isEnabled());
    QVERIFY(!w.PB_ReplaceAll()->isEnabled());
    QCOMPARE(int(host->undo.size()), 2);
}

// Each Replace goes on below the cell it changed last and comes round to the top last: a hit the
// user made above it meanwhile waits its turn.
void TestSearchAndReplace::replaceGoesOnFromTheCellItChangedLast()
{
    // Column 0 holds "c", "ab", "ab" and column 1 holds "ab", "d", "e". The first Replace takes
    // (1,0), the first hit in column order, before (0,1).
    auto grid = makeGrid({ { "c", "ab", "ab" }, { "ab", "d", "e" } });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    w.TF_Search()->setText(QStringLiteral("ab"));
    w.TF_ReplaceWith()->setText(QStringLiteral("Z"));
    QTest::mouseClick(w.PB_ReplaceNext(), Qt::LeftButton);
    QCOMPARE(gridTexts(*grid), (QList<QStringList> { { "c", "Z", "ab" }, { "ab", "d", "e" } }));

    // A hit is placed above the cell changed last, changing the grid directly, not through the
    // window.
    grid->setCell(0, 0, QStringLiteral("ab"));
    // The count must follow the grid change without a window trigger. QTRY_COMPARE processes
    // events until it reads 3: (0,0), (2,0) and (0,1).
    QTRY_COMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("3 hits"));
    // The run goes on below the last change, to (2,0), not to the new hit at (0,0).
    QTest::mouseClick(w.PB_ReplaceNext(), Qt::LeftButton);
    QCOMPARE(gridTexts(*grid), (QList<QStringList> { { "ab", "Z", "Z" }, { "ab", "d", "e" } }));
    // Column 0 is done below (1,0), so next is column 1 row 0.
    QTest::mouseClick(w.PB_ReplaceNext(), Qt::LeftButton);
    QCOMPARE(gridTexts(*grid), (QList<QStringList> { { "ab", "Z", "Z" }, { "Z", "d", "e" } }));
    // Only now does the run come round to the top, taking (0,0).
    QTest::mouseClick(w.PB_ReplaceNext(), Qt::LeftButton);
    QCOMPARE(gridTexts(*grid), (QList<QStringList> { { "Z", "Z", "Z" }, { "Z", "d", "e" } }));
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("0 hits"));
    // Four Replace clicks, four undo entries.
    QCOMPARE(int(host->undo.size()), 4);
}

// --- Grids that change under an open window ------------------------------------------------------

void TestSearchAndReplace::headingThatLeftTheGrid()
{
    // Headings "Name" and "Phone". Column 1 ("Phone") holds "ab" twice.
    auto grid = makeGrid({ { "ab", "" }, { "ab", "ab" } }, { "Name", "Phone" });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    w.rb_contains()->setChecked(true);
    w.TF_Search()->setText(QStringLiteral("ab"));
    w.TF_ReplaceWith()->setText(QStringLiteral("x"));
    // Popup row 2 is "Phone".
    w.PU_WhichColumn()->setCurrentIndex(2);
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("2 hits"));

    // The column is assigned meanwhile: its heading is no longer in the grid.
    grid->setHeading(1, QStringLiteral("E-Mail"));
    // Any trigger recounts. The chosen heading "Phone" now names no column, so the result is 0
    // hits and every mark is cleared.
    w.cb_caseSensitive()->setChecked(true);
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("0 hits"));
    QVERIFY(!w.PB_ReplaceAll()->isEnabled());
    for (int r = 0; r < grid->ListCount(); ++r)
        for (int c = 0; c < grid->ColumnCount(); ++c)
            QVERIFY(!grid->CellTag(r, c).isValid());

    // The choice stays what the user chose, although no column carries it now.
    QCOMPARE(w.PU_WhichColumn()->currentText(), QStringLiteral("Phone"));
    // Replace All with that choice changes nothing, adds no entry and posts the library's
    // no-substitution message.
    w.PB_ReplaceAll_Action(*w.PB_ReplaceAll());
    QCOMPARE(gridTexts(*grid), (QList<QStringList> { { "ab", "" }, { "ab", "ab" } }));
    QVERIFY(host->undo.empty());
    QCOMPARE(host->notices.last(), Language::kNoSubstitutionsMade());
}

void TestSearchAndReplace::anotherSheetOnShow()
{
    auto first = makeGrid({ { "ab", "c" } }, { "Name" });
    // Columns {"ab","ab","ab"} and {"x","y","z"}, with letter headings.
    auto second = makeGrid({ { "ab", "ab", "ab" }, { "x", "y", "z" } });
    host->grid = first.get();
    winSearchAndReplace w(*host);
    w.TF_Search()->setText(QStringLiteral("ab"));
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("1 hits"));
    QVERIFY(first->isHitRow(0));

    // Shown by the main window's page change, the grid is counted without a further trigger.
    select(*second, { 1 });
    // showGrid sets host->grid and calls each page watcher whose context object still exists.
    host->showGrid(second.get());
    // Counted over the second grid: the three "ab" in column A.
    QTRY_COMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("3 hits"));
    // The former grid keeps its marks; the popups list what the grid on show has.
    QVERIFY(first->isHitRow(0));
    QCOMPARE(popupRows(*w.PU_WhichColumn()), (QStringList { "all columns", "A", "B" }));
    QCOMPARE(popupRows(*w.PU_WhichRows()),
        (QStringList { "all records (3)", "selected records only (1)" }));

    w.TF_ReplaceWith()->setText(QStringLiteral("-"));
    // Replace All acts only on the grid now on show; the first grid keeps its text.
    w.PB_ReplaceAll_Action(*w.PB_ReplaceAll());
    QCOMPARE(gridTexts(*second), (QList<QStringList> { { "-", "-", "-" }, { "x", "y", "z" } }));
    QCOMPARE(gridTexts(*first), (QList<QStringList> { { "ab", "c" } }));
}

void TestSearchAndReplace::gridThatVanished()
{
    auto grid = makeGrid({ { "ab", "" } });
    host->grid = grid.get();
    // open() returns a shown window that deletes itself on close, so a QPointer tracks it.
    QPointer<winSearchAndReplace> w = winSearchAndReplace::open(*host);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->TF_Search()->setText(QStringLiteral("ab"));
    w->TF_ReplaceWith()->setText(QStringLiteral("x"));
    const QString label = w->LBL_NumOfHits()->text();
    QCOMPARE(label, QStringLiteral("1 hits"));

    // The grid is deleted. host->grid is a QPointer and now reads null, which getLBData passes on.
    grid.reset();
    QVERIFY(!host->getLBData());
    // Every handler meets the missing grid: nothing is counted, changed or recorded.
    w->TF_Search()->setText(QStringLiteral("a"));
    w->cb_markHitCells()->setChecked(true);
    QTest::mouseClick(w->PB_ReplaceAll(), Qt::LeftButton);
    QTest::mouseClick(w->PB_ReplaceNext(), Qt::LeftButton);
    // The label still shows the last count from before the grid went.
    QCOMPARE(w->LBL_NumOfHits()->text(), label);
    QVERIFY(host->undo.empty());
    QVERIFY(host->notices.isEmpty());

    // The window still works once a grid is on show again.
    auto other = makeGrid({ { "a", "b" } });
    // Assigned directly, not through showGrid, so no watcher runs. The next trigger counts over
    // this grid: contains "a" finds "a", giving 1.
    host->grid = other.get();
    w->rb_contains()->setChecked(true);
    QCOMPARE(w->LBL_NumOfHits()->text(), QStringLiteral("1 hits"));

    QTest::mouseClick(w->PB_close(), Qt::LeftButton);
    flushDeletes();
    // The close button closed the window, and the deferred delete removed it.
    QVERIFY(w.isNull());
}

void TestSearchAndReplace::noGridAtOpen()
{
    // host->grid is null while the window is built.
    winSearchAndReplace w(*host);
    // The column popup got its first row only and no selection; the record popup nothing.
    QCOMPARE(popupRows(*w.PU_WhichColumn()), QStringList { "all columns" });
    // Index -1 means no row is chosen even though "all columns" is there.
    QCOMPARE(w.PU_WhichColumn()->currentIndex(), -1);
    QCOMPARE(w.PU_WhichRows()->count(), 0);
    // With no row chosen in the record popup, the mode does not read as selected rows only.
    QVERIFY(!w.getSearchMode().mSelectedRowsOnly);
    // The label reads as in gridClosedWhileOpening, where no count was shown.
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("^1 hits"));
    QVERIFY(!w.PB_ReplaceAll()->isEnabled());

    auto grid = makeGrid({ { "ab" } }, { "" });
    host->grid = grid.get();
    // The grid was set without showGrid, so this text change is the trigger that counts over it.
    w.TF_Search()->setText(QStringLiteral("ab"));
    // The empty column choice names the column with the empty heading.
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("1 hits"));
}

void TestSearchAndReplace::typingWhileOpening()
{
    // Column 0 holds "ab" and "", column 1 holds "x" and "abc", and column 2 is empty. Starts-with
    // "ab" hits "ab" and "abc".
    auto grid = makeGrid({ { "ab", "" }, { "x", "abc" }, { "", "" } });
    host->grid = grid.get();
    bool typed = false;
    // Queued before the constructor runs. It types into the window the constructor is still
    // building and records that it did.
    duringNextYield([&] {
        if (winSearchAndReplace* w = windowBeingBuilt()) {
            w->TF_Search()->setText(QStringLiteral("ab"));
            typed = true;
        }
    });
    winSearchAndReplace w(*host);
    // Proves the text was set during construction, not after it.
    QVERIFY(typed);
    // The text typed meanwhile was counted once, by the open step, over the filled popups.
    QCOMPARE(w.countsShown(), 1);
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("2 hits"));
    // The popups were filled completely, so the count used all three columns.
    QCOMPARE(popupRows(*w.PU_WhichColumn()), (QStringList { "all columns", "A", "B", "C" }));
    QCOMPARE(w.PU_WhichColumn()->currentIndex(), 0);
}

void TestSearchAndReplace::gridClosedWhileOpening()
{
    auto grid = makeGrid({ { "ab" }, { "x" }, { "" } });
    host->grid = grid.get();
    // The grid is deleted during the constructor's event processing, after its first column was
    // read.
    duringNextYield([&] { grid.reset(); });
    winSearchAndReplace w(*host);
    // The unique_ptr is empty, so its grid was deleted.
    QVERIFY(!grid);
    // The column loop stopped at the closed grid; nothing else could read it.
    QCOMPARE(popupRows(*w.PU_WhichColumn()), (QStringList { "all columns", "A" }));
    QCOMPARE(w.PU_WhichColumn()->currentIndex(), -1);
    QCOMPARE(w.PU_WhichRows()->count(), 0);
    QCOMPARE(w.LBL_NumOfHits()->text(), QStringLiteral("^1 hits"));
    // No count was shown at all, so the label keeps its text from before any count.
    QCOMPARE(w.countsShown(), 0);
}

// --- Several windows, closing ----------------------------------------------------------------

void TestSearchAndReplace::twoWindowsAreIndependent()
{
    // One column holding "ab", "abc" and "x".
    auto grid = makeGrid({ { "ab", "abc", "x" } });
    host->grid = grid.get();
    QPointer<winSearchAndReplace> one = winSearchAndReplace::open(*host);
    QPointer<winSearchAndReplace> two = winSearchAndReplace::open(*host);
    // Each open() makes its own window; none is reused.
    QVERIFY(one != two);
    QVERIFY(one->isVisible() && two->isVisible());

    one->TF_Search()->setText(QStringLiteral("ab"));
    one->cb_caseSensitive()->setChecked(true);
    // Case-sensitive starts-with "ab" hits "ab" and "abc".
    QCOMPARE(one->LBL_NumOfHits()->text(), QStringLiteral("2 hits"));
    QVERIFY(two->TF_Search()->text().isEmpty());
    QVERIFY(!two->cb_caseSensitive()->isChecked());
    // The second window keeps its defaults: empty search and no empty cell, so 0.
    QCOMPARE(two->LBL_NumOfHits()->text(), QStringLiteral("0 empty cells were found"));

    // The last count over the grid decides its marks.
    two->TF_Search()->setText(QStringLiteral("x"));
    // The second window's count for "x" replaced the first one's marks: (0,0) is unmarked and
    // (2,0) is marked.
    QVERIFY(!grid->CellTag(0, 0).isValid());
    QVERIFY(grid->CellTag(2, 0).isValid());

    // Closing takes the closing window's marks away.
    two->close();
    flushDeletes();
    QVERIFY(two.isNull());
    // Closing the second window removed its mark on (2,0).
    QVERIFY(!grid->CellTag(2, 0).isValid());
    QVERIFY(!one.isNull());
    QCOMPARE(one->TF_Search()->text(), QStringLiteral("ab"));
    one->TF_ReplaceWith()->setText(QStringLiteral("Z"));
    // The first window still replaces with its own settings: "ab" gives "Z", "abc" gives "Zc", and
    // "x" stays.
    QTest::mouseClick(one->PB_ReplaceAll(), Qt::LeftButton);
    QCOMPARE(gridTexts(*grid), (QList<QStringList> { { "Z", "Zc", "x" } }));
    one->close();
    flushDeletes();
    QVERIFY(one.isNull());
}

void TestSearchAndReplace::closingTakesMarksKeepsUndo()
{
    auto grid = makeGrid({ { "ab", "c" } });
    host->grid = grid.get();
    QPointer<winSearchAndReplace> w = winSearchAndReplace::open(*host);
    // With the search "c", ticking the box stores the preference as true.
    w->TF_Search()->setText(QStringLiteral("c"));
    w->cb_markHitCells()->setChecked(true);
    w->TF_Search()->setText(QStringLiteral("ab"));
    w->TF_ReplaceWith()->setText(QStringLiteral("Y"));
    // One Replace turns "ab" into "Y" and leaves one undo entry.
    QTest::mouseClick(w->PB_ReplaceNext(), Qt::LeftButton);
    // Counting "c" again marks (1,0) before the window closes.
    w->TF_Search()->setText(QStringLiteral("c"));
    w->close();
    flushDeletes();
    QVERIFY(w.isNull());

    // The marks go with the window, the preference stays; the run is still undoable from
    // the undo list.
    QVERIFY(markingPref());
    // The mark on (1,0) is gone. An invalid QVariant is the tag of an unmarked cell.
    QCOMPARE(grid->CellTag(1, 0), QVariant());
    QVERIFY(!grid->isHitRow(1));
    QCOMPARE(int(host->undo.size()), 1);
    // The entry outlives the window: undo and redo still change the grid.
    host->undo.back()->undo();
    QCOMPARE(grid->Cell(0, 0), QStringLiteral("ab"));
    host->undo.back()->redo();
    QCOMPARE(grid->Cell(0, 0), QStringLiteral("Y"));

    // Reopening starts from the defaults with marking off.
    winSearchAndReplace again(*host);
    // The new window wrote false over the preference the closed one left true.
    QVERIFY(!markingPref());
    QVERIFY(again.TF_Search()->text().isEmpty());
    QVERIFY(again.rb_beginsWith()->isChecked());
}

void TestSearchAndReplace::escapeCloses()
{
    auto grid = makeGrid({ { "ab" } });
    host->grid = grid.get();
    QPointer<winSearchAndReplace> w = winSearchAndReplace::open(*host);
    // Waiting until the window is active makes the key events below reach the focused field.
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->TF_Search()->setFocus();
    w->TF_Search()->setText(QStringLiteral("ab"));
    w->TF_ReplaceWith()->setText(QStringLiteral("x"));
    // Return presses no button.
    QTest::keyClick(w->TF_Search(), Qt::Key_Return);
    // Return presses no button, since none is default: the cell is unchanged and no entry was
    // made.
    QCOMPARE(grid->Cell(0, 0), QStringLiteral("ab"));
    QVERIFY(host->undo.empty());

    // Escape closes the window, which then deletes itself on the next deferred delete.
    QTest::keyClick(w->TF_Search(), Qt::Key_Escape);
    flushDeletes();
    QVERIFY(w.isNull());
}

void TestSearchAndReplace::undoKeysAreTheMainWindows_data()
{
    QTest::addColumn<QString>("focus");
    // Each row names a child by object name. The same keys are sent to each of them.
    QTest::addRow("search-field") << "TF_Search";
    QTest::addRow("replacement-field") << "TF_ReplaceWith";
    QTest::addRow("button") << "PB_close";
}

// The replace message says to press Ctrl+Z: pressed anywhere in the window it undoes in the
// main window, and is not taken by a text field for its own typing.
void TestSearchAndReplace::undoKeysAreTheMainWindows()
{
    QFETCH(QString, focus);
    auto grid = makeGrid({ { "ab" } });
    host->grid = grid.get();
    QPointer<winSearchAndReplace> w = winSearchAndReplace::open(*host);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Typing gives both fields their own edit history, which Ctrl+Z must leave alone.
    QTest::keyClicks(w->TF_Search(), QStringLiteral("a"));
    QTest::keyClicks(w->TF_ReplaceWith(), QStringLiteral("x"));
    auto* target = w->findChild<QWidget*>(focus);
    QVERIFY(target);
    const int counts = w->countsShown();

    // Ctrl+Z asks the host for undo. Ctrl+Y and Ctrl+Shift+Z both ask for redo.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(host->commands, (QStringList { "undo", "redo", "redo" }));
    // The fields kept their typed text, so they did not take the keys for their own undo.
    QCOMPARE(w->TF_Search()->text(), QStringLiteral("a"));
    QCOMPARE(w->TF_ReplaceWith()->text(), QStringLiteral("x"));
    // Each one counts again over the cells it changed.
    QTRY_COMPARE(w->countsShown(), counts + 3);
    // Other keys still reach the fields.
    QTest::keyClick(w->TF_Search(), Qt::Key_B);
    // The field still took a plain key, appending "b".
    QCOMPARE(w->TF_Search()->text(), QStringLiteral("ab"));
    // Closed without a flush here; cleanup delivers the deferred delete before the host goes.
    w->close();
}

void TestSearchAndReplace::floatsOverItsOwner()
{
    auto grid = makeGrid({ { "ab" } });
    host->grid = grid.get();
    // Owned by the test and deleted at the end, which also deletes the window parented to it.
    auto* owner = new QWidget;
    owner->setGeometry(200, 150, 1100, 640);
    owner->show();
    host->owner = owner;
    QPointer<winSearchAndReplace> w = winSearchAndReplace::open(*host);
    // A tool window floats above its parent.
    QCOMPARE(w->windowType(), Qt::Tool);
    QCOMPARE(w->parentWidget(), owner);
    // Centred over it, give or take the window frame.
    QVERIFY((w->geometry().center() - owner->geometry().center()).manhattanLength() <= 4);
    // It goes with its owner.
    host->owner = nullptr;
    delete owner;
    // Deleting the owner deleted the window as its child, so the QPointer reads null.
    QVERIFY(w.isNull());
}

void TestSearchAndReplace::focusOrder()
{
    auto grid = makeGrid({ { "" } });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    const QStringList expected { "PU_WhichColumn", "TF_Search", "TF_ReplaceWith", "PB_close",
        "PB_ReplaceAll", "PB_ReplaceNext", "rb_contains", "rb_beginsWith", "cb_caseSensitive",
        "cb_markHitCells", "PU_WhichRows" };
    QStringList chain;
    // The walk starts and must end at the column popup.
    QWidget* at = w.PU_WhichColumn();
    do {
        // Keeps named widgets that take Tab focus, have a parent and belong to this window, so
        // unnamed inner widgets and other windows are skipped.
        if (at->focusPolicy() & Qt::TabFocus && !at->objectName().isEmpty() && at->parentWidget()
            && at->window() == &w)
            chain << at->objectName();
        at = at->nextInFocusChain();
    } while (at != w.PU_WhichColumn() && chain.size() < 40);
    QCOMPARE(chain, expected);
}

void TestSearchAndReplace::renderedWindow()
{
    auto grid = makeGrid({ { "ab", "" } });
    host->grid = grid.get();
    winSearchAndReplace w(*host);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // grab() renders the window into a pixmap of its own size, here 600 by 306.
    QImage image = w.grab().toImage();
    QCOMPARE(image.size(), QSize(600, 306));
    const QRect inside(QPoint(0, 0), image.size());
    const QStringList names { "GroupBox2", "cb_caseSensitive", "cb_markHitCells", "GroupBox1",
        "rb_contains", "rb_beginsWith", "LBL_Search", "TF_Search", "PU_WhichColumn", "LBL_Replace",
        "TF_ReplaceWith", "PB_close", "LBL_NumOfHits", "PB_ReplaceAll", "LBL_SearchIn",
        "PB_ReplaceNext", "PU_WhichRows" };
    for (const QString& name : names) {
        auto* control = w.findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(control->isVisible(), qPrintable(name));
        const QRect rect(control->mapTo(&w, QPoint(0, 0)), control->size());
        // Each listed control is visible and lies wholly inside the window's rectangle.
        QVERIFY2(inside.contains(rect), qPrintable(name));
    }
    // Positions are window coordinates, also inside a group box.
    QCOMPARE(w.cb_markHitCells()->mapTo(&w, QPoint(0, 0)), QPoint(24, 152));
    QCOMPARE(w.rb_contains()->mapTo(&w, QPoint(0, 0)), QPoint(389, 153));
    QCOMPARE(w.TF_Search()->geometry(), QRect(126, 62, 454, 22));

    // The hit count is drawn: its area holds more than the background colour.
    const QRect labelRect = w.LBL_NumOfHits()->geometry();
    // The pixel at the label's top-left corner is taken as the background colour.
    const QRgb background = image.pixel(labelRect.topLeft());
    bool drawn = false;
    // Both loops stop at the first pixel that differs from it.
    for (int y = labelRect.top(); y <= labelRect.bottom() && !drawn; ++y)
        for (int x = labelRect.left(); x <= labelRect.right() && !drawn; ++x)
            drawn = image.pixel(x, y) != background;
    QVERIFY(drawn);

    // Resizing moves and stretches nothing.
    w.resize(900, 500);
    // After the resize to 900 by 500, the search field and the Replace All button keep their exact
    // geometry.
    QCOMPARE(w.TF_Search()->geometry(), QRect(126, 62, 454, 22));
    QCOMPARE(w.PB_ReplaceAll()->geometry(), QRect(483, 259, 97, 20));
    QCOMPARE(w.grab().toImage().size(), QSize(900, 500));
}

// Creates the application object and runs every private slot of the class in order, with init and
// cleanup around each. The moc include is needed because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_MAIN(TestSearchAndReplace)
#include "tst_searchandreplace.moc"
