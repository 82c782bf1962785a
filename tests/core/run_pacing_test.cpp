// A run paces itself: a pause drawn anew before every request, and at the
// engine's wall a wait that doubles for each wall in a row, counted down in
// the status line, then the same keyword again; the fifth wall in a row
// stops the run. The run's waits go through a clock the tests move.
#include "mining/run/mining_run.h"
#include "mining/run/run_pacing.h"
#include "mining/run/run_waits.h"
#include "support/fake_wait_clock.h"
#include "support/fault_server.h"
#include "support/gbk.h"
#include "support/headless_form_model.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace kw {
namespace {

using namespace std::chrono_literals;
using test::FaultServer;

TEST(RunPacing, APauseIsDrawnEvenlyAroundTheInterval)
{
    std::mt19937_64 random(1212);
    std::chrono::milliseconds shortest = 1h;
    std::chrono::milliseconds longest = 0ms;
    for (int i = 0; i < 2000; ++i) {
        const std::chrono::milliseconds pause = pacePause(3s, random);
        shortest = std::min(shortest, pause);
        longest = std::max(longest, pause);
    }
    EXPECT_GE(shortest, 2400ms);
    EXPECT_LE(longest, 3600ms);
    // Spread over the range, not one value.
    EXPECT_LT(shortest, 2500ms);
    EXPECT_GT(longest, 3500ms);
    EXPECT_EQ(pacePause(0ms, random), 0ms);
}

TEST(RunPacing, TheWallsWaitDoublesAndARetryAfterIsKeptInBounds)
{
    const RunPacing pacing{3s, 5min};
    const struct {
        int wallInRow;
        std::optional<std::chrono::seconds> retryAfter;
        std::chrono::milliseconds wait;
    } cases[] = {
        {1, std::nullopt, 5min},
        {2, std::nullopt, 10min},
        {3, std::nullopt, 20min},
        {4, std::nullopt, 40min},
        {1, 120s, 120s},
        {3, 120s, 120s},
        {1, 1s, 3s},
        {1, 0s, 3s},
        {1, 7200s, 1h},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wallPause(pacing, c.wallInRow, c.retryAfter), c.wait)
            << c.wallInRow << " " << (c.retryAfter ? c.retryAfter->count() : -1);
}

TEST(RunPacing, TheWallsStatusCountsDownInMinutesAndSeconds)
{
    EXPECT_EQ(wallWaitStatus(299s, 1),
              concatTexts(gbk::WaitingAtWall, "04:59", gbk::WaitingAtWallRetry, "1", gbk::WaitingAtWallCount));
    EXPECT_EQ(wallWaitStatus(3600s, 4),
              concatTexts(gbk::WaitingAtWall, "60:00", gbk::WaitingAtWallRetry, "4", gbk::WaitingAtWallCount));
}

// An engine that answers the n-th request with the n-th answer of a script
// (the last one again after the script's end): 'P' a result page that
// brings a keyword of its own, 'E' a result page that brings none, 'W' the
// wall (503), 'R' the wall with a Retry-After of retryAfter seconds.
class ScriptedEngine {
public:
    explicit ScriptedEngine(std::string script, int retryAfter = 0)
        : script_(std::move(script)), retryAfter_(retryAfter),
          server_([this](test::FaultConnection& connection, const std::string&) {
              const std::size_t n = answered_++;
              connection.send(answer(script_[std::min(n, script_.size() - 1)], n));
              connection.endSending();
              connection.waitForClientClose();
          })
    {
    }

    std::string address() const { return server_.url("/s?wd="); }
    std::size_t answered() const { return answered_; }

private:
    std::string answer(char kind, std::size_t n) const
    {
        const std::string end = "Connection: close\r\n\r\n";
        if (kind == 'W')
            return "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n" + end;
        if (kind == 'R')
            return "HTTP/1.1 429 Too Many Requests\r\nRetry-After: " + std::to_string(retryAfter_) +
                   "\r\nContent-Length: 0\r\n" + end;
        const std::string link = kind == 'P' ? "<a href=\"/s?wd=k\">k" + std::to_string(n) + "</a>" : "";
        const std::string page = "<html><body><div>" + test::gbk(u8"相关搜索") + "</div><table><tr><td>" + link +
                                 "</td></tr></table></body></html>";
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: " +
               std::to_string(page.size()) + "\r\n" + end + page;
    }

    const std::string script_;
    const int retryAfter_;
    std::atomic<std::size_t> answered_{0};
    FaultServer server_; // last: its threads end before the rest goes
};

// A run on a fresh main window with the given pacing, its status lines
// recorded.
class PacedRun {
public:
    PacedRun()
    {
        form.loadWindow(Window::MainWindow, false);
        form.userSetText(Window::MainWindow, Control::编辑框1, "seed");
        form.setObserver([this](const HeadlessFormModel::Record& record) {
            if (record.operation == HeadlessFormModel::Operation::write && record.control == Control::标签1) {
                std::lock_guard lock(mutex);
                statuses.push_back(record.value);
            }
        });
    }

    void run(const ScriptedEngine& engine, RunPacing pacing, std::stop_token stop = {})
    {
        const std::string address = engine.address();
        MiningRunContext context{form, globals, address, session, stop, &pause};
        context.pacing = pacing;
        context.clock = &clock;
        MiningRun(context);
    }

    std::vector<Text> recorded()
    {
        std::lock_guard lock(mutex);
        return statuses;
    }
    // The countdown lines that begin a wait: the first of each wall.
    std::vector<Text> wallWaitsBegun()
    {
        std::vector<Text> begun;
        int lastWall = 0;
        for (const Text& status : recorded()) {
            if (!status.starts_with(gbk::WaitingAtWall))
                continue;
            const int wall =
                std::atoi(status.substr(status.find(gbk::WaitingAtWallRetry) + gbk::WaitingAtWallRetry.size()).c_str());
            if (begun.empty() || wall != lastWall)
                begun.push_back(status);
            lastWall = wall;
        }
        return begun;
    }
    Text status() { return form.readProperty(Window::MainWindow, Control::标签1, TextProperty::caption); }
    Text startCaption() { return form.readProperty(Window::MainWindow, Control::按钮1, TextProperty::caption); }

    HeadlessFormModel form;
    Globals globals;
    EngineSession session;
    PauseSignal pause;
    test::FakeWaitClock clock;
    std::mutex mutex;
    std::vector<Text> statuses;
};

TEST(PacedRuns, EveryRequestAfterTheFirstWaitsItsPause)
{
    for (const std::chrono::milliseconds interval : {3000ms, 0ms}) {
        SCOPED_TRACE(interval.count());
        ScriptedEngine engine("PPPPE");
        PacedRun run;
        run.run(engine, {interval, 5min});
        EXPECT_EQ(run.status(), gbk::StatusFinished);
        EXPECT_EQ(run.startCaption(), gbk::StartButtonCaption);
        ASSERT_EQ(engine.answered(), 5u);
        const std::vector<std::chrono::milliseconds> waits = run.clock.waits();
        if (interval == 0ms) {
            EXPECT_TRUE(waits.empty());
            continue;
        }
        ASSERT_EQ(waits.size(), 4u);
        for (const std::chrono::milliseconds wait : waits) {
            EXPECT_GE(wait, 2400ms);
            EXPECT_LE(wait, 3600ms);
        }
    }
}

Text countdown(std::string_view minutesAndSeconds, int wall)
{
    return concatTexts(gbk::WaitingAtWall, minutesAndSeconds, gbk::WaitingAtWallRetry, intToText(wall),
                       gbk::WaitingAtWallCount);
}

TEST(PacedRuns, WallsInARowWaitLongerAndTheFifthStopsTheRun)
{
    // Two walls, a page that resets the count, then five walls in a row.
    ScriptedEngine engine("PWWPWWWWWP");
    PacedRun run;
    run.run(engine, {0ms, 5min});
    EXPECT_EQ(run.wallWaitsBegun(),
              (std::vector<Text>{countdown("05:00", 1), countdown("10:00", 2), countdown("05:00", 1),
                                 countdown("10:00", 2), countdown("20:00", 3), countdown("40:00", 4)}));
    EXPECT_EQ(run.status(), gbk::StatusVerificationDemanded);
    // No run goes any more, and 按钮1 says so.
    EXPECT_EQ(run.startCaption(), gbk::StartButtonCaption);
    // Nothing was asked after the fifth wall.
    EXPECT_EQ(engine.answered(), 9u);
    // The countdown showed every second of the waits: 5 + 10 + 5 + 10 + 20 + 40 minutes.
    const std::vector<Text> statuses = run.recorded();
    EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                            [](const Text& status) { return status.starts_with(gbk::WaitingAtWall); }),
              90 * 60);
}

TEST(PacedRuns, ARetryAfterSetsTheWaitWithinItsBounds)
{
    const struct {
        int retryAfter;
        const char* begins;
    } cases[] = {{120, "02:00"}, {1, "00:03"}, {7200, "60:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retryAfter);
        ScriptedEngine engine("PRPE", c.retryAfter);
        PacedRun run;
        run.run(engine, {3s, 5min});
        ASSERT_FALSE(run.wallWaitsBegun().empty());
        EXPECT_EQ(run.wallWaitsBegun().front(), countdown(c.begins, 1));
        EXPECT_EQ(run.status(), gbk::StatusFinished);
        EXPECT_EQ(engine.answered(), 4u);
    }
}

TEST(PacedRuns, AWallWaitOfZeroStopsAtTheFirstWall)
{
    ScriptedEngine engine("PRP", 10);
    PacedRun run;
    run.run(engine, {3s, 0ms});
    EXPECT_EQ(run.status(), gbk::StatusVerificationDemanded);
    EXPECT_EQ(engine.answered(), 2u);
    EXPECT_TRUE(run.wallWaitsBegun().empty());
}

TEST(PacedRuns, APauseOrTheProgramsEndDuringAWaitEndsItAtOnce)
{
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "the program ends" : "the user pauses");
        ScriptedEngine engine("PW");
        PacedRun run;
        // The first wait is the pause before the second request, which
        // meets the wall; the second is the first second of the wall's wait.
        run.clock.holdWaitsAfter(1);
        std::stop_source stop;
        std::jthread worker([&] { run.run(engine, {3s, 5min}, stop.get_token()); });
        ASSERT_TRUE(run.clock.waitForAHeldWait(10s));
        ASSERT_EQ(run.wallWaitsBegun().size(), 1u);
        if (exit) {
            stop.request_stop();
        } else {
            run.form.writeProperty(Window::MainWindow, Control::按钮2, TextProperty::caption, gbk::PausedCaption);
            run.pause.pause();
        }
        worker.join();
        EXPECT_EQ(engine.answered(), 2u);
        // A pause ends the run as paused; at the program's end the run
        // says nothing more.
        EXPECT_EQ(run.status(), exit ? run.wallWaitsBegun().back() : Text(gbk::StatusPaused));
        if (!exit) {
            EXPECT_EQ(run.startCaption(), gbk::StartButtonCaption);
        }
    }
}

} // namespace
} // namespace kw
