/*
 * Turns RunPacing into waits: a jittered pause between requests and the wait at a wall.
 */
#include "mining/run/run_pacing.h"

#include <algorithm>

namespace kw {

std::chrono::milliseconds pacePause(std::chrono::milliseconds interval, std::mt19937_64& random)
{
    if (interval <= std::chrono::milliseconds::zero())
        return std::chrono::milliseconds::zero();
    std::uniform_real_distribution<double> factor(0.8, 1.2);
    return std::chrono::milliseconds(static_cast<std::int64_t>(static_cast<double>(interval.count()) * factor(random)));
}

std::chrono::milliseconds wallPause(const RunPacing& pacing, int wallInRow,
                                    std::optional<std::chrono::seconds> retryAfter)
{
    if (retryAfter) {
        const std::chrono::milliseconds asked = *retryAfter;
        // A Retry-After of 0 with a 3 s interval waits 3 s; the floor is capped at an hour so it
        // never exceeds the ceiling.
        return std::clamp(asked, std::min(pacing.interval, std::chrono::milliseconds(LongestRetryAfter)),
                          std::chrono::milliseconds(LongestRetryAfter));
    }
    // A 5 min wall wait gives 5, 10, then 20 min.
    return pacing.wallWait * (std::int64_t{1} << std::clamp(wallInRow - 1, 0, 30));
}

} // namespace kw
