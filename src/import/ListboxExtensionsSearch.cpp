#include "import/ListboxExtensionsSearch.h"

#include "import/ReplacedCells.h"
#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"
#include "platform/base/Exceptions.h"

#include <QStringMatcher>
#include <algorithm>
#include <optional>

using StringExtensions::eSearchMode;

namespace ListboxExtensions
{

namespace
{

bool columnExists(const ListBox* list, qint64 column)
{
    return column >= 0 && column < list->ColumnCount();
}

// One flag per row when only selected rows count, read once: nothing changes the selection
// while a count or replace runs.
std::vector<bool> rowFilter(const ListBox* list, bool selectedRowsOnly)
{
    return selectedRowsOnly ? list->SelectedRows() : std::vector<bool>();
}

bool rowPasses(const std::vector<bool>& filter, bool selectedRowsOnly, qint64 row)
{
    if (!selectedRowsOnly)
        return true;
    return row < qint64(filter.size()) && filter[size_t(row)];
}

// The cell is looked at in place: counting visits every cell of the grid, and a copy of each
// would cost an allocation per cell.
qint64 matchPositionIn(QStringView cell, QStringView text, eSearchMode mode)
{
    if (cell.isEmpty() || text.isEmpty())
        return cell.isEmpty() && text.isEmpty() ? 1 : 0;
    switch (mode) {
    case eSearchMode::containsCaseSensitive:
        // Characters, not the byte position the string helper answers for this mode: the
        // position places a mark.
        return cell.indexOf(text, 0, Qt::CaseSensitive) + 1;
    case eSearchMode::containsIgnoringCase:
        return cell.indexOf(text, 0, Qt::CaseInsensitive) + 1;
    case eSearchMode::beginsWithCaseSensitive:
        return cell.left(text.size()).compare(text, Qt::CaseSensitive) == 0 ? 1 : 0;
    case eSearchMode::beginsWithIgnoringCase:
        return cell.left(text.size()).compare(text, Qt::CaseInsensitive) == 0 ? 1 : 0;
    case eSearchMode::equalsCaseSensitive:
        return cell == text ? 1 : 0;
    case eSearchMode::equalsIgnoringCase:
        return cell.compare(text, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    // Modes come from stored search options; an unknown number matches nothing.
    return 0;
}

// One search text under one mode, prepared once for a run over many cells: the contains modes
// skip ahead through each cell by a table built from the text, where a search from scratch
// would fold the case of every character of every cell.
class CellMatcher
{
public:
    CellMatcher(const QString& text, eSearchMode mode)
        : mText(text)
        , mMode(mode)
        , mMatcher(text,
              mode == eSearchMode::containsCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
    {
    }

    qint64 position(QStringView cell) const
    {
        const bool contains = mMode == eSearchMode::containsCaseSensitive
            || mMode == eSearchMode::containsIgnoringCase;
        if (!contains || cell.isEmpty() || mText.isEmpty())
            return matchPositionIn(cell, mText, mMode);
        return mMatcher.indexIn(cell) + 1;
    }

private:
    QString mText;
    eSearchMode mMode;
    QStringMatcher mMatcher;
};

} // namespace

qint64 matchPosition(const QString& cell, const QString& text, eSearchMode mode)
{
    return matchPositionIn(cell, text, mode);
}

qint64 findRowInColumn(ListBox* list, const QString& text, qint64 column, eSearchMode mode,
    bool selectRow, qint64 startRow)
{
    requireObject(list);
    if (!columnExists(list, column))
        return -1;
    const CellMatcher matcher(text, mode);
    QString scratch;
    for (qint64 row = std::max<qint64>(0, startRow); row < list->ListCount(); ++row) {
        if (matcher.position(list->CellView(int(row), int(column), scratch)) > 0) {
            if (selectRow)
                list->setSelected(int(row), true);
            return row;
        }
    }
    return -1;
}

qint64 getColumnFromHeading(ListBox* list, const QString& heading)
{
    requireObject(list);
    for (int c = 0; c < list->ColumnCount(); ++c)
        if (list->Heading(c).compare(heading, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

namespace
{

// done: the cells the search is done with, nullptr when there are none.
bool markIfHit(cEditableListbox* grid, int row, int column, const CellMatcher& matcher, int length,
    const ReplacedCells* done, QString& scratch)
{
    const QStringView text = grid->CellView(row, column, scratch);
    const qint64 position = matcher.position(text);
    if (position <= 0)
        return false;
    if (done && done->isDone(*grid, row, column, text))
        return false;
    grid->setIsSearchHit(row, column, int(position), length);
    return true;
}

// The cells done, nullptr when none is: counting a grid's every cell then asks nothing more.
const ReplacedCells* anyDone(const ReplacedCells* done)
{
    return done && !done->isEmpty() ? done : nullptr;
}

} // namespace

qint64 getNumOfHitsInColumn(cEditableListbox* grid, qint64 column, const QString& searchText,
    const cListboxSearchMode& searchMode, const ReplacedCells* done)
{
    requireObject(grid);
    done = anyDone(done);
    if (!columnExists(grid, column))
        return 0;
    const std::vector<bool> filter = rowFilter(grid, searchMode.mSelectedRowsOnly);
    const CellMatcher matcher(searchText, searchMode.mSearchMode);
    const int length = int(searchText.length());
    qint64 count = 0;
    QString scratch;
    for (qint64 row = 0; row < grid->ListCount(); ++row) {
        if (rowPasses(filter, searchMode.mSelectedRowsOnly, row)
            && markIfHit(grid, int(row), int(column), matcher, length, done, scratch))
            ++count;
    }
    // One repaint for all marked rows instead of one per row.
    if (count > 0)
        grid->Invalidate();
    return count;
}

qint64 getNumOfHits(cEditableListbox* grid, const QString& searchText,
    const cListboxSearchMode& searchMode, const ReplacedCells* done)
{
    requireObject(grid);
    done = anyDone(done);
    // The same marks and count as one column after the other, but visited row by row and
    // right to left: a row's texts are read while they are in the cache, and its cell tags are
    // sized once, by its rightmost hit, instead of growing with every column.
    const std::vector<bool> filter = rowFilter(grid, searchMode.mSelectedRowsOnly);
    const CellMatcher matcher(searchText, searchMode.mSearchMode);
    const int length = int(searchText.length());
    qint64 count = 0;
    QString scratch;
    for (qint64 row = 0; row < grid->ListCount(); ++row) {
        if (!rowPasses(filter, searchMode.mSelectedRowsOnly, row))
            continue;
        for (int c = grid->ColumnCount() - 1; c >= 0; --c)
            if (markIfHit(grid, int(row), c, matcher, length, done, scratch))
                ++count;
    }
    if (count > 0)
        grid->Invalidate();
    return count;
}

namespace
{

// One replace run over the cells of a grid, visited a stretch of one column at a time.
class ReplaceRun
{
public:
    ReplaceRun(cEditableListbox* grid, cReplaceAction* action, const QString& searchText,
        const QString& replacement, const cListboxSearchMode& searchMode, bool replaceAll,
        ReplacedCells* done)
        : mGrid(grid)
        , mAction(action)
        , mSearchText(searchText)
        , mReplacement(replacement)
        , mSelectedRowsOnly(searchMode.mSelectedRowsOnly)
        , mReplaceAll(replaceAll)
        , mDone(done)
        , mCounted(anyDone(done))
        // The cells the count showed are the cells that change: the same matcher decides.
        , mFilter(rowFilter(grid, searchMode.mSelectedRowsOnly))
        , mMatcher(searchText, searchMode.mSearchMode)
    {
    }

    // The cells the run left holding a replacement it would take again become done, and the
    // cell a single replacement changed is where the next goes on from.
    void finish()
    {
        if (!mDone)
            return;
        if (!mMarked.empty()) {
            mDone->reserve(*mGrid, mMarked.size());
            for (const Marked& cell : mMarked)
                mDone->markDone(*mGrid, cell.row, cell.column, cell.text);
            mMarked.clear();
        }
        if (mLast)
            mDone->setLastReplaced(*mGrid, mLast->row, mLast->column, mLast->text);
    }

    // Rows first up to (not including) last of column; answers true once a single replacement
    // is made, which ends the run.
    bool replaceInRows(int column, qint64 first, qint64 last)
    {
        for (qint64 row = first; row < std::min<qint64>(last, mGrid->ListCount()); ++row)
            if (replaceInCell(int(row), column) && !mReplaceAll)
                return true;
        return false;
    }

private:
    // Answers true when the cell was changed.
    bool replaceInCell(int row, int column)
    {
        if (!rowPasses(mFilter, mSelectedRowsOnly, row))
            return false;
        // Looked at in place; only a cell that changes is copied.
        const QStringView old = mGrid->CellView(row, column, mScratch);
        const qint64 position = mMatcher.position(old);
        if (position <= 0 || (mCounted && mCounted->isDone(*mGrid, row, column, old)))
            return false;
        // Case-folded matches have the search text's length; an empty cell matched by an
        // empty search text is the replacement alone.
        const qsizetype at = qsizetype(position - 1);
        const qsizetype length = std::min(mSearchText.size(), old.size() - at);
        QString changed;
        changed.reserve(old.size() - length + mReplacement.size());
        changed.append(old.first(at)).append(mReplacement).append(old.sliced(at + length));
        // A cell that already holds its replacement (one differing only in case still matches
        // with case ignored) changes nothing: no record, no undo entry for it.
        const bool changes = changed != old;
        if (changes) {
            mAction->add(mGrid, row, column, old.toString(), changed);
            mGrid->setCell(row, column, changed);
        }
        if (!mDone)
            return changes;
        // Marked once the run is over: the cells done before it are the ones it passes over
        // (it visits each cell once), and lookups among them stay in order.
        if (takesItsReplacementAgain(changed, at))
            mMarked.push_back(Marked { row, column, changed });
        if (changes && !mReplaceAll)
            mLast = Marked { row, column, std::move(changed) };
        return changes;
    }

    // Whether the next match in the cell would fall on the replacement just put at position at:
    // a later occurrence the cell held before is a hit still ("Bob" with "b" replaced once).
    bool takesItsReplacementAgain(const QString& changed, qsizetype at) const
    {
        const qint64 again = mMatcher.position(changed);
        if (again <= 0 || mSearchText.isEmpty())
            return again > 0;
        const qsizetype from = qsizetype(again - 1);
        return from < at + mReplacement.size() && from + mSearchText.size() > at;
    }

    cEditableListbox* mGrid;
    cReplaceAction* mAction;
    const QString& mSearchText;
    const QString& mReplacement;
    bool mSelectedRowsOnly;
    bool mReplaceAll;
    ReplacedCells* mDone;
    const ReplacedCells* mCounted;
    std::vector<bool> mFilter;
    CellMatcher mMatcher;
    QString mScratch;
    struct Marked {
        int row;
        int column;
        QString text;
    };
    std::vector<Marked> mMarked;
    std::optional<Marked> mLast;
};

} // namespace

void replaceInColumn(cEditableListbox* grid, cReplaceAction* action, qint64 column,
    const QString& searchText, const QString& replacement, const cListboxSearchMode& searchMode,
    bool replaceAll, ReplacedCells* done)
{
    requireObject(grid);
    requireObject(action);
    if (!columnExists(grid, column))
        return;
    ReplaceRun run(grid, action, searchText, replacement, searchMode, replaceAll, done);
    const int c = int(column);
    // A single Replace goes on below the cell it changed last, then from the top.
    const auto last = replaceAll || !done ? std::nullopt : done->lastReplaced(*grid);
    const qint64 from = last && last->second == c ? last->first + 1 : 0;
    if (!run.replaceInRows(c, from, grid->ListCount()))
        run.replaceInRows(c, 0, from);
    run.finish();
}

void replaceInAllColumns(cEditableListbox* grid, cReplaceAction* action, const QString& searchText,
    const QString& replacement, const cListboxSearchMode& searchMode, bool replaceAll,
    ReplacedCells* done)
{
    requireObject(grid);
    requireObject(action);
    if (grid->ColumnCount() == 0)
        return;
    ReplaceRun run(grid, action, searchText, replacement, searchMode, replaceAll, done);
    // Column by column; a single Replace goes on after the cell it changed last, in that order,
    // and comes round to the cells before it last.
    const auto last = replaceAll || !done ? std::nullopt : done->lastReplaced(*grid);
    const int startColumn = last ? last->second : 0;
    const qint64 startRow = last ? last->first + 1 : 0;
    // The stretches in the order of the run; it ends with the first that makes the single
    // replacement.
    [&] {
        if (run.replaceInRows(startColumn, startRow, grid->ListCount()))
            return;
        for (int c = startColumn + 1; c < grid->ColumnCount(); ++c)
            if (run.replaceInRows(c, 0, grid->ListCount()))
                return;
        for (int c = 0; c < startColumn; ++c)
            if (run.replaceInRows(c, 0, grid->ListCount()))
                return;
        run.replaceInRows(startColumn, 0, startRow);
    }();
    run.finish();
}

} // namespace ListboxExtensions
