#pragma once

#include <QtGlobal>

class cEditableListbox;

// One entry of the main window's undo list: a column assignment or a replace run. Undo and
// redo flip the entry's state; an entry whose grid or column is gone only flips its state.
class UndoableAction
{
public:
    virtual ~UndoableAction() = default;

    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual bool isUndone() const = 0;
    // Cells the last undo or redo left as the user changed them since.
    virtual qint64 cellsKept() const { return 0; }
    // The grid undo and redo change; none when it is gone.
    virtual const cEditableListbox* changedGrid() const { return nullptr; }
};
