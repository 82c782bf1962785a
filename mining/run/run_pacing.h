#pragma once
// How a run paces itself against the engine: a pause between the end of one
// answer and the next request, drawn anew each time so that the rhythm is
// not a machine's, and at the engine's wall a wait before the same keyword
// is asked again, longer for each wall in a row.

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

namespace kw {

struct RunPacing {
    // The pause between requests; 0 means none.
    std::chrono::milliseconds interval{0};
    // The wait at the first wall of a row, doubled for each wall after it
    // in the row; 0 means that the run stops at the first wall.
    std::chrono::milliseconds wallWait{0};

    friend bool operator==(const RunPacing&, const RunPacing&) = default;
};

// What the program paces itself by unless told otherwise.
inline constexpr RunPacing DefaultPacing{std::chrono::seconds(3), std::chrono::minutes(5)};

// The wall that stops the run: the fifth in a row.
inline constexpr int WallsInARowThatStop = 5;
// The longest wait an answer's Retry-After may ask for.
inline constexpr std::chrono::hours LongestRetryAfter{1};

// A pause drawn evenly between 0.8 and 1.2 times the interval.
std::chrono::milliseconds pacePause(std::chrono::milliseconds interval, std::mt19937_64& random);

// The wait at the wallInRow-th wall in a row (from 1): the answer's
// Retry-After when it gave one, kept between the interval and an hour, or
// else the wall wait doubled for each wall before it in the row.
std::chrono::milliseconds wallPause(const RunPacing& pacing, int wallInRow,
                                    std::optional<std::chrono::seconds> retryAfter);

} // namespace kw
