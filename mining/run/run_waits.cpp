/*
 * Builds the wall countdown text and the two waits of a run, each waiting through WaitClock on the
 * run's stop token. waitAtWall wakes at each whole-second mark of the time left, so it can refresh
 * the status line before it waits on.
 */
#include "mining/run/run_waits.h"

#include "text/gbk_texts.h"

#include <cstdio>

namespace kw {

Text wallWaitStatus(std::chrono::seconds left, int wallInRow)
{
    const long long seconds = std::max<long long>(0, left.count());
    char minutesAndSeconds[32];
    std::snprintf(minutesAndSeconds, sizeof minutesAndSeconds, "%02lld:%02lld", seconds / 60, seconds % 60);
    return concatTexts(gbk::WaitingAtWall, minutesAndSeconds, gbk::WaitingAtWallRetry, intToText(wallInRow),
                       gbk::WaitingAtWallCount);
}

bool waitBeforeRequest(WaitClock& clock, std::chrono::milliseconds pause, std::stop_token interrupt)
{
    if (pause <= std::chrono::milliseconds::zero())
        return !interrupt.stop_requested();
    return clock.waitUntil(clock.now() + pause, interrupt);
}

bool waitAtWall(WaitClock& clock, std::chrono::milliseconds wait, int wallInRow, MainWindowView& window,
                std::stop_token interrupt)
{
    const WaitClock::TimePoint end = clock.now() + wait;
    for (WaitClock::TimePoint now = clock.now(); now < end; now = clock.now()) {
        // Example: with 2500 ms left, left rounds up to 3 s and next is end minus 2 s, 500 ms
        // away, so the line shows 00:03 and then 00:02 exactly on the second.
        const auto left = std::chrono::ceil<std::chrono::seconds>(end - now);
        window.showStatus(wallWaitStatus(left, wallInRow));
        // The next whole second of the countdown, or the end.
        const WaitClock::TimePoint next = std::min(end, end - (left - std::chrono::seconds(1)));
        if (!clock.waitUntil(next, interrupt))
            return false;
    }
    return !interrupt.stop_requested();
}

} // namespace kw
