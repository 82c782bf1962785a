#include "mining/run/mining_run.h"

#include "mining/engine/engine_exchange.h"
#include "mining/page/related_searches.h"
#include "mining/run/result_box.h"
#include "mining/run/run_waits.h"
#include "text/gbk_texts.h"

#include <deque>

namespace kw {

namespace {

inline constexpr std::int32_t IterationLimit = 10000;

// An empty keyword is never searched for: the engine would answer with its
// home page, whose links are not related searches. The request and the
// reading of its answer end at once when the program ends or the user
// pauses.
EngineAnswer answerFor(const MiningRunContext& context, const KeywordSource& source, const Text& keyword,
                       std::stop_token interrupt)
{
    if (keyword.empty())
        return EngineAnswer{};
    return askEngine(context.engine, source, keyword, interrupt, context.fetchLimits);
}

Text statusLine(const Text& keyword, std::int32_t iteration, std::int32_t memberCount)
{
    return concatTexts(gbk::StatusKeyword, keyword, gbk::StatusIteration, intToText(iteration), gbk::StatusMemberCount,
                       intToText(memberCount));
}

Text finalStatus(std::string_view state, std::int32_t failedFetches)
{
    if (failedFetches == 0)
        return Text(state);
    return concatTexts(state, gbk::FailedFetchesOpen, intToText(failedFetches), gbk::FailedFetchesClose);
}

// The run as it is kept on the disk, through the keeper when the run has
// one. Where the run stands when it leaves is told before the final status
// shows, so that what the user reads is already true on the disk: a run
// that ended leaves nothing to go on from; any other (paused, stopped at
// the wall, cut off by the program's end) is written at once, also when it
// leaves early.
class KeptRun {
public:
    KeptRun(RunKeeper* keeper, const RunState& state) : keeper_(keeper), state_(state) {}
    ~KeptRun() { saveNow(); }
    KeptRun(const KeptRun&) = delete;
    KeptRun& operator=(const KeptRun&) = delete;

    void begin(SavedRun whole)
    {
        if (keeper_)
            keeper_->begin(std::move(whole));
    }
    void accepted(std::string_view candidate)
    {
        if (keeper_)
            keeper_->accepted(candidate);
    }
    void moved()
    {
        if (keeper_)
            keeper_->moved(state_);
    }
    void saveNow()
    {
        if (!keeper_)
            return;
        keeper_->moved(state_);
        keeper_->saveNow();
    }
    // Nothing more is kept of this run.
    void ended()
    {
        if (keeper_)
            keeper_->ended();
        keeper_ = nullptr;
    }

private:
    RunKeeper* keeper_;
    const RunState& state_;
};

} // namespace

void MiningRun(const MiningRunContext& context)
{
    Globals& globals = context.globals;
    // The run addresses the loading of MainWindow it was started from; once
    // that is gone, its reads come back empty and its writes are dropped.
    MainWindowView window = MainWindowView::currentLoading(context.form);
    if (window.instance() == 0)
        return;

    RunState ownState;
    RunState& state = context.state ? *context.state : ownState;
    if (context.goOn && !state.resting)
        return;
    if (!window.relatedSearchesChecked() && !window.suggestionsChecked()) {
        window.showStatus(gbk::NoSourceStatus);
        return;
    }
    if (!context.goOn) {
        state = RunState{};
        listAppend(globals.KeywordList, window.seed());
    }
    // Going on after a wall that stopped the run (the user has passed the
    // engine's check, or waited) gives the run its full patience again.
    state.wallsInRow = 0;
    state.resting = false;
    window.lockResults();
    window.showMiningStarted();
    KeptRun kept(context.keeper, state);
    if (context.keeper)
        kept.begin(
            SavedRun{window.seed(), window.requiredText(), window.results(), globals.KeywordList.members(), state});

    ResultBox resultBox(window);
    const EngineSources sources(context.searchUrlPrefix);
    // The sources the user chose when the run started or went on.
    const SourceChoice choice{window.relatedSearchesChecked(), window.suggestionsChecked()};
    Text& keyword = state.keyword;
    bool verificationDemanded = false;
    WaitClock& clock = context.clock ? *context.clock : steadyWaitClock();
    std::mt19937_64 random{std::random_device{}()};

    // What one answer brings joins the list and the box, in its order.
    auto takeCandidates = [&](const RelatedSearches& candidates) {
        globals.CandidateSlot.resize(candidates.size());
        for (std::size_t j = 0; j < candidates.size(); ++j) {
            globals.CandidateSlot[j] = candidates[j];
            const Text& candidate = globals.CandidateSlot[j];
            // A bare line break would be an empty line and an empty keyword.
            if (candidate == LineBreak)
                continue;
            const Text required = window.requiredText();
            if (findText(candidate, required) == -1)
                continue;
            // Reads the box as it stands now, but copies it only when
            // something else than this run's appends changed it.
            if (resultBox.holdsLine(candidate))
                continue;
            listAppend(globals.KeywordList, candidate);
            resultBox.append(candidate);
            kept.accepted(candidate);
        }
    };

    // Ended: the list has run out, or the iteration limit is reached; else
    // the run was paused. A resume clicked while the run was leaving takes
    // it back into the walk, so that a pause and a quick resume never end
    // a run that has not ended.
    bool ended = false;
    do {
        for (std::int32_t& i = state.iteration;; ++i) {
            globals.IterationCounter = i;
            if (i > IterationLimit) {
                ended = true;
                break;
            }
            if (!window.runMayGoOn())
                break;
            // At shutdown the run ends without another word to the windows,
            // which may be waiting for this thread to end.
            if (context.stop.stop_requested())
                return;

            std::stop_source interrupt;
            const std::stop_callback onExit(context.stop, [&interrupt] { interrupt.request_stop(); });
            const std::stop_callback onPause(context.pause ? context.pause->token() : std::stop_token(),
                                             [&interrupt] { interrupt.request_stop(); });
            // The iteration asks each chosen source in turn, from the one it
            // stands at; a repeat asks only its own. Paused in the pause before
            // a request or in the middle of one, what the request brought is
            // dropped, and the run goes on from that source later.
            bool interrupted = false;
            for (std::optional<SourceKind> kind = state.source; kind && !verificationDemanded && !interrupted;) {
                state.source = *kind;
                if (!state.askingRepeat && !choice.asks(*kind)) {
                    kind = nextSourceKind(*kind);
                    continue;
                }
                if (!keyword.empty() && state.paceDue &&
                    !waitBeforeRequest(clock, pacePause(context.pacing.interval, random), interrupt.get_token())) {
                    interrupted = true;
                    break;
                }
                const EngineAnswer answer = answerFor(context, sources.of(*kind), keyword, interrupt.get_token());
                if (context.stop.stop_requested())
                    return;
                if (interrupt.stop_requested()) {
                    interrupted = true;
                    break;
                }
                state.paceDue = !keyword.empty();
                state.failedFetches += answer.failedFetches;
                // The engine answers every further request the same way until
                // its wall lifts, or the user has proved to it in a browser that
                // they are human: the run waits, longer at each wall in a row,
                // and asks the same source about the same keyword again, or
                // stops.
                if (answer.verificationDemanded) {
                    ++state.wallsInRow;
                    if (context.pacing.wallWait <= std::chrono::milliseconds::zero() ||
                        state.wallsInRow >= WallsInARowThatStop) {
                        verificationDemanded = true;
                        break;
                    }
                    kept.saveNow();
                    const bool waited =
                        waitAtWall(clock, wallPause(context.pacing, state.wallsInRow, answer.retryAfter),
                                   state.wallsInRow, window, interrupt.get_token());
                    if (!waited && context.stop.stop_requested())
                        return;
                    state.paceDue = false;
                    interrupted = !waited;
                    continue;
                }
                state.wallsInRow = 0;
                if (answer.failedFetches > 0 && !state.askingRepeat && !keyword.empty())
                    state.awaitingRepeat.push_back({keyword, *kind});
                window.showStatus(statusLine(keyword, i, listCount(globals.KeywordList)));
                takeCandidates(answer.candidates);
                kind = state.askingRepeat ? std::nullopt : nextSourceKind(*kind);
            }
            if (verificationDemanded)
                break;
            if (interrupted) {
                --i;
                continue;
            }

            // Every member is searched for, the last one included; then the
            // failed requests are made once more, and what they bring walks
            // on. Exhausted when neither is left.
            state.source = AllSourceKinds.front();
            state.askingRepeat = listCount(globals.KeywordList) < state.place;
            if (!state.askingRepeat) {
                keyword = listMember(globals.KeywordList, state.place++);
            } else if (!state.awaitingRepeat.empty()) {
                keyword = std::move(state.awaitingRepeat.front().keyword);
                state.source = state.awaitingRepeat.front().source;
                state.awaitingRepeat.pop_front();
            } else {
                ended = true;
                break;
            }
            kept.moved();
        }
    } while (!ended && !verificationDemanded && !context.stop.stop_requested() && window.runMayGoOn());

    // A window closed under the run ends the program: the run is kept as
    // it stands.
    if (!window.stillLoaded())
        return;
    // 按钮1 says 挖掘中 only while a run goes.
    window.showMiningEnded();
    // Stopped at the wall, the run rests as a paused one does: the result
    // box can be read but not edited, and 按钮2 offers to go on from here.
    if (verificationDemanded) {
        state.resting = true;
        kept.saveNow();
        window.restResults();
        window.showPaused();
        window.showStatus(finalStatus(gbk::StatusVerificationDemanded, state.failedFetches));
        return;
    }
    const bool paused = !ended;
    state.resting = paused;
    if (paused)
        kept.saveNow();
    else
        kept.ended();
    window.showStatus(finalStatus(paused ? gbk::StatusPaused : gbk::StatusFinished, state.failedFetches));
    if (paused)
        window.restResults();
    else
        window.unlockResults();
}

} // namespace kw
