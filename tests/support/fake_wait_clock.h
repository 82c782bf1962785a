#pragma once
// A clock for the run's waits whose time moves only when the run waits:
// each wait ends at once, at its end, unless a stop comes first, and is
// recorded. A test can hold the waits, to act while the run waits.

#include "runtime/wait_clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace kw::test {

class FakeWaitClock final : public WaitClock {
public:
    TimePoint now() override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }

    bool waitUntil(TimePoint until, std::stop_token stop) override
    {
        std::unique_lock lock(mutex_);
        waits_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(until - now_));
        const bool held = holdFrom_ && waits_.size() > *holdFrom_;
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, stop, [&] { return !held || !holdFrom_; });
        --waiting_;
        if (stop.stop_requested())
            return false;
        now_ = std::max(now_, until);
        return true;
    }

    // Every wait the run began, as long as it was to last.
    std::vector<std::chrono::milliseconds> waits()
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }

    // Every wait after the first `passing` ones lasts until releaseWaits or
    // a stop.
    void holdWaitsAfter(std::size_t passing)
    {
        std::lock_guard lock(mutex_);
        holdFrom_ = passing;
    }
    void releaseWaits()
    {
        {
            std::lock_guard lock(mutex_);
            holdFrom_.reset();
        }
        changed_.notify_all();
    }
    // True once a wait is held, false after the timeout.
    bool waitForAHeldWait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return waiting_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    TimePoint now_{};
    std::vector<std::chrono::milliseconds> waits_;
    std::optional<std::size_t> holdFrom_;
    int waiting_ = 0;
};

} // namespace kw::test
