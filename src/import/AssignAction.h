#pragma once

#include "import/UndoableAction.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class cEditableListbox;

// One assignment of a heading to one grid column; its undo puts the old heading back (a column
// that had none gets its letter heading). A single-use heading that already stands on
// another column sends that column back to its letter heading; the action keeps that second
// change so that its undo reverts both. The column is found again by its id: after columns to
// its left were removed, undo and redo still name the column that was assigned, and once that
// column is gone they only flip the state.
class AssignAction : public UndoableAction
{
public:
    // refresh recounts the window's assigned columns after an undo; it may be empty.
    AssignAction(cEditableListbox* grid, qint64 column, const QString& oldHeading,
        const QString& newHeading, std::function<void()> refresh = {});
    ~AssignAction() override;

    void perform();
    void undo() override;
    bool isUndone() const override;
    void redo() override;
    const cEditableListbox* changedGrid() const override { return mLB.data(); }

    // Where the column stood when the action was made.
    qint64 columnNumber;
    QString oldHeading;
    QString newHeading;
    bool misUndone = false;
    std::unique_ptr<AssignAction> mCorrectedAssignAction;
    // The grid may be closed before the entry goes; the entry then acts on nothing.
    QPointer<cEditableListbox> mLB;

private:
    // Where the column stands now; -1 when the grid or the column is gone.
    int column() const;

    quint64 mColumnId = 0;
    std::function<void()> mRefresh;
};
