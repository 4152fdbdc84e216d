#pragma once

#include "import/UndoableAction.h"

#include <QPointer>
#include <QString>
#include <vector>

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
    std::vector<qint64> mRows;
    std::vector<qint64> mcols;
    std::vector<QString> mOldValues;
    std::vector<QString> mNewValues;
    bool mIsUndone = false;

private:
    // Cells whose row or column the grid no longer has are skipped; the rest are written.
    void writeAll(const std::vector<QString>& values);
};
