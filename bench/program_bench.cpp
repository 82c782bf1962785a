/*
 * Measures the real Qt program on the offscreen platform. The mining run and the filter pass are
 * wrapped so that, when they end, they record their times and counts in WorkerReports. UserSession
 * acts as the user on the GUI thread. begin types the seed, clicks 按钮1 and polls until the run is
 * done and the widgets have caught up. runEnded then records the run's figures, types both filter
 * texts, queues a poll and clicks 按钮3, which blocks in FilterWindow's modal loop until passEnded
 * closes that window. Finally it quits through the menu. EventLoopStall measures the longest
 * event-loop stall in each phase.
 */
#include "bench/bench_engine.h"
#include "bench/bench_modes.h"
#include "bench/event_loop_stall.h"
#include "bench/process_tools.h"
#include "bench/status_clock.h"
#include "gui/qt_program.h"
#include "mining/run/mining_run.h"
#include "support/gui_probe.h"
#include "text/gbk_texts.h"
#include "tools/offline_engine/gbk_encode.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <memory>
#include <mutex>

namespace kw::bench {

namespace {

// What the workers report to the GUI thread: when the run and the filter
// pass ended, and what they found.
struct WorkerReports {
    // Guards the plain fields below. The two flags are atomic so the GUI poll can read them
    // without taking the lock.
    std::mutex mutex;
    std::vector<Clock::time_point> statusStamps;
    Clock::time_point runEnded;
    int keywords = 0;
    Clock::time_point passEnded;
    // Each flag is set only after the locked writes, so a poller that sees true finds those fields
    // already filled.
    std::atomic<bool> runDone{false};
    std::atomic<bool> passDone{false};
};

// The user's part, on the GUI thread: type the seed, click 按钮1, wait for
// the run; type both filter texts, click 按钮3, wait for the pass and close
// FilterWindow; then leave the program through its menu.
class UserSession {
public:
    UserSession(QtProgramParts& parts, WorkerReports& reports, Figures& figures)
        : parts_(parts), reports_(reports), figures_(figures)
    {
    }

    // The stall meter is created right before the click, so it covers the whole run.
    void begin()
    {
        typeInto(Control::编辑框1, u8"手机");
        stall_ = std::make_unique<EventLoopStall>();
        runStarted_ = Clock::now();
        button(Window::MainWindow, Control::按钮1)->click();
        waitFor([this] { return reports_.runDone.load() && widgetsShowEverything(); }, [this] { runEnded(); });
    }

private:
    template <typename Control_> Control_* widget(Window window, Control control)
    {
        return dynamic_cast<Control_*>(parts_.form.widget(window)->controlWidget(control));
    }
    QPushButton* button(Window window, Control control) { return widget<QPushButton>(window, control); }

    void typeInto(Control control, std::u8string_view utf8)
    {
        auto* line = widget<QLineEdit>(Window::MainWindow, control);
        line->setFocus();
        // One key event that carries the whole text, as an input method
        // hands over a composed word.
        QTest::sendKeyEvent(
            QTest::Click, line, Qt::Key_unknown,
            QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), static_cast<qsizetype>(utf8.size())),
            Qt::NoModifier);
    }

    // Whether the widgets show every change the workers made.
    bool widgetsShowEverything() { return test::GuiProbe::widgetsShowEverything(parts_.form); }

    // Checks the condition at every turn of the event loop, then goes on.
    void waitFor(std::function<bool()> condition, std::function<void()> then)
    {
        // The timer is parented to MainWindow's widget, so it goes away with that widget even if
        // it never fires. A 1 ms interval checks at nearly every turn of the loop.
        auto* poll = new QTimer(parts_.form.widget(Window::MainWindow));
        poll->setInterval(1);
        QObject::connect(poll, &QTimer::timeout, [poll, condition = std::move(condition), then = std::move(then)] {
            if (!condition())
                return;
            poll->stop();
            poll->deleteLater();
            // then runs after the timer has stopped, so it can start a new waitFor without this
            // poll firing again.
            then();
        });
        poll->start();
    }

    void runEnded()
    {
        const auto shown = Clock::now();
        figures_.add("gui_stall_ms", stall_->longestMs());
        figures_.add("gui_stall_busy_ms", stall_->longestBusyMs());
        std::vector<Clock::time_point> stamps;
        Clock::time_point ended;
        {
            // Copies the worker's results under the lock, because they were written on the worker
            // thread.
            std::lock_guard lock(reports_.mutex);
            stamps = reports_.statusStamps;
            ended = reports_.runEnded;
            figures_.add("keywords", reports_.keywords);
        }
        const IterationTimes times = iterationTimes(stamps);
        // Wall time runs from the click to the worker's end. The wait until the widgets showed
        // everything is recorded separately as shown_after_s.
        const double wall = secondsBetween(runStarted_, ended);
        const Text box = parts_.form.readProperty(Window::MainWindow, Control::编辑框2, TextProperty::text);
        figures_.add("finished", parts_.form.readProperty(Window::MainWindow, Control::标签1, TextProperty::caption) ==
                                         gbk::StatusFinished
                                     ? 1
                                     : 0);
        figures_.add("iterations", times.iterations);
        figures_.add("box_bytes", static_cast<double>(box.size()));
        // Text that ends each line with a line break leaves one empty block at the end. For
        // example, 500 lines make 501 blocks, which gives 500.
        figures_.add("box_lines_shown",
                     widget<QPlainTextEdit>(Window::MainWindow, Control::编辑框2)->document()->blockCount() - 1);
        addRunFigures(figures_, times, wall);
        figures_.add("shown_after_s", secondsBetween(ended, shown));
        figures_.add("run_peak_mib", peakMemoryMiB());

        typeInto(Control::编辑框4, u8"价格");
        typeInto(Control::编辑框5, u8"手机");
        // The click returns once FilterWindow is closed again; the pass is
        // watched from inside its modal loop.
        QTimer::singleShot(0, [this] {
            stall_->restart();
            waitFor([this] { return reports_.passDone.load() && widgetsShowEverything(); }, [this] { passEnded(); });
        });
        filterStarted_ = Clock::now();
        button(Window::MainWindow, Control::按钮3)->click();
        // Recorded after the click has returned, so the peak covers both the run and the filter
        // pass.
        figures_.add("peak_mib", peakMemoryMiB());
        // Leaving through the menu ends the program's event loop, so runQtProgram returns.
        parts_.handlers.menuCommand(MenuItem::退出);
    }

    void passEnded()
    {
        figures_.add("filter_pass_s", secondsBetween(filterStarted_, Clock::now()));
        figures_.add("filter_gui_stall_ms", stall_->longestMs());
        figures_.add("filter_gui_stall_busy_ms", stall_->longestBusyMs());
        const Text count = parts_.form.readProperty(Window::FilterWindow, Control::标签1, TextProperty::caption);
        // An empty caption counts as 0 lines instead of being handed to stod.
        figures_.add("filter_lines", std::stod(count.empty() ? "0" : count));
        figures_.add(
            "filter_output_lines",
            listCount(splitText(parts_.form.readProperty(Window::FilterWindow, Control::编辑框1, TextProperty::text),
                                "\r\n")));
        figures_.add("filter_output_lines_shown",
                     widget<QPlainTextEdit>(Window::FilterWindow, Control::编辑框1)->document()->blockCount() - 1);
        // Closing the window ends the modal loop, which lets the 按钮3 click in runEnded return.
        parts_.form.widget(Window::FilterWindow)->close();
    }

    QtProgramParts& parts_;
    WorkerReports& reports_;
    Figures& figures_;
    std::unique_ptr<EventLoopStall> stall_;
    Clock::time_point runStarted_;
    Clock::time_point filterStarted_;
};

} // namespace

Figures measureProgram(int argc, char** argv, const BenchOptions& options)
{
    // Has to be set before QApplication is constructed, because the platform is chosen during
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto searchEngine = startBenchEngine(options.graphSize, options.era);
    const std::string prefix = benchAddress(*searchEngine, options.era);

    WorkerReports reports;
    Figures figures;
    std::unique_ptr<UserSession> session;
    QtProgramOptions program;
    program.procedures.searchUrlPrefix = prefix;
    program.procedures.miningRun = [&reports](const MiningRunContext& context) {
        StatusClock clock(context.form);
        MiningRun({clock, context.globals, context.searchUrlPrefix, context.engine, context.stop});
        {
            std::lock_guard lock(reports.mutex);
            reports.runEnded = Clock::now();
            reports.statusStamps = clock.stamps();
            // Minus one, as the headless mode counts, so the driver can compare the two.
            reports.keywords = context.globals.KeywordList.count() - 1;
        }
        reports.runDone = true;
    };
    program.procedures.resultFilter = [&reports](const FilterPassContext& context) {
        ResultFilter(context);
        {
            std::lock_guard lock(reports.mutex);
            reports.passEnded = Clock::now();
        }
        reports.passDone = true;
    };
    // Called once the program's parts exist. The session lives in this frame until runQtProgram
    // returns.
    program.started = [&](QtProgramParts& parts) {
        session = std::make_unique<UserSession>(parts, reports, figures);
        session->begin();
    };
    // Blocks until the program exits. By then the session has filled in figures.
    runQtProgram(std::move(program));
    return figures;
}

} // namespace kw::bench
