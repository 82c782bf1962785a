/*
 * Measures one mining run through the headless form model against a fresh engine. It then saves
 * the keywords that were actually searched, in order, so the floor mode can request them again.
 * StatusClock sits between the run and the form and stamps each status write. Those stamps give
 * the iteration count and the span times.
 */
#include "bench/bench_engine.h"
#include "bench/bench_modes.h"
#include "bench/process_tools.h"
#include "bench/status_clock.h"
#include "form/main_window_view.h"
#include "mining/run/mining_run.h"
#include "support/headless_form_model.h"
#include "text/gbk_texts.h"
#include "tools/offline_engine/gbk_encode.h"

namespace kw::bench {

Figures measureHeadless(const BenchOptions& options)
{
    const auto searchEngine = startBenchEngine(options.graphSize, options.era);
    const std::string prefix = benchAddress(*searchEngine, options.era);

    HeadlessFormModel form;
    form.loadWindow(Window::MainWindow, false);
    // The form holds GBK text, so the seed is converted before it is typed.
    form.userSetText(Window::MainWindow, Control::编辑框1, engine::utf8ToGbk(u8"手机"));
    MainWindowView(form, Window::MainWindow).showSources(options.sources.related, options.sources.suggest);
    StatusClock clock(form);
    Globals globals;
    EngineSession session;

    const auto started = Clock::now();
    // Runs on this thread until the run ends. The last field is left default here, where the
    // program mode passes its stop token.
    MiningRun({clock, globals, prefix, session, {}});
    const double wall = secondsBetween(started, Clock::now());
    const IterationTimes times = iterationTimes(clock.stamps());

    // Iteration i >= 2 searched member i - 1.
    std::vector<Text> searched = globals.KeywordList.members();
    // Keeps one keyword per iteration after the first. For example, 5 iterations keep the first 4
    // members, and 0 iterations keep none, because max(0, -1) is 0.
    searched.resize(
        std::min<std::size_t>(searched.size(), static_cast<std::size_t>(std::max(0, times.iterations - 1))));
    writeKeywords(options.keywordFile, searched);

    const bool finished =
        form.readProperty(Window::MainWindow, Control::标签1, TextProperty::caption) == gbk::StatusFinished;
    Figures figures;
    figures.add("finished", finished ? 1 : 0);
    figures.add("iterations", times.iterations);
    figures.add("requests", static_cast<double>(searchEngine->requestCount()));
    // Count less one, the same way the program mode counts it, so the driver's equality check
    // compares like with like.
    figures.add("keywords", globals.KeywordList.count() - 1);
    // The max with 1 keeps a run that made no requests from dividing by zero.
    figures.add("keywords_per_request",
                static_cast<double>(globals.KeywordList.count() - 1) /
                    static_cast<double>(std::max<std::size_t>(1, searchEngine->requestCount())));
    figures.add("box_bytes", static_cast<double>(
                                 form.readProperty(Window::MainWindow, Control::编辑框2, TextProperty::text).size()));
    addRunFigures(figures, times, wall);
    figures.add("peak_mib", peakMemoryMiB());
    return figures;
}

} // namespace kw::bench
