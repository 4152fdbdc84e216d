#include "import/AssignAction.h"

#include "import/cEditableListbox.h"
#include "vcard/cvCardLine.h"

AssignAction::AssignAction(cEditableListbox* grid, qint64 column, const QString& oldHeading,
    const QString& newHeading, std::function<void()> refresh)
    : columnNumber(column)
    , oldHeading(oldHeading)
    , newHeading(newHeading)
    , mLB(grid)
    , mRefresh(std::move(refresh))
{
}

AssignAction::~AssignAction() = default;

bool AssignAction::canAct() const
{
    return mLB && columnNumber >= 0 && columnNumber < mLB->ColumnCount();
}

void AssignAction::perform()
{
    if (!canAct())
        return;
    mLB->setHeading(int(columnNumber), newHeading);
    misUndone = false;
    if (cvCardLine::isLabelMultiAssignable(newHeading))
        return;
    // The count is read anew each step: a corrected action never changes it, but the walk
    // must not outrun a grid that shrank.
    for (int c = 0; c < mLB->ColumnCount(); ++c) {
        if (c == columnNumber)
            continue;
        const QString heading = mLB->Heading(c);
        if (heading.compare(newHeading, Qt::CaseInsensitive) != 0)
            continue;
        mCorrectedAssignAction = std::make_unique<AssignAction>(mLB.data(), c, heading,
            cEditableListbox::getExcelLikeHeaderForColumnIndex(c), mRefresh);
        mCorrectedAssignAction->perform();
        break;
    }
}

void AssignAction::undo()
{
    // A grid that was closed, or lost this column, keeps its headings; the state still flips
    // so that Undo moves on to older entries instead of sticking here.
    if (!canAct()) {
        misUndone = true;
        return;
    }
    mLB->setHeading(int(columnNumber), oldHeading);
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
    if (!canAct()) {
        misUndone = false;
        return;
    }
    perform();
}
