#pragma once

#include <memory>

#include "platform/ole/OutlookSimulation.h"

namespace ole
{

// Installs an in-memory simulated Outlook with its call log on for the current scope (tests),
// and puts back the one installed before when it ends.
class ScopedOutlookSimulation
{
public:
    explicit ScopedOutlookSimulation(OutlookStore store = OutlookStore());
    ~ScopedOutlookSimulation();
    ScopedOutlookSimulation(const ScopedOutlookSimulation&) = delete;
    ScopedOutlookSimulation& operator=(const ScopedOutlookSimulation&) = delete;

    OutlookSimulation& operator*() const { return *mSimulation; }
    OutlookSimulation* operator->() const { return mSimulation.get(); }
    const std::shared_ptr<OutlookSimulation>& get() const { return mSimulation; }

private:
    std::shared_ptr<OutlookSimulation> mSimulation;
    std::shared_ptr<OutlookSimulation> mPrevious;
};

} // namespace ole
