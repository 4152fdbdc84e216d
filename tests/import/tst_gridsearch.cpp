// Finding, counting, marking and replacing in grids built in the test, and the replace run's
// undo record.
#include "import/ListboxExtensions.h"
#include "import/ListboxExtensionsSearch.h"
#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"

#include <QTest>

using namespace ListboxExtensions;
using StringExtensions::eSearchMode;

// Registers eSearchMode with Qt's meta-type system, which QTest::addColumn<eSearchMode> and QFETCH
// need before the enum can be carried in a data table.
Q_DECLARE_METATYPE(eSearchMode)

namespace
{

// One column per list, one row per text.
void fill(cEditableListbox& grid, const QList<QStringList>& columns)
{
    // The grid gets one column per list and fresh headers before any row is added, so every row
    // added below has as many cells as the grid has columns.
    grid.setColumnCount(int(columns.size()));
    grid.resetHeaders();
    // The row count comes from the first list; every other list must hold at least as many texts,
    // because each is read with at(r). An empty list of columns gives a grid with no columns and
    // no rows.
    const qsizetype rows = columns.isEmpty() ? 0 : columns.first().size();
    for (qsizetype r = 0; r < rows; ++r) {
        // Gathers row r across the lists from left to right: columns {{"a","b"},{"x","y"}} give
        // the rows "a|x" and "b|y".
        QStringList cells;
        for (const QStringList& column : columns)
            cells << column.at(r);
        grid.AddRow(cells);
    }
}

// Reads one column from top to bottom, giving its texts in row order; the replacing tests compare
// whole columns this way before and after a run.
QStringList columnTexts(const cEditableListbox& grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid.ListCount(); ++r)
        out << grid.Cell(r, column);
    return out;
}

// Selects the rows named in a comma-separated list ("" selects none).
void selectRows(cEditableListbox& grid, const QString& rows)
{
    // One flag per row, all false, so an empty list hands setSelectedRows no selected row at all,
    // while "0,3" sets the flags of rows 0 and 3. Each listed index must be a row of the grid.
    std::vector<bool> flags(size_t(grid.ListCount()), false);
    // SkipEmptyParts makes "" yield no parts; a plain split would yield one empty part, whose
    // toInt() is 0, and so select row 0.
    for (const QString& row : rows.split(QLatin1Char(','), Qt::SkipEmptyParts))
        flags[size_t(row.toInt())] = true;
    grid.setSelectedRows(flags);
}

// Every cell tag of the grid, row by row, with the row's hit flag in front.
QList<QVariant> marks(const cEditableListbox& grid)
{
    // The flat list holds, for each row, its hit flag followed by the tag of every cell, so two
    // grids compare equal only when their row flags and all their cell tags match.
    QList<QVariant> out;
    for (int r = 0; r < grid.ListCount(); ++r) {
        out << grid.isHitRow(r);
        for (int c = 0; c < grid.ColumnCount(); ++c)
            out << grid.CellTag(r, c);
    }
    return out;
}

// Writes each recorded change as "row/column:old>new", in the order the action recorded them,
// joined by spaces: row 0, column 0, "Abc abc" to "x abc" reads "0/0:Abc abc>x abc", and an empty
// record gives "". The two-string arg fills %3 and %4 in one call, so a "%4" inside an old cell
// text cannot be taken for a marker.
QString recorded(const cReplaceAction& action)
{
    QStringList out;
    for (size_t k = 0; k < action.mRows.size(); ++k)
        out << QStringLiteral("%1/%2:%3>%4")
                   .arg(action.mRows[k])
                   .arg(action.mcols[k])
                   .arg(action.mOldValues[k], action.mNewValues[k]);
    return out.join(QLatin1Char(' '));
}

} // namespace

// QTest runs each private slot as a test; a slot named X_data fills the table of rows that X is
// then run once for, reading each row's values with QFETCH or checking them with QTEST.
class TestGridSearch : public QObject
{
    Q_OBJECT

private slots:
    void findRowInColumn_data();
    void findRowInColumn();
    void findRowSelects();
    void getColumnFromHeading_data();
    void getColumnFromHeading();
    void counting_data();
    void counting();
    void containsFindsWhatIndexOfFinds_data();
    void containsFindsWhatIndexOfFinds();
    void replacing_data();
    void replacing();
    void replaceUndoRedo();
    void replaceFindsItsCellsAfterChanges_data();
    void replaceFindsItsCellsAfterChanges();
    void emptyReplaceRun();
};

// The columns are the search text, the mode, the row to start from and the expected row, with -1
// for no match.
void TestGridSearch::findRowInColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<eSearchMode>("mode");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("row");

    // Rows: "Anna Berg", "anna", "", "Bergmann", "BERG"
    QTest::addRow("contains-ignoring-case")
        << "BERG" << eSearchMode::containsIgnoringCase << qint64(0) << qint64(0);
    // Only row 4 holds the capitals "BERG"; row 0 holds "Berg" and matches only when case is
    // ignored.
    QTest::addRow("contains-case-sensitive")
        << "BERG" << eSearchMode::containsCaseSensitive << qint64(0) << qint64(4);
    // "Anna Berg" holds "Berg" but not at its start, so the first row beginning with it is row 3,
    // "Bergmann".
    QTest::addRow("begins-case-sensitive")
        << "Berg" << eSearchMode::beginsWithCaseSensitive << qint64(0) << qint64(3);
    QTest::addRow("begins-ignoring-case")
        << "berg" << eSearchMode::beginsWithIgnoringCase << qint64(0) << qint64(3);
    // Equality needs the whole cell: row 0 "Anna Berg" contains "anna", but only row 1 equals it.
    QTest::addRow("equals-case-sensitive")
        << "anna" << eSearchMode::equalsCaseSensitive << qint64(0) << qint64(1);
    // "Bergmann" begins with "berg" but is longer, so with case ignored the only equal cell is row
    // 4, "BERG".
    QTest::addRow("equals-ignoring-case")
        << "berg" << eSearchMode::equalsIgnoringCase << qint64(0) << qint64(4);
    // Starting at row 1 skips row 0, which also contains "anna"; the start row itself is searched,
    // so the answer is 1.
    QTest::addRow("from-start-row")
        << "anna" << eSearchMode::containsIgnoringCase << qint64(1) << qint64(1);
    // The empty text equals only the empty cell in row 2; it is not taken to match every cell.
    QTest::addRow("empty-matches-empty")
        << "" << eSearchMode::equalsIgnoringCase << qint64(0) << qint64(2);
    QTest::addRow("none") << "Xaver" << eSearchMode::containsIgnoringCase << qint64(0)
                          << qint64(-1);
    // The grid has five rows, so a start of 5 lies one past the last and finds nothing rather than
    // wrapping round to row 0, which would match.
    QTest::addRow("start-past-end")
        << "BERG" << eSearchMode::containsIgnoringCase << qint64(5) << qint64(-1);
}

// Row 3 is selected before every search, and with the fifth argument false the selection must come
// out exactly as it went in, whether the search hits or not.
void TestGridSearch::findRowInColumn()
{
    QFETCH(QString, text);
    QFETCH(eSearchMode, mode);
    QFETCH(qint64, start);
    cEditableListbox grid;
    // fill gets a single list, so the grid has one column, searched as column 0.
    fill(grid, { { "Anna Berg", "anna", "", "Bergmann", "BERG" } });
    grid.setListIndex(3);
    QTEST(ListboxExtensions::findRowInColumn(&grid, text, 0, mode, false, start), "row");
    QCOMPARE(grid.SelectedRows(), std::vector<bool>({ false, false, false, true, false }));
}

// With multiple selection allowed and the fifth argument true, a hit joins the selection: row 0,
// selected beforehand, stays selected next to the found row 2.
void TestGridSearch::findRowSelects()
{
    cEditableListbox grid;
    grid.setRowSelectionType(ListBox::SelectionTypes::Multiple);
    fill(grid, { { "a", "b", "c" } });
    grid.setListIndex(0);
    QCOMPARE(
        ListboxExtensions::findRowInColumn(&grid, "C", 0, eSearchMode::equalsIgnoringCase, true, 0),
        qint64(2));
    QCOMPARE(grid.SelectedRows(), std::vector<bool>({ true, false, true }));
    // Column 7 does not exist in a one-column grid, and the search gives -1.
    QCOMPARE(
        ListboxExtensions::findRowInColumn(&grid, "C", 7, eSearchMode::equalsIgnoringCase, true, 0),
        qint64(-1));
}

// The headings hold "company" twice and a single "C"; the rows check that matching ignores case,
// that the first of two equal headings wins and that a heading must match whole.
void TestGridSearch::getColumnFromHeading_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<qint64>("column");
    // "COMPANY" matches columns 1 and 3 with case ignored; the lower index is returned.
    QTest::addRow("first-of-two") << "COMPANY" << qint64(1);
    // "c" is a prefix of "company" but equals only "C", so the answer is 2, not 1.
    QTest::addRow("letters") << "c" << qint64(2);
    QTest::addRow("unknown") << "notes" << qint64(-1);
}

void TestGridSearch::getColumnFromHeading()
{
    QFETCH(QString, heading);
    cEditableListbox grid;
    grid.setColumnCount(4);
    // The headings are given as one tab-separated string, one part per column set by
    // setColumnCount.
    grid.setHeadings("first name\tcompany\tC\tcompany");
    QTEST(ListboxExtensions::getColumnFromHeading(&grid, heading), "column");
}

// Each row names a search, whether only selected rows count, which rows are selected, the column,
// the expected count and the expected three-part tag of the "Müller" cell. The grid built in
// counting() holds the rows Müller|banana, Kessel|, |Adam and Mayer|x.
void TestGridSearch::counting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<eSearchMode>("mode");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<qint64>("column"); // -2: all columns
    QTest::addColumn<qint64>("hits");
    QTest::addColumn<QVariant>("markOfMueller");

    // An invalid QVariant tells counting() to skip the tag check for that row.
    const QVariant none;
    // Case-sensitive "ller" occurs only in "Müller"; its tag splits the cell into the text before
    // the hit, the hit and the text after, here "Mü", "ller" and "".
    QTest::addRow("mueller-case") << "ller" << eSearchMode::containsCaseSensitive << false << ""
                                  << qint64(0) << qint64(1)
                                  << QVariant(QStringList { "Mü", "ller", "" });
    QTest::addRow("mueller-ignoring-case")
        << "LLER" << eSearchMode::containsIgnoringCase << false << "" << qint64(0) << qint64(1)
        << QVariant(QStringList { "Mü", "ller", "" });
    // With the empty text the only cells counted are the two empty ones, row 2 of column 0 and row
    // 1 of column 1.
    QTest::addRow("empty-text-marks-empty-cells") << "" << eSearchMode::containsIgnoringCase
                                                  << false << "" << qint64(-2) << qint64(2) << none;
    // "banana" holds three a's but counts once; with "Adam" that makes 2 in column 1, so hits
    // count cells, not occurrences.
    QTest::addRow("once-per-cell") << "a" << eSearchMode::containsIgnoringCase << false << ""
                                   << qint64(1) << qint64(2) << none;
    // Only "Müller" and "Mayer" begin with "m"; "Adam" contains it but does not begin with it. The
    // tag of "Müller" has an empty part before the hit.
    QTest::addRow("all-columns") << "m" << eSearchMode::beginsWithIgnoringCase << false << ""
                                 << qint64(-2) << qint64(2)
                                 << QVariant(QStringList { "", "M", "üller" });
    // Selected-only with no row selected counts nothing, although "Müller" holds the text.
    QTest::addRow("selected-only-none-selected") << "ller" << eSearchMode::containsIgnoringCase
                                                 << true << "" << qint64(0) << qint64(0) << none;
    // Columns -1 here and 2 in the next row both lie outside the two-column grid; each counts 0
    // and marks nothing.
    QTest::addRow("column-outside") << "ller" << eSearchMode::containsIgnoringCase << false << ""
                                    << qint64(-1) << qint64(0) << none;
    QTest::addRow("column-past-end") << "ller" << eSearchMode::containsIgnoringCase << false << ""
                                     << qint64(2) << qint64(0) << none;
    // Rows 0 and 3 are selected: "Müller" and "Mayer" contain "e" while "Kessel" in row 1 is
    // skipped, giving 2; the hit in "Müller" is the "e" after "Müll".
    QTest::addRow("selected-only-some-rows")
        << "e" << eSearchMode::containsIgnoringCase << true << "0,3" << qint64(-2) << qint64(2)
        << QVariant(QStringList { "Müll", "e", "r" });
    // With rows 0 to 2 selected in column 1, "banana" and "Adam" hit, the empty cell of row 1 does
    // not, and row 3's "x" is not looked at.
    QTest::addRow("selected-only-one-column") << "a" << eSearchMode::containsIgnoringCase << true
                                              << "0,1,2" << qint64(1) << qint64(2) << none;
    // Across both columns "a" occurs in "banana", "Adam" and "Mayer", so 3 cells are counted.
    QTest::addRow("several-per-row-all-columns") << "a" << eSearchMode::containsIgnoringCase
                                                 << false << "" << qint64(-2) << qint64(3) << none;
}

// Builds the grid, selects the row's rows, counts, and then checks that the count left marks on
// exactly the counted cells.
void TestGridSearch::counting()
{
    QFETCH(QString, text);
    QFETCH(eSearchMode, mode);
    QFETCH(bool, selectedOnly);
    QFETCH(qint64, column);
    cEditableListbox grid;
    QFETCH(QString, selected);
    const QList<QStringList> columns { { "Müller", "Kessel", "", "Mayer" },
        { "banana", "", "Adam", "x" } };
    fill(grid, columns);
    selectRows(grid, selected);
    const cListboxSearchMode search(selectedOnly, mode);
    // Any column other than -2, even one outside the grid, goes to the one-column count.
    const qint64 hits = column == -2 ? getNumOfHits(&grid, text, search)
                                     : getNumOfHitsInColumn(&grid, column, text, search);
    QTEST(hits, "hits");
    // A cell counts as marked when its tag is a valid QVariant; a row's hit flag must be set
    // exactly when one of its cells is marked, and the marked cells must add up to the count
    // returned.
    qint64 marked = 0;
    for (int r = 0; r < grid.ListCount(); ++r) {
        bool rowMarked = false;
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            if (grid.CellTag(r, c).isValid()) {
                ++marked;
                rowMarked = true;
            }
        }
        QCOMPARE(grid.isHitRow(r), rowMarked);
    }
    QCOMPARE(marked, hits);
    if (column == -2) {
        // All columns mark exactly what counting one column after the other marks.
        cEditableListbox byColumn;
        // A second grid with the same cells and selection, counted column by column, so neither
        // result depends on marks the other left.
        fill(byColumn, columns);
        selectRows(byColumn, selected);
        qint64 sum = 0;
        for (int c = 0; c < byColumn.ColumnCount(); ++c)
            sum += getNumOfHitsInColumn(&byColumn, c, text, search);
        QCOMPARE(sum, hits);
        QCOMPARE(marks(grid), marks(byColumn));
    }
    QFETCH(QVariant, markOfMueller);
    // The three-part tag is compared only where the data row gives one.
    if (markOfMueller.isValid())
        QCOMPARE(grid.CellTag(0, 0).toStringList(), markOfMueller.toStringList());
    // An empty text has no before, hit and after parts, so the empty cells found are tagged with
    // the plain string kIsHitCell instead.
    if (text.isEmpty()) {
        QCOMPARE(grid.CellTag(2, 0).toString(), cEditableListbox::kIsHitCell);
        QCOMPARE(grid.CellTag(1, 1).toString(), cEditableListbox::kIsHitCell);
    }
}

// Each row is a cell and a search text; the expected results are not written down but taken from
// QString::indexOf, so the grid functions must find the same first position it finds.
void TestGridSearch::containsFindsWhatIndexOfFinds_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");

    // "aab" first occurs at position 1, inside an attempt at position 0 that fails only at the
    // third character.
    QTest::addRow("overlapping-start") << "aaab"
                                       << "aab";
    // "abab" first occurs at 1, overlapping the "ab" pairs around it.
    QTest::addRow("repeated-pattern") << "aababab"
                                      << "abab";
    QTest::addRow("at-the-end") << "xxxxxxxxxxxyz"
                                << "yz";
    // A search text longer than the cell is never found.
    QTest::addRow("text-longer-than-cell") << "ab"
                                           << "abc";
    QTest::addRow("single-character") << "Kessel"
                                      << "S";
    // In the pass with case ignored, "MÜLLER" and "müller" are compared the way indexOf compares
    // them with case ignored; in the other pass there is no hit.
    QTest::addRow("umlaut-other-case") << "MÜLLER-Lüdenscheid"
                                       << "müller";
    // With case ignored the hit is "Abc" at 0; with case kept it is the last "abc" at 8. Either
    // way only that one occurrence is replaced later.
    QTest::addRow("second-occurrence-differs-in-case") << "Abc ABC abc"
                                                       << "abc";
    QTest::addRow("greek-sigma") << "ΣΊΣΥΦΟΣ"
                                 << "συφος";
    // QString counts in UTF-16 units, two per emoji, so with case ignored "😀C" is found at
    // position 4, and the tag and the replacement must cut at those same positions.
    QTest::addRow("surrogate-pairs") << "a😀b😀c"
                                     << "😀C";
    QTest::addRow("no-match") << "Weber"
                              << "Becker";
}

// Runs every row twice, once per case sensitivity, checking the count, the tag, the row search and
// the replacement against the same indexOf position.
void TestGridSearch::containsFindsWhatIndexOfFinds()
{
    QFETCH(QString, cell);
    QFETCH(QString, text);
    for (const Qt::CaseSensitivity cs : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
        // at is the expected first hit, or -1 when there is none.
        const qsizetype at = cell.indexOf(text, 0, cs);
        const auto mode = cs == Qt::CaseSensitive ? eSearchMode::containsCaseSensitive
                                                  : eSearchMode::containsIgnoringCase;
        // Each pass gets a fresh one-cell grid, so the first pass's replacement cannot affect the
        // second.
        cEditableListbox grid;
        fill(grid, { { cell } });
        QCOMPARE(getNumOfHitsInColumn(&grid, 0, text, cListboxSearchMode(false, mode)),
            qint64(at >= 0 ? 1 : 0));
        // The expected tag is built from at: for "aaab" and "aab", at is 1 and the parts are "a",
        // "aab" and "".
        if (at >= 0)
            QCOMPARE(grid.CellTag(0, 0).toStringList(),
                QStringList(
                    { cell.left(at), cell.mid(at, text.size()), cell.mid(at + text.size()) }));
        QCOMPARE(ListboxExtensions::findRowInColumn(&grid, text, 0, mode, false, 0),
            qint64(at >= 0 ? 0 : -1));

        // The last argument asks to replace all, yet the expected cell has only its first
        // occurrence replaced: "Abc ABC abc" becomes "# ABC abc" with case ignored, so replacing
        // all covers every matching cell, once per cell.
        cReplaceAction action;
        replaceInColumn(&grid, &action, 0, text, "#", cListboxSearchMode(false, mode), true);
        QString expected = cell;
        if (at >= 0)
            expected.replace(at, text.size(), "#");
        QCOMPARE(grid.Cell(0, 0), expected);
    }
}

// Each row gives the search, the replacement, the mode, whether to replace all or only the first
// hit, whether only selected rows take part, the selected rows, the column and the expected
// record. The grid in replacing() holds the rows Abc abc|b, zz1|, |zz2 and q|zz3.
void TestGridSearch::replacing_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<eSearchMode>("mode");
    QTest::addColumn<bool>("replaceAll");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<qint64>("column"); // -2: all columns
    QTest::addColumn<QString>("record");

    const eSearchMode contains = eSearchMode::containsIgnoringCase;
    const eSearchMode containsExactly = eSearchMode::containsCaseSensitive;
    const eSearchMode startsWith = eSearchMode::beginsWithIgnoringCase;
    const eSearchMode startsWithExactly = eSearchMode::beginsWithCaseSensitive;
    // Case-sensitive "abc" passes over "Abc" at the start and replaces the "abc" after the space.
    QTest::addRow("case-sensitive")
        << "abc"
        << "x" << containsExactly << true << false << "" << qint64(0) << "0/0:Abc abc>Abc x";
    // With case ignored the first occurrence is "Abc", so the second "abc" stays.
    QTest::addRow("ignoring-case")
        << "abc"
        << "x" << contains << true << false << "" << qint64(0) << "0/0:Abc abc>x abc";
    // The empty text fills only empty cells, and the record lists row 2 of column 0 before row 1
    // of column 1: a run over all columns goes column by column, each from the top.
    QTest::addRow("empty-fills-empty-cells")
        << ""
        << "-" << contains << true << false << "" << qint64(-2) << "2/0:>- 1/1:>-";
    QTest::addRow("empty-fills-empty-cells-starts-with")
        << ""
        << "-" << startsWith << true << false << "" << qint64(-2) << "2/0:>- 1/1:>-";
    // Again in column order: "zz1" in column 0 comes before "zz2" and "zz3" in column 1.
    QTest::addRow("all-columns-all") << "zz"
                                     << "y" << contains << true << false << "" << qint64(-2)
                                     << "1/0:zz1>y1 2/1:zz2>y2 3/1:zz3>y3";
    // Replacing only the first hit stops after "zz1", the first in column order.
    QTest::addRow("all-columns-first-only")
        << "zz"
        << "y" << contains << false << false << "" << qint64(-2) << "1/0:zz1>y1";
    // Limited to column 1, the first hit is "zz2" in row 2; "zz1" in column 0 is not looked at.
    QTest::addRow("one-column-first-only")
        << "zz"
        << "y" << contains << false << false << "" << qint64(1) << "2/1:zz2>y2";
    // An empty selection with selected-only set leaves no row to work on, so nothing is recorded.
    QTest::addRow("selected-only-none-selected")
        << "zz"
        << "y" << contains << true << true << "" << qint64(-2) << "";
    QTest::addRow("column-outside") << "zz"
                                    << "y" << contains << true << false << "" << qint64(-1) << "";
    // Rows 0 and 2 are selected, and only row 2 holds "zz", in column 1.
    QTest::addRow("selected-only-some-rows")
        << "zz"
        << "y" << contains << true << true << "0,2" << qint64(-2) << "2/1:zz2>y2";
    // Rows 1 and 3 are selected; "zz1" in column 0 comes first in column order, ahead of "zz3" in
    // column 1.
    QTest::addRow("selected-only-first-only")
        << "zz"
        << "y" << contains << false << true << "1,3" << qint64(-2) << "1/0:zz1>y1";
    // The matched part "Abc" is replaced and the rest of the cell, " abc", is kept.
    QTest::addRow("replacement-keeps-rest-of-cell")
        << "ABC"
        << "Weg" << contains << true << false << "" << qint64(0) << "0/0:Abc abc>Weg abc";
    // Starts with: only cells that begin with the text change, and only at their beginning;
    // "Abc abc" holds "b" but does not begin with it.
    QTest::addRow("starts-with-only-cells-that-begin-so")
        << "b"
        << "#" << startsWith << true << false << "" << qint64(-2) << "0/1:b>#";
    // Begins-with with case ignored matches "Abc" at the start and replaces only those three
    // characters.
    QTest::addRow("starts-with-replaces-the-beginning")
        << "abc"
        << "x" << startsWith << true << false << "" << qint64(0) << "0/0:Abc abc>x abc";
    // Case-sensitive begins-with finds no cell beginning with lower-case "abc".
    QTest::addRow("starts-with-case-sensitive-no-match")
        << "abc"
        << "x" << startsWithExactly << true << false << "" << qint64(0) << "";
    // With only the first hit replaced, "zz1" is the first cell beginning with "z", and only its
    // first "z" is replaced, giving "_z1".
    QTest::addRow("starts-with-next-skips-cells-holding-it-later")
        << "z"
        << "_" << startsWith << false << false << "" << qint64(-2) << "1/0:zz1>_z1";
    // Only row 3 is selected, so "zz3" is the one change.
    QTest::addRow("starts-with-selected-only")
        << "zz"
        << "y" << startsWithExactly << true << true << "3" << qint64(-2) << "3/1:zz3>y3";
}

// Counts, then replaces under the same mode, and checks the record, the grid's contents and the
// selection against each other.
void TestGridSearch::replacing()
{
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(eSearchMode, mode);
    QFETCH(bool, replaceAll);
    QFETCH(bool, selectedOnly);
    QFETCH(qint64, column);
    cEditableListbox grid;
    QFETCH(QString, selected);
    fill(grid, { { "Abc abc", "zz1", "", "q" }, { "b", "", "zz2", "zz3" } });
    selectRows(grid, selected);
    // Kept to show that a replacement run leaves the selection as it was.
    const std::vector<bool> selection = grid.SelectedRows();
    // The column texts before the run, patched below with the recorded new values, give the grid
    // the run must leave.
    QStringList before[2] = { columnTexts(grid, 0), columnTexts(grid, 1) };
    const cListboxSearchMode searchMode(selectedOnly, mode);
    // Counted before the run, under the same selected-only flag and mode as the replacement.
    const qint64 counted = column == -2 ? getNumOfHits(&grid, search, searchMode)
                                        : getNumOfHitsInColumn(&grid, column, search, searchMode);
    cReplaceAction action;
    if (column == -2)
        replaceInAllColumns(&grid, &action, search, replacement, searchMode, replaceAll);
    else
        replaceInColumn(&grid, &action, column, search, replacement, searchMode, replaceAll);
    QTEST(recorded(action), "record");
    // Replacing all changes exactly the cells a count under the same mode counted.
    if (replaceAll)
        QCOMPARE(action.count(), counted);
    // The grid holds exactly what was recorded.
    for (size_t k = 0; k < action.mRows.size(); ++k)
        before[action.mcols[k]][action.mRows[k]] = action.mNewValues[k];
    QCOMPARE(columnTexts(grid, 0), before[0]);
    QCOMPARE(columnTexts(grid, 1), before[1]);
    // A run that has just happened is not undone.
    QVERIFY(!action.isUndone());
    QCOMPARE(grid.SelectedRows(), selection);
}

// The expectations follow one rule: Undo writes a cell only while it holds the recorded new text,
// Redo only while it holds the recorded old text, and cellsKept counts the cells the last Undo or
// Redo skipped.
void TestGridSearch::replaceUndoRedo()
{
    cEditableListbox grid;
    fill(grid, { { "Abc", "abc", "x", "ABC" } });
    cReplaceAction action;
    // "b" with case ignored changes three cells; "x" has none.
    replaceInAllColumns(&grid, &action, "b", "_",
        cListboxSearchMode(false, eSearchMode::containsIgnoringCase), true);
    QCOMPARE(columnTexts(grid, 0), QStringList({ "A_c", "a_c", "x", "A_C" }));
    QCOMPARE(action.count(), qint64(3));
    // Row 1 now holds neither "abc" nor "a_c".
    grid.setCell(1, 0, "hand edit");

    // A cell changed since the run keeps its text through Undo and Redo.
    action.undo();
    QVERIFY(action.isUndone());
    QCOMPARE(columnTexts(grid, 0), QStringList({ "Abc", "hand edit", "x", "ABC" }));
    // One cell, row 1, is skipped.
    QCOMPARE(action.cellsKept(), qint64(1));
    action.redo();
    QVERIFY(!action.isUndone());
    QCOMPARE(columnTexts(grid, 0), QStringList({ "A_c", "hand edit", "x", "A_C" }));
    // Redo skips row 1 as well, since it holds neither recorded text; cellsKept counts that step's
    // skips afresh.
    QCOMPARE(action.cellsKept(), qint64(1));
    // Undone, then changed: Redo leaves that one as the user left it.
    grid.setCell(1, 0, "a_c");
    // Row 1 was given back "a_c", the recorded new text, so this Undo restores all three cells and
    // skips none.
    action.undo();
    QCOMPARE(columnTexts(grid, 0), QStringList({ "Abc", "abc", "x", "ABC" }));
    QCOMPARE(action.cellsKept(), qint64(0));
    // Typed while undone: row 3 no longer holds the old "ABC", so the Redo after it leaves that
    // cell alone.
    grid.setCell(3, 0, "typed");
    action.redo();
    QCOMPARE(columnTexts(grid, 0), QStringList({ "A_c", "a_c", "x", "typed" }));
    QCOMPARE(action.cellsKept(), qint64(1));
    grid.setCell(3, 0, "A_C");

    // Rows deleted after the run: the cells that still exist are written, the rest skipped.
    grid.RemoveRow(3);
    grid.RemoveRow(2);
    // Only rows 0 and 1 remain; both get their old texts back, the removed rows are passed over,
    // and the action still counts as undone.
    action.undo();
    QCOMPARE(columnTexts(grid, 0), QStringList({ "Abc", "abc" }));
    QVERIFY(action.isUndone());
}

// Each row names a change made to the grid between the run and its Undo.
void TestGridSearch::replaceFindsItsCellsAfterChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept"); // the run's rows are still in the grid
    // The grid in the test holds a|x, b1|yb, c|z and b3|w, and replacing "b" changes "b1", "yb"
    // and "b3"; removing row 0 moves all three up one row.
    QTest::addRow("row-above-removed") << "remove-row 0" << true;
    // Removing row 1 takes "_1" and "y_" with it, leaving only "_3" to restore.
    QTest::addRow("changed-row-removed") << "remove-row 1" << true;
    QTest::addRow("rows-removed-together") << "remove-rows 0 1" << true;
    // A new row at the top moves the changed rows down one.
    QTest::addRow("row-inserted-above") << "insert-row 0" << true;
    QTest::addRow("rows-sorted") << "sort" << true;
    // With column 0 gone, "y_" sits in column 0 of the smaller grid and must still be restored
    // there.
    QTest::addRow("column-left-removed") << "remove-column 0" << true;
    // All rows are replaced by new rows holding the same texts "_1" and "y_"; they are not the
    // run's rows, so Undo must leave them, which shows cells are found by their rows, not by their
    // text.
    QTest::addRow("rows-read-again") << "read-again" << false;
}

// Runs the replacement, applies one change, then checks that Undo restores exactly the changed
// cells wherever they went and that Redo brings back the grid as it was after the change.
void TestGridSearch::replaceFindsItsCellsAfterChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, kept);
    cEditableListbox grid;
    fill(grid, { { "a", "b1", "c", "b3" }, { "x", "yb", "z", "w" } });
    cReplaceAction action;
    replaceInAllColumns(&grid, &action, "b", "_",
        cListboxSearchMode(false, eSearchMode::containsIgnoringCase), true);
    QCOMPARE(action.count(), qint64(3));

    // The change is a word naming it, followed by row or column numbers where it needs them.
    const QStringList words = change.split(QLatin1Char(' '));
    const QString what = words.first();
    if (what == QLatin1String("remove-row")) {
        grid.RemoveRow(words.at(1).toInt());
    } else if (what == QLatin1String("remove-rows")) {
        // remove-rows takes away all listed rows in one call, through one flag per row.
        std::vector<bool> flags(size_t(grid.ListCount()), false);
        for (qsizetype k = 1; k < words.size(); ++k)
            flags[size_t(words.at(k).toInt())] = true;
        grid.RemoveRows(flags);
    } else if (what == QLatin1String("insert-row")) {
        grid.InsertRow(words.at(1).toInt(), QStringLiteral("new"));
    } else if (what == QLatin1String("sort")) {
        grid.setHeadingIndex(0);
        grid.Sort();
    } else if (what == QLatin1String("remove-column")) {
        deleteColumn(&grid, words.at(1).toInt());
    } else {
        grid.DeleteAllRows();
        for (const QStringList& row : { QStringList { "a", "x" }, QStringList { "_1", "y_" } })
            grid.AddRow(row);
    }
    // Takes every cell, row by row, so whole grids can be compared.
    auto rows = [&grid] {
        QList<QStringList> out;
        for (int r = 0; r < grid.ListCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.ColumnCount(); ++c)
                cells << grid.Cell(r, c);
            out << cells;
        }
        return out;
    };
    // afterRun is the grid after the run and the change, before any Undo.
    const QList<QStringList> afterRun = rows();
    // Undo gives the changed cells their old texts wherever their rows and columns went, and
    // writes nowhere else.
    QList<QStringList> undone = afterRun;
    if (kept) {
        // The old texts are put back by text: "_1", "_3" and "y_" occur in no cell but the changed
        // ones, so mapping every cell through this table gives the expected grid.
        const QHash<QString, QString> old { { "_1", "b1" }, { "_3", "b3" }, { "y_", "yb" } };
        for (QStringList& row : undone)
            for (QString& cell : row)
                cell = old.value(cell, cell);
    }
    action.undo();
    QCOMPARE(rows(), undone);
    // Redo writes the new texts back into the same cells, returning the grid to afterRun.
    action.redo();
    QCOMPARE(rows(), afterRun);
}

// An action can be undone and redone before any run has filled it; both steps only flip its state.
void TestGridSearch::emptyReplaceRun()
{
    cReplaceAction action;
    QCOMPARE(action.count(), qint64(0));
    action.undo();
    QVERIFY(action.isUndone());
    action.redo();
    QVERIFY(!action.isUndone());

    // A run whose grid was closed since changes nothing and still flips.
    auto* grid = new cEditableListbox;
    fill(*grid, { { "abc" } });
    replaceInColumn(grid, &action, 0, "b", "x",
        cListboxSearchMode(false, eSearchMode::containsCaseSensitive), true);
    // The grid, made with new for this, is destroyed while the action still holds the run made on
    // it.
    delete grid;
    action.undo();
    QVERIFY(action.isUndone());
    action.redo();
    QVERIFY(!action.isUndone());
}

// QTEST_MAIN supplies main, which runs every private slot; the moc include after it is needed
// because the Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestGridSearch)
#include "tst_gridsearch.moc"
