#pragma once

#include "app/StringExtensions.h"

#include <QString>
#include <QtGlobal>

class cEditableListbox;
class cReplaceAction;
class ListBox;
class ReplacedCells;

// Finding, counting, marking and replacing cell texts of a list box, column by column. Match
// positions count characters from 1 in every mode. A column outside the grid (the -1 of a
// heading that disappeared) has no hits and nothing to replace.
namespace ListboxExtensions
{

// The options of one search.
class cListboxSearchMode
{
public:
    cListboxSearchMode(bool selectedRowsOnly, StringExtensions::eSearchMode searchMode)
        : mSearchMode(searchMode)
        , mSelectedRowsOnly(selectedRowsOnly)
    {
    }

    StringExtensions::eSearchMode mSearchMode;
    bool mSelectedRowsOnly;
};

// Where text matches cell under mode, counted in characters from 1; 0 for no match. An empty
// cell and an empty text match each other (position 1).
qint64 matchPosition(const QString& cell, const QString& text, StringExtensions::eSearchMode mode);

// The first row from startRow down whose cell in column matches; -1 for none. selectRow also
// selects that row, leaving the others' selection alone.
qint64 findRowInColumn(ListBox* list, const QString& text, qint64 column,
    StringExtensions::eSearchMode mode, bool selectRow, qint64 startRow);
// The first column from the left whose heading equals heading ignoring case; -1 for none.
qint64 getColumnFromHeading(ListBox* list, const QString& heading);
// Counts and marks the matching cells of one column (each cell once, its first match marked).
// Cells the search is done with (done, when given) are no hits.
qint64 getNumOfHitsInColumn(cEditableListbox* grid, qint64 column, const QString& searchText,
    const cListboxSearchMode& searchMode, const ReplacedCells* done = nullptr);
qint64 getNumOfHits(cEditableListbox* grid, const QString& searchText,
    const cListboxSearchMode& searchMode, const ReplacedCells* done = nullptr);

// Replaces in exactly the cells that counting under the same search mode counts (mode, match
// case, selected rows, done cells): the matched text, the first occurrence in a cell, becomes
// replacement (an empty search text fills the empty cells). Each change is recorded in action
// before it is written; a cell the replacement would leave as it is changes nothing and is not
// recorded. A cell whose next match would fall on its replacement (or that held it already)
// becomes done. Without replaceAll the run ends after the first recorded cell, and begins after
// the cell a single replacement changed last, coming round to the first cells in scope last.
void replaceInColumn(cEditableListbox* grid, cReplaceAction* action, qint64 column,
    const QString& searchText, const QString& replacement, const cListboxSearchMode& searchMode,
    bool replaceAll, ReplacedCells* done = nullptr);
void replaceInAllColumns(cEditableListbox* grid, cReplaceAction* action, const QString& searchText,
    const QString& replacement, const cListboxSearchMode& searchMode, bool replaceAll,
    ReplacedCells* done = nullptr);

} // namespace ListboxExtensions
