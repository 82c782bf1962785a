#pragma once
// Where a mining run stands between two requests: what a paused run, or one
// stopped at the engine's wall, goes on from when the user clicks 继续挖掘.
// The program keeps one for its runs (the handlers own it); a run alone
// keeps its own. Only the run's thread touches it while the run goes.

#include "mining/engine/keyword_sources.h"
#include "text/text.h"

#include <cstdint>
#include <deque>

namespace kw {

// A request that failed, to be made once more.
struct PendingRequest {
    Text keyword;
    SourceKind source = SourceKind::related;

    friend bool operator==(const PendingRequest&, const PendingRequest&) = default;
};

struct RunState {
    // The keyword to search for next; empty before the first iteration.
    Text keyword;
    // The source to ask about it next: an iteration asks each source the
    // run asks, in order, and one broken off goes on from the one it was at.
    SourceKind source = SourceKind::related;
    // The member of the keyword list to search for after it.
    std::int32_t place = 1;
    // The iteration that asks `keyword`.
    std::int32_t iteration = 1;
    // Requests that failed, each made once more, in turn, when the list
    // has run out; a repeat that fails again is not repeated.
    std::deque<PendingRequest> awaitingRepeat;
    // The iteration makes a repeat: it asks only `source`.
    bool askingRepeat = false;
    std::int32_t failedFetches = 0;
    // A request was made and answered: the next one waits its pause.
    bool paceDue = false;
    int wallsInRow = 0;
    // Paused, or stopped at the wall: a run can go on from here.
    bool resting = false;

    friend bool operator==(const RunState&, const RunState&) = default;
};

} // namespace kw
