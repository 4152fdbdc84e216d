#pragma once

#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include "platform/base/Yield.h"

// Long file work (reading or writing a store of a hundred megabytes) done on a thread of its
// own while the user-interface thread keeps its event loop turning, so the window never stops
// answering. The work touches nothing the user-interface thread changes meanwhile; whatever it
// raises reaches the caller. Callers guard against re-entry, since events run while they wait.
namespace LiveWait
{

template <typename Work> auto run(Work work) -> decltype(work())
{
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    std::thread worker(std::move(task));
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        yieldNow();
    worker.join();
    return result.get();
}

} // namespace LiveWait
