#pragma once
// The user's pause as a signal that wakes whatever a mining run is waiting
// for (a request, the reading of a page), so that 停止挖掘 takes effect at
// once instead of after the request in hand. Each pause fires the token of
// the moment; a resume gives a fresh one for the waits that come after it.
// Called from the GUI thread and read from the run's thread; one lock.

#include <mutex>
#include <stop_token>

namespace kw {

class PauseSignal {
public:
    void pause()
    {
        std::lock_guard lock(mutex_);
        source_.request_stop();
    }
    void resume()
    {
        std::lock_guard lock(mutex_);
        if (source_.stop_requested())
            source_ = std::stop_source();
    }
    // Fires at the next pause.
    std::stop_token token() const
    {
        std::lock_guard lock(mutex_);
        return source_.get_token();
    }

private:
    mutable std::mutex mutex_;
    std::stop_source source_;
};

} // namespace kw
