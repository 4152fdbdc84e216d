#include "import/ListboxExtensionsSearch.h"

#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"
#include "platform/base/Exceptions.h"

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

} // namespace

qint64 matchPosition(const QString& cell, const QString& text, eSearchMode mode)
{
    if (cell.isEmpty() || text.isEmpty())
        return cell.isEmpty() && text.isEmpty() ? 1 : 0;
    switch (mode) {
    case eSearchMode::containsCaseSensitive:
        // The string helper answers bytes for this mode; a mark needs characters.
        return cell.indexOf(text, 0, Qt::CaseSensitive) + 1;
    case eSearchMode::containsIgnoringCase:
        return cell.indexOf(text, 0, Qt::CaseInsensitive) + 1;
    default:
        return StringExtensions::find(cell, text, mode, true) > 0 ? 1 : 0;
    }
}

qint64 findRowInColumn(ListBox* list, const QString& text, qint64 column, eSearchMode mode,
    bool selectRow, qint64 startRow)
{
    requireObject(list);
    if (!columnExists(list, column))
        return -1;
    for (qint64 row = std::max<qint64>(0, startRow); row < list->ListCount(); ++row) {
        if (matchPosition(list->Cell(int(row), int(column)), text, mode) > 0) {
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

qint64 getNumOfHitsInColumn(cEditableListbox* grid, qint64 column, const QString& searchText,
    const cListboxSearchMode& searchMode)
{
    requireObject(grid);
    if (!columnExists(grid, column))
        return 0;
    const std::vector<bool> filter = rowFilter(grid, searchMode.mSelectedRowsOnly);
    const int length = int(searchText.length());
    qint64 count = 0;
    for (qint64 row = 0; row < grid->ListCount(); ++row) {
        if (!rowPasses(filter, searchMode.mSelectedRowsOnly, row))
            continue;
        const qint64 position
            = matchPosition(grid->Cell(int(row), int(column)), searchText, searchMode.mSearchMode);
        if (position <= 0)
            continue;
        grid->setIsSearchHit(int(row), int(column), int(position), length);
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
    qint64 count = 0;
    for (qint64 c = 0; c < grid->ColumnCount(); ++c)
        count += getNumOfHitsInColumn(grid, c, searchText, searchMode);
    return count;
}

void replaceInColumn(cEditableListbox* grid, cReplaceAction* action, qint64 column,
    const QString& searchText, const QString& replacement, bool caseSensitive, bool replaceAll,
    bool selectedRowsOnly)
{
    requireObject(grid);
    requireObject(action);
    if (!columnExists(grid, column))
        return;
    const std::vector<bool> filter = rowFilter(grid, selectedRowsOnly);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qint64 row = 0; row < grid->ListCount(); ++row) {
        if (!rowPasses(filter, selectedRowsOnly, row))
            continue;
        const QString old = grid->Cell(int(row), int(column));
        if (!searchText.isEmpty()) {
            const qsizetype at = old.indexOf(searchText, 0, cs);
            if (at >= 0) {
                QString changed = old;
                changed.replace(at, searchText.length(), replacement);
                action->add(grid, row, column, old, changed);
                grid->setCell(int(row), int(column), changed);
            }
        } else if (old.isEmpty()) {
            action->add(grid, row, column, old, replacement);
            grid->setCell(int(row), int(column), replacement);
        }
        if (!replaceAll && action->count() == 1)
            return;
    }
}

void replaceInAllColumns(cEditableListbox* grid, cReplaceAction* action, const QString& searchText,
    const QString& replacement, bool caseSensitive, bool replaceAll, bool selectedRowsOnly)
{
    requireObject(grid);
    requireObject(action);
    for (qint64 c = 0; c < grid->ColumnCount(); ++c) {
        replaceInColumn(
            grid, action, c, searchText, replacement, caseSensitive, replaceAll, selectedRowsOnly);
        if (!replaceAll && action->count() == 1)
            return;
    }
}

} // namespace ListboxExtensions
