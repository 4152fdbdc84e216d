#include "WriteRun.h"

#include "platform/ole/OutlookSimulation.h"

namespace ole
{

WriteRun::WriteRun(qint64 expectedItems)
    : mSimulation(OutlookSimulation::active())
{
    if (mSimulation) {
        mSimulation->beginRun(expectedItems);
        // What writes before the run found is not the run's.
        (void)mSimulation->takeMergeFindings();
        (void)mSimulation->takeFolderSyncError();
        mOpen = true;
    }
}

WriteRun::~WriteRun()
{
    try {
        finish();
    } catch (...) {
        // Told by finish() to a caller that asked; here nobody is left to tell.
    }
}

bool WriteRun::checkpoint()
{
    return !mOpen || mSimulation->writeIfDue();
}

void WriteRun::finish()
{
    if (!mOpen)
        return;
    mOpen = false;
    mSimulation->endRun();
}

WriteRun::Findings WriteRun::findings()
{
    if (mSimulation) {
        const StoreChanges::Merge found = mSimulation->takeMergeFindings();
        mDeletedMeanwhile += found.deleted;
        mChangedByBoth.insert(found.changedByBoth);
        if (mFolderSyncError == 0)
            mFolderSyncError = mSimulation->takeFolderSyncError();
    }
    return { mDeletedMeanwhile, mChangedByBoth.values(), mFolderSyncError,
        mSimulation ? mSimulation->storeFolder() : QString() };
}

} // namespace ole
