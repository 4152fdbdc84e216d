#include "WriteRun.h"

#include "platform/ole/OutlookSimulation.h"

namespace ole
{

WriteRun::WriteRun()
    : mSimulation(OutlookSimulation::active())
{
    if (mSimulation) {
        mSimulation->beginRun();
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

} // namespace ole
