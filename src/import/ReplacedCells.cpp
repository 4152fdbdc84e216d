/*
 * Keeps, per grid, an unordered list of marked cells keyed by row and column ids, sorted and
 * deduplicated lazily the first time a lookup needs it. markDone and reserve append through
 * cellsFor, which also drops the entries of closed grids before adding a new grid; isDone
 * binary-searches the ordered entries and compares the stored text. The last single replacement is
 * stored separately and resolved back to a current row and column only while the cell still shows
 * its text.
 */
#include "import/ReplacedCells.h"

#include "platform/ui/ListBox.h"

#include <algorithm>

void ReplacedCells::clear()
{
    mGrids.clear();
}

bool ReplacedCells::isEmpty() const
{
    return std::none_of(mGrids.begin(), mGrids.end(),
        [](const GridCells& cells) { return cells.grid && !cells.entries.empty(); });
}

const ReplacedCells::GridCells* ReplacedCells::cellsOf(const ListBox& grid) const
{
    for (const GridCells& cells : mGrids)
        if (cells.grid == &grid)
            return &cells;
    return nullptr;
}

ReplacedCells::GridCells& ReplacedCells::cellsFor(const ListBox& grid)
{
    for (GridCells& cells : mGrids)
        if (cells.grid == &grid)
            return cells;
    // The cells of grids closed meanwhile go.
    mGrids.erase(std::remove_if(mGrids.begin(), mGrids.end(),
                     [](const GridCells& cells) { return cells.grid.isNull(); }),
        mGrids.end());
    mGrids.push_back(GridCells { &grid, {}, 0, std::nullopt });
    return mGrids.back();
}

namespace
{

bool before(quint64 row, quint64 column, quint64 otherRow, quint64 otherColumn)
{
    return row != otherRow ? row < otherRow : column < otherColumn;
}

} // namespace

void ReplacedCells::order(const GridCells& cells)
{
    std::vector<Entry>& entries = cells.entries;
    // ordered records the size after the last ordering; an unchanged size means no entry was
    // appended since.
    if (cells.ordered == entries.size())
        return;
    // stable_sort keeps the marks of one cell in marking order, which the next loop relies on to
    // keep the newest.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return before(a.cell.row, a.cell.column, b.cell.row, b.cell.column);
    });
    // Of the entries of one cell, in the order they were marked, the last holds what the cell
    // was left with.
    auto kept = entries.begin();
    for (auto it = entries.begin(); it != entries.end();) {
        auto next = it + 1;
        while (next != entries.end() && next->cell.row == it->cell.row
            && next->cell.column == it->cell.column)
            ++next;
        // For entries (1,2,"a"), (1,2,"b"), (3,0,"c"), the group of (1,2) ends at "b", which moves
        // into the first slot; "c" then follows, leaving two entries.
        if (kept != next - 1)
            *kept = std::move(*(next - 1));
        ++kept;
        it = next;
    }
    entries.erase(kept, entries.end());
    cells.ordered = entries.size();
}

bool ReplacedCells::isDone(const ListBox& grid, int row, int column, QStringView text) const
{
    const GridCells* cells = cellsOf(grid);
    if (!cells || cells->entries.empty())
        return false;
    order(*cells);
    const quint64 rowId = grid.RowId(row);
    const quint64 columnId = grid.ColumnId(column);
    // lower_bound finds the one entry for the cell; a match still needs the same text, so a cell
    // edited since is no longer done.
    const auto found = std::lower_bound(cells->entries.begin(), cells->entries.end(),
        Cell { rowId, columnId }, [](const Entry& entry, const Cell& cell) {
            return before(entry.cell.row, entry.cell.column, cell.row, cell.column);
        });
    return found != cells->entries.end() && found->cell.row == rowId
        && found->cell.column == columnId && found->text == text;
}

void ReplacedCells::markDone(const ListBox& grid, int row, int column, const QString& text)
{
    cellsFor(grid).entries.push_back(
        Entry { Cell { grid.RowId(row), grid.ColumnId(column) }, text });
}

void ReplacedCells::reserve(const ListBox& grid, size_t more)
{
    GridCells& cells = cellsFor(grid);
    cells.entries.reserve(cells.entries.size() + more);
}

void ReplacedCells::setLastReplaced(const ListBox& grid, int row, int column, const QString& text)
{
    cellsFor(grid).last = Entry { Cell { grid.RowId(row), grid.ColumnId(column) }, text };
}

std::optional<std::pair<int, int>> ReplacedCells::lastReplaced(const ListBox& grid) const
{
    const GridCells* cells = cellsOf(grid);
    if (!cells || !cells->last)
        return std::nullopt;
    const int row = grid.RowWithId(cells->last->cell.row);
    const int column = grid.ColumnWithId(cells->last->cell.column);
    // A negative position means the row or column with that id is no longer in the grid.
    if (row < 0 || column < 0)
        return std::nullopt;
    QString scratch;
    if (grid.CellView(row, column, scratch) != cells->last->text)
        return std::nullopt;
    return std::make_pair(row, column);
}
