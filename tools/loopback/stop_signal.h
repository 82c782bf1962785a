#pragma once
// The stop of a loopback server as something poll can wait on: a pipe that
// becomes readable once, for good, so that every wait of every connection
// ends at once, whatever else it waits for.

#include "tools/loopback/unique_fd.h"

#include <chrono>

namespace kw::loopback {

enum class Wait { ready, timedOut, stopping };

// A timeout that never passes.
inline constexpr std::chrono::milliseconds NoTimeout{-1};

class StopSignal {
public:
    // Throws std::system_error when no pipe can be had.
    StopSignal();

    // Every wait, under way or later, ends with Wait::stopping.
    void raise();

    // Until fd has one of events (or an error or hang-up: then the next call
    // on it tells what happened), the stop, or the timeout.
    Wait waitFor(int fd, short events, std::chrono::milliseconds timeout = NoTimeout) const;
    // Until the stop or the end of duration: Wait::timedOut when it passed.
    Wait pause(std::chrono::milliseconds duration) const;

private:
    UniqueFd read_;
    UniqueFd write_;
};

} // namespace kw::loopback
