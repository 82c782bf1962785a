#include "runtime/wait_clock.h"

#include <condition_variable>
#include <mutex>

namespace kw {

namespace {

class SteadyWaitClock final : public WaitClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }

    bool waitUntil(TimePoint until, std::stop_token stop) override
    {
        // Nothing ever notifies: the wait ends at its time or at the stop,
        // which wakes it through the token.
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait_until(lock, stop, until, [] { return false; });
        return !stop.stop_requested();
    }
};

} // namespace

WaitClock& steadyWaitClock()
{
    static SteadyWaitClock clock;
    return clock;
}

} // namespace kw
