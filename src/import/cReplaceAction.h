#pragma once

#include "import/UndoableAction.h"

#include <QPointer>
#include <QString>
#include <deque>

class cEditableListbox;

// One replace run: every changed cell with its text before and after. Undo writes the old
// texts back, redo the new ones, over whatever the cells hold by then.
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

    QPointer<cEditableListbox> mLB;
    // Grown in blocks: a run over a large grid records hundreds of thousands of cells, and a
    // contiguous array would copy them and touch fresh memory again at every doubling.
    std::deque<qint64> mRows;
    std::deque<qint64> mcols;
    std::deque<QString> mOldValues;
    std::deque<QString> mNewValues;
    bool mIsUndone = false;

private:
    // Cells whose row or column the grid no longer has are skipped; the rest are written.
    void writeAll(const std::deque<QString>& values);
};
