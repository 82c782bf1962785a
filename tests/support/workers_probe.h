#pragma once
// What the tests look at inside Workers and nobody else needs.

#include "runtime/workers.h"

#include <mutex>

namespace kw::test {

class WorkersProbe {
public:
    static bool miningActive(Workers& workers)
    {
        std::lock_guard lock(workers.mutex_);
        return workers.MiningThreadHandle.running();
    }

    // Threads started and not yet reaped, running or not.
    static std::size_t keptThreads(Workers& workers)
    {
        std::lock_guard lock(workers.mutex_);
        workers.reapLocked();
        return workers.olderFilterPasses_.size() + (workers.MiningThreadHandle.holdsThread() ? 1 : 0) +
               (workers.FilterThreadHandle.holdsThread() ? 1 : 0);
    }
};

} // namespace kw::test
