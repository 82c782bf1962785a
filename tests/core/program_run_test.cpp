// Start-up and shutdown of the program, on a toolkit that records what it
// is asked to do.
#include "runtime/globals.h"
#include "runtime/program_run.h"
#include "support/fatal_capture.h"
#include "support/gate.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <functional>
#include <mutex>

namespace kw {
namespace {

// Stands in for the toolkit. Each hook appends its step to steps, and the two callbacks let a test
// act during loading or inside the event loop.
class RecordingShell final : public ProgramShell {
public:
    bool loadStartupWindow() override
    {
        note("load");
        // Lets a test check the state runProgram has set up by the time it loads the start-up
        // window.
        if (onLoad)
            onLoad();
        return loadSucceeds;
    }
    bool anyWindowLoaded() override { return windowLoaded; }
    int runEventLoop() override
    {
        note("loop");
        if (inLoop)
            inLoop();
        note("loop ended");
        return 0;
    }
    void stopServingWorkers() override { note("stop serving"); }
    // Records whether the globals were already gone when the toolkit was released, which the
    // ordering tests read.
    void releaseToolkit() override { note(globalsReleased() ? "toolkit released after globals" : "toolkit released"); }

    void note(std::string step)
    {
        // Notes come from the worker thread as well as the main one, so steps is guarded by the
        // mutex.
        std::lock_guard lock(mutex);
        steps.push_back(std::move(step));
    }

    bool loadSucceeds = true;
    bool windowLoaded = true;
    std::function<void()> onLoad;
    std::function<void()> inLoop;
    std::mutex mutex;
    std::vector<std::string> steps;
};

TEST(ProgramRun, StartsWithFreshGlobalsInTheProgramFolderAndADefaultFloatingPointUnit)
{
    const auto startedIn = std::filesystem::current_path();
    // A foreign working folder and an upward rounding mode are left in place, so the checks in
    // onLoad show that runProgram sets both itself.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::fesetround(FE_UPWARD);

    // What an earlier program in this process left behind.
    initGlobals();
    listAppend(globals().KeywordList, "k");
    listAppend(globals().FilterLineList, "l");
    globals().IterationCounter = 7;
    globals().FilterLineCounter = 3;
    globals().CandidateSlot = {"a", "b", "c"};

    RecordingShell shell;
    Workers workers;
    bool checked = false;
    shell.onLoad = [&] {
        EXPECT_EQ(std::filesystem::current_path(), programFolder());
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        const Globals& state = globals();
        EXPECT_EQ(listCount(state.KeywordList), 0);
        EXPECT_EQ(listCount(state.FilterLineList), 0);
        EXPECT_EQ(state.IterationCounter, 0);
        EXPECT_EQ(state.FilterLineCounter, 0);
        for (const Text& slot : state.CandidateSlot)
            EXPECT_TRUE(slot.empty());
        // Start-up resets the globals; it does not release them.
        EXPECT_FALSE(globalsReleased());
        checked = true;
    };
    EXPECT_EQ(runProgram(shell, workers), 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(programFolder().empty());
    // Restores the test process's folder; programFolder stays set after the run.
    std::filesystem::current_path(startedIn);
}

TEST(ProgramRun, ShutdownStopsAndWaitsForWorkersBeforeReleasingTheGlobals)
{
    RecordingShell shell;
    Workers workers;
    test::Counter running;
    shell.inLoop = [&] {
        workers.startMining([&](std::stop_token stop) {
            running.add();
            test::Gate transferInFlight;
            // The gate is never opened, so the worker waits until its stop token is signalled or
            // the wait gives up, and the note records which happened.
            transferInFlight.wait(stop);
            shell.note(stop.stop_requested() ? "worker stopped" : "worker timed out");
            // Still safe: nothing has been released yet.
            listAppend(globals().KeywordList, "last");
            shell.note(globalsReleased() ? "worker saw released globals" : "worker ended");
        });
        // The loop does not return until the worker is running, so shutdown always finds a live
        // worker to stop.
        ASSERT_TRUE(running.waitFor(1));
    };
    EXPECT_EQ(runProgram(shell, workers), 0);
    EXPECT_TRUE(globalsReleased());
    // In this order, serving stops, then the worker is stopped and finishes its last use of the
    // globals, and only then are the globals and the toolkit released.
    EXPECT_EQ(shell.steps, (std::vector<std::string>{"load", "loop", "loop ended", "stop serving", "worker stopped",
                                                     "worker ended", "toolkit released after globals"}));
}

TEST(ProgramRun, TheLoopDoesNotBeginWithoutALoadedWindow)
{
    RecordingShell shell;
    // Without a loaded window the loop is skipped, but the rest of shutdown still runs.
    shell.windowLoaded = false;
    Workers workers;
    EXPECT_EQ(runProgram(shell, workers), 0);
    EXPECT_EQ(shell.steps, (std::vector<std::string>{"load", "stop serving", "toolkit released after globals"}));
}

TEST(ProgramRun, AStartupWindowThatCannotBeLoadedIsFatal)
{
    // A fatal error comes back as a thrown test::FatalErrorRaised, so runProgram returns control
    // to this test through the catch.
    test::CaptureFatalErrors capture;
    RecordingShell shell;
    shell.loadSucceeds = false;
    Workers workers;
    try {
        runProgram(shell, workers);
        FAIL() << "no fatal error";
    } catch (const test::FatalErrorRaised& raised) {
        EXPECT_EQ(raised.text, composeFatalErrorText(0, gbk::StartupWindowFailed));
    }
    // Nothing after the failed load runs, and the globals stay unreleased.
    EXPECT_EQ(shell.steps, std::vector<std::string>{"load"});
    EXPECT_FALSE(globalsReleased());
}

} // namespace
} // namespace kw
