#include "import/AssignAction.h"

#include "import/cEditableListbox.h"
#include "vcard/cvCardLine.h"

AssignAction::AssignAction(cEditableListbox* grid, qint64 column, const QString& oldHeading,
    const QString& newHeading, std::function<void()> refresh)
    : columnNumber(column)
    , oldHeading(oldHeading)
    , newHeading(newHeading)
    , mLB(grid)
    , mColumnId(
          grid && column >= 0 && column < grid->ColumnCount() ? grid->ColumnId(int(column)) : 0)
    , mRefresh(std::move(refresh))
{
}

AssignAction::~AssignAction() = default;

int AssignAction::column() const
{
    return mLB ? mLB->ColumnWithId(mColumnId) : -1;
}

void AssignAction::perform()
{
    const int own = column();
    if (own < 0)
        return;
    mLB->setHeading(own, newHeading);
    misUndone = false;
    if (cvCardLine::isLabelMultiAssignable(newHeading))
        return;
    // The leftmost other column with the heading; looked up, since a card of thousands of
    // fields assigns thousands of columns one by one.
    int other = mLB->findHeading(newHeading, 0);
    if (other == own)
        other = mLB->findHeading(newHeading, own + 1);
    if (other < 0)
        return;
    mCorrectedAssignAction = std::make_unique<AssignAction>(mLB.data(), other, mLB->Heading(other),
        cEditableListbox::getExcelLikeHeaderForColumnIndex(other), mRefresh);
    mCorrectedAssignAction->perform();
}

void AssignAction::undo()
{
    // A grid that was closed, or lost this column, keeps its headings; the state still flips
    // so that Undo moves on to older entries instead of sticking here.
    const int own = column();
    if (own < 0) {
        misUndone = true;
        return;
    }
    // A column that had no heading shows its letters, as every unassigned column does.
    mLB->setHeading(own,
        oldHeading.isEmpty() ? cEditableListbox::getExcelLikeHeaderForColumnIndex(own)
                             : oldHeading);
    if (mCorrectedAssignAction)
        mCorrectedAssignAction->undo();
    misUndone = true;
    if (mRefresh)
        mRefresh();
}

bool AssignAction::isUndone() const
{
    return misUndone;
}

void AssignAction::redo()
{
    if (column() < 0) {
        misUndone = false;
        return;
    }
    perform();
}
