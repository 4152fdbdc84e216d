#pragma once

#include <QPointer>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

class ListBox;

// What one search has done to a grid's cells, so that it never takes its own replacement again
// ("Dr" by "Dr.", "GmbH" by "GmbH & Co. KG"): the cells done, whose next match would fall on the
// text the search put there (or that held their replacement already), which it neither counts
// nor replaces again; and the cell a single Replace changed last, which the next one goes on
// from. Either holds only while the cell holds the text the search left there: a cell typed
// over or given its old text back by Undo is a cell like any other again. Cells are known by
// their row's and column's ids, in the grid they belong to, so rows deleted, sorted or added
// since leave the others as they were.
//
//     ReplacedCells done;             // one per search
//     done.markDone(grid, row, column, newText);
//     if (!done.isDone(grid, row, column, grid.CellView(row, column))) ...
class ReplacedCells
{
public:
    // A new search begins: no cell is done.
    void clear();
    // No cell is done.
    bool isEmpty() const;
    bool isDone(const ListBox& grid, int row, int column, QStringView text) const;
    // The cell holds text, which the search put or found there.
    void markDone(const ListBox& grid, int row, int column, const QString& text);
    // Room for more cells of grid to be marked.
    void reserve(const ListBox& grid, size_t more);
    // A single Replace changed the cell to text.
    void setLastReplaced(const ListBox& grid, int row, int column, const QString& text);
    // Where the cell a single Replace changed last stands now (row, then column); nothing when
    // none was, when its row or column is gone, or when it holds other text since.
    std::optional<std::pair<int, int>> lastReplaced(const ListBox& grid) const;

private:
    struct Cell {
        quint64 row = 0;
        quint64 column = 0;
    };
    struct Entry {
        Cell cell;
        QString text;
    };
    struct GridCells {
        QPointer<const ListBox> grid;
        // Appended as cells are done, put in order when first looked up: a Replace All over a
        // large grid marks hundreds of thousands of cells, which a lookup table per cell would
        // allocate one by one.
        mutable std::vector<Entry> entries;
        mutable size_t ordered = 0;
        std::optional<Entry> last;
    };

    const GridCells* cellsOf(const ListBox& grid) const;
    GridCells& cellsFor(const ListBox& grid);
    // Orders the entries by cell, keeping the newest of a cell marked more than once.
    static void order(const GridCells& cells);

    // One entry per grid the search replaced in; a closed grid's entry is dropped.
    std::vector<GridCells> mGrids;
};
