#pragma once
// The mining run: from the seed in 编辑框1, request result pages one keyword
// after another, accept the new related searches that contain the required
// text, and walk the growing KeywordList breadth first. A run paused, or
// stopped at the engine's wall, rests in its RunState and can go on from
// there.

#include "form/form_model.h"
#include "mining/engine/engine_session.h"
#include "mining/engine/fetch.h"
#include "mining/run/run_keeper.h"
#include "mining/run/run_pacing.h"
#include "mining/run/run_state.h"
#include "runtime/globals.h"
#include "runtime/pause_signal.h"
#include "runtime/wait_clock.h"

#include <stop_token>
#include <string_view>

namespace kw {

struct MiningRunContext {
    FormModel& form;
    Globals& globals;
    std::string_view searchUrlPrefix;
    // The cookies and the encoding of the engine, which outlive the run.
    EngineSession& engine;
    // Requested when the program shuts down; the run then ends at once and
    // a fetch in flight is aborted.
    std::stop_token stop;
    // The user's pause, which ends the request in hand at once; none in
    // runs that only the caption of 按钮2 pauses.
    PauseSignal* pause = nullptr;
    // The bounds of every fetch of the run: the program's own unless a test
    // shortens them.
    FetchLimits fetchLimits{};
    // The pause between requests and the patience at the wall; none by
    // default, where the run asks at once and stops at the first wall.
    RunPacing pacing{};
    // What the run waits by; the steady clock when none is given.
    WaitClock* clock = nullptr;
    // Where the run stands, kept for a run that goes on after a pause; a
    // run without one keeps its own.
    RunState* state = nullptr;
    // Go on from where the state rests instead of starting anew; a run told
    // so when nothing rests does nothing.
    bool goOn = false;
    // Keeps the run on the disk so that it survives the program; none in
    // runs that are not kept.
    RunKeeper* keeper = nullptr;
};

void MiningRun(const MiningRunContext& context);

} // namespace kw
