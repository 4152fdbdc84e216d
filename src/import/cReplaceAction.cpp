#include "import/cReplaceAction.h"

#include "import/cEditableListbox.h"

cReplaceAction::cReplaceAction() = default;
cReplaceAction::~cReplaceAction() = default;

void cReplaceAction::undo()
{
    writeAll(mOldValues);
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
    mRows.push_back(row);
    mcols.push_back(column);
    mOldValues.push_back(oldValue);
    mNewValues.push_back(newValue);
    mIsUndone = false;
}

void cReplaceAction::redo()
{
    writeAll(mNewValues);
    mIsUndone = false;
}

qint64 cReplaceAction::count() const
{
    return qint64(mRows.size());
}

void cReplaceAction::writeAll(const std::deque<QString>& values)
{
    // An empty run never received a grid; a closed grid has nothing left to write into.
    if (values.empty() || !mLB)
        return;
    const qint64 rows = mLB->ListCount();
    const qint64 columns = mLB->ColumnCount();
    auto row = mRows.cbegin();
    auto column = mcols.cbegin();
    for (const QString& value : values) {
        if (*row >= 0 && *row < rows && *column >= 0 && *column < columns)
            mLB->setCell(int(*row), int(*column), value);
        ++row;
        ++column;
    }
}
