#include "import/cReplaceAction.h"

#include "import/cEditableListbox.h"

#include <unordered_map>

cReplaceAction::cReplaceAction() = default;
cReplaceAction::~cReplaceAction() = default;

void cReplaceAction::undo()
{
    mKept = writeAll(mOldValues, mNewValues);
    mIsUndone = true;
}

bool cReplaceAction::isUndone() const
{
    return mIsUndone;
}

void cReplaceAction::add(cEditableListbox* grid, qint64 row, qint64 column, const QString& oldValue,
    const QString& newValue)
{
    // A run hands the same grid for every cell; re-pointing the guard each time costs.
    if (mLB.data() != grid)
        mLB = grid;
    const bool inGrid = grid && row >= 0 && row < grid->ListCount() && column >= 0
        && column < grid->ColumnCount();
    mRows.push_back(row);
    mcols.push_back(column);
    mRowIds.push_back(inGrid ? grid->RowId(int(row)) : 0);
    mColumnIds.push_back(inGrid ? grid->ColumnId(int(column)) : 0);
    mOldValues.push_back(oldValue);
    mNewValues.push_back(newValue);
    mIsUndone = false;
}

void cReplaceAction::redo()
{
    mKept = writeAll(mNewValues, mOldValues);
    mIsUndone = false;
}

qint64 cReplaceAction::count() const
{
    return qint64(mRows.size());
}

qint64 cReplaceAction::writeAll(
    const std::deque<QString>& values, const std::deque<QString>& expected)
{
    // An empty run never received a grid; a closed grid has nothing left to write into.
    if (values.empty() || !mLB)
        return 0;
    // A run records few columns and many rows: each column is found once.
    std::unordered_map<quint64, int> columns;
    for (int c = 0; c < mLB->ColumnCount(); ++c)
        columns.emplace(mLB->ColumnId(c), c);
    qint64 kept = 0;
    QString scratch;
    auto rowId = mRowIds.cbegin();
    auto columnId = mColumnIds.cbegin();
    auto wanted = expected.cbegin();
    for (const QString& value : values) {
        const int row = mLB->RowWithId(*rowId);
        const auto column = columns.find(*columnId);
        if (row >= 0 && column != columns.end()) {
            // Compared in place: a run over a large grid must not copy every cell it looks at.
            if (mLB->CellView(row, column->second, scratch) == *wanted)
                mLB->setCell(row, column->second, value);
            else
                ++kept;
        }
        ++rowId;
        ++columnId;
        ++wanted;
    }
    return kept;
}
