/*
 * Installs a new simulation of the store, call log on, and keeps the replaced one for the
 * destructor to install again.
 */
#include "ScopedOutlookSimulation.h"

namespace ole
{

ScopedOutlookSimulation::ScopedOutlookSimulation(OutlookStore store)
    : mSimulation(std::make_shared<OutlookSimulation>(std::move(store)))
    , mPrevious(OutlookSimulation::install(mSimulation))
{
    mSimulation->setCallLogEnabled(true);
}

ScopedOutlookSimulation::~ScopedOutlookSimulation()
{
    OutlookSimulation::install(mPrevious);
}

} // namespace ole
