#pragma once

#include "import/UndoableAction.h"

#include <QPointer>
#include <QString>
#include <deque>

class cEditableListbox;

// One replace run: every changed cell with its text before and after. Undo writes the old
// text back into a cell that still holds the text the run wrote, redo the new text into a cell
// that still holds the text the run found: a cell changed since (by the user, by a later run)
// keeps what it holds, and is counted as kept. A cell is found again by its row's and column's
// ids, not by where they stood: rows deleted, inserted or sorted since the run leave the other
// rows' texts alone, and a cell whose row or column is gone is skipped.
class cReplaceAction : public UndoableAction
{
public:
    cReplaceAction();
    ~cReplaceAction() override;

    void undo() override;
    bool isUndone() const override;
    // Records one cell just before the replace helpers write it; changes nothing itself.
    void add(cEditableListbox* grid, qint64 row, qint64 column, const QString& oldValue,
        const QString& newValue);
    void redo() override;
    qint64 count() const;
    // Cells the last undo or redo left alone because they hold other text than the run left
    // there (undo) or found there (redo).
    qint64 cellsKept() const override { return mKept; }
    const cEditableListbox* changedGrid() const override { return mLB.data(); }

    QPointer<cEditableListbox> mLB;
    // Grown in blocks: a run over a large grid records hundreds of thousands of cells, and a
    // contiguous array would copy them and touch fresh memory again at every doubling.
    // Where each cell stood when it was recorded.
    std::deque<qint64> mRows;
    std::deque<qint64> mcols;
    // The grid's ids of each cell's row and column.
    std::deque<quint64> mRowIds;
    std::deque<quint64> mColumnIds;
    std::deque<QString> mOldValues;
    std::deque<QString> mNewValues;
    bool mIsUndone = false;

private:
    // Writes values into the cells that hold expected; answers how many were left alone.
    qint64 writeAll(const std::deque<QString>& values, const std::deque<QString>& expected);

    qint64 mKept = 0;
};
