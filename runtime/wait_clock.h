#pragma once
// The time the mining run waits by. The program waits by the steady clock;
// tests put a clock of their own in its place, so that minutes of waiting
// pass in no time.

#include <chrono>
#include <stop_token>

namespace kw {

class WaitClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~WaitClock() = default;
    virtual TimePoint now() = 0;
    // Returns at `until`, or at once when stop is requested first (false
    // then). Nothing is done meanwhile: the thread sleeps.
    virtual bool waitUntil(TimePoint until, std::stop_token stop) = 0;
};

// The steady clock, for the program. It holds no state.
WaitClock& steadyWaitClock();

} // namespace kw
