#include "import/ListboxExtensionsSearch.h"

#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"
#include "platform/base/Exceptions.h"

#include <QStringMatcher>
#include <algorithm>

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

bool markIfHit(cEditableListbox* grid, int row, int column, const CellMatcher& matcher, int length,
    QString& scratch)
{
    const qint64 position = matcher.position(grid->CellView(row, column, scratch));
    if (position <= 0)
        return false;
    grid->setIsSearchHit(row, column, int(position), length);
    return true;
}

} // namespace

qint64 getNumOfHitsInColumn(cEditableListbox* grid, qint64 column, const QString& searchText,
    const cListboxSearchMode& searchMode)
{
    requireObject(grid);
    if (!columnExists(grid, column))
        return 0;
    const std::vector<bool> filter = rowFilter(grid, searchMode.mSelectedRowsOnly);
    const CellMatcher matcher(searchText, searchMode.mSearchMode);
    const int length = int(searchText.length());
    qint64 count = 0;
    QString scratch;
    for (qint64 row = 0; row < grid->ListCount(); ++row) {
        if (rowPasses(filter, searchMode.mSelectedRowsOnly, row)
            && markIfHit(grid, int(row), int(column), matcher, length, scratch))
            ++count;
    }
    // One repaint for all marked rows instead of one per row.
    if (count > 0)
        grid->Invalidate();
    return count;
}

qint64 getNumOfHits(
    cEditableListbox* grid, const QString& searchText, const cListboxSearchMode& searchMode)
{
    requireObject(grid);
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
            if (markIfHit(grid, int(row), c, matcher, length, scratch))
                ++count;
    }
    if (count > 0)
        grid->Invalidate();
    return count;
}

void replaceInColumn(cEditableListbox* grid, cReplaceAction* action, qint64 column,
    const QString& searchText, const QString& replacement, const cListboxSearchMode& searchMode,
    bool replaceAll)
{
    requireObject(grid);
    requireObject(action);
    if (!columnExists(grid, column))
        return;
    // The cells the count showed are the cells that change: the same matcher decides.
    const std::vector<bool> filter = rowFilter(grid, searchMode.mSelectedRowsOnly);
    const CellMatcher matcher(searchText, searchMode.mSearchMode);
    QString scratch;
    for (qint64 row = 0; row < grid->ListCount(); ++row) {
        if (!rowPasses(filter, searchMode.mSelectedRowsOnly, row))
            continue;
        // Looked at in place; only a cell that changes is copied.
        const QStringView old = grid->CellView(int(row), int(column), scratch);
        const qint64 position = matcher.position(old);
        if (position > 0) {
            // Case-folded matches have the search text's length; an empty cell matched by an
            // empty search text is the replacement alone.
            const qsizetype at = qsizetype(position - 1);
            const qsizetype length = std::min(searchText.size(), old.size() - at);
            QString changed;
            changed.reserve(old.size() - length + replacement.size());
            changed.append(old.first(at)).append(replacement).append(old.sliced(at + length));
            // A single Replace moves on past a cell that already holds the replacement: one
            // that differs only in case still matches with case ignored, and would be the first
            // hit again at every click.
            if (replaceAll || changed != old) {
                action->add(grid, row, column, old.toString(), changed);
                grid->setCell(int(row), int(column), changed);
            }
        }
        if (!replaceAll && action->count() == 1)
            return;
    }
}

void replaceInAllColumns(cEditableListbox* grid, cReplaceAction* action, const QString& searchText,
    const QString& replacement, const cListboxSearchMode& searchMode, bool replaceAll)
{
    requireObject(grid);
    requireObject(action);
    for (qint64 c = 0; c < grid->ColumnCount(); ++c) {
        replaceInColumn(grid, action, c, searchText, replacement, searchMode, replaceAll);
        if (!replaceAll && action->count() == 1)
            return;
    }
}

} // namespace ListboxExtensions
