// Runs the real program (runQtProgram) with procedures and actions that a
// scenario names, and prints what it saw, so that a test can watch the
// process end and its exit code.
#include "gui/qt_program.h"
#include "runtime/fatal_error.h"
#include "runtime/globals.h"
#include "support/gate.h"
#include "text/gbk_texts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

using namespace kw;

namespace {

void say(const std::string& line)
{
    // std::endl flushes each line, so a watching test gets the line as soon as it is printed.
    std::cout << line << std::endl;
}

Text caption(FormModel& form, Control control)
{
    return form.readProperty(Window::MainWindow, control, TextProperty::caption);
}

// Leaves the process no memory to take: its address space is capped a
// little above what it uses, and the rest is taken in ever smaller pieces,
// down to the size of the request that is then made.
void exhaustMemoryDownTo(std::size_t smallest)
{
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The cap is the current size plus 64 MiB, with 4096 bytes per page; at 10000 pages that is
    // 40960000 + 67108864 = 108068864 bytes.
    const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + rlim_t{64} * 1024 * 1024;
    const rlimit limit{cap, cap};
    // A failed cap is only reported; the pieces below are still taken.
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        say("address space not capped");
    // Each piece holds the one taken before it, so that none can be
    // thought unused.
    static void* volatile taken = nullptr;
    const auto takeAll = [](std::size_t piece) {
        // Takes pieces of one size until malloc returns null, linking each into the chain headed
        // by taken.
        while (void* memory = std::malloc(piece)) {
            *static_cast<void**>(memory) = taken;
            taken = memory;
        }
    };
    // Halves from 1 MiB while the piece is above smallest; for 100 the sizes run 1048576, 524288,
    // … down to 128, and 100 follows.
    for (std::size_t piece = std::size_t{1} << 20; piece > smallest; piece /= 2)
        takeAll(piece);
    takeAll(smallest);
}

// No scenario opens this gate, so a worker waiting on it is freed only by its stop request or the
// 20-second limit.
test::Gate runGate;
// Lets the GUI side wait until the worker has begun its run before acting.
test::Counter runStarted;

// Every scenario starts with do-nothing procedures, and an unknown name keeps only those, with no
// started action.
QtProgramOptions scenario(const std::string& name)
{
    QtProgramOptions options;
    options.procedures.miningRun = [](const MiningRunContext&) {};
    options.procedures.resultFilter = [](const FilterPassContext&) {};
    options.procedures.exportText = [](FormModel&, WindowRef) {};

    if (name == "close-main") {
        options.started = [](QtProgramParts& parts) { parts.form.widget(Window::MainWindow)->close(); };
    } else if (name == "exit-with-filter-open") {
        options.started = [](QtProgramParts& parts) {
            // Queued so that it runs inside the filter window's own loop, which openFilterWindow
            // enters below.
            QTimer::singleShot(0, [&parts] {
                parts.handlers.menuCommand(MenuItem::退出);
                // Waits up to 5 s for the main window to go after the exit menu command.
                [[maybe_unused]] const bool gone =
                    QTest::qWaitFor([&] { return !parts.form.widget(Window::MainWindow); }, 5000);
                say("main window gone: " + std::to_string(!parts.form.widget(Window::MainWindow)));
                say("filter window open: " + std::to_string(parts.form.widget(Window::FilterWindow) != nullptr));
                say("tray icon: " + std::to_string(parts.tray.icon() != nullptr));
                // Closing the filter window ends its loop, so openFilterWindow returns and the
                // next line is printed.
                parts.form.widget(Window::FilterWindow)->close();
            });
            parts.handlers.openFilterWindow();
            say("filter window closed");
        };
    } else if (name == "worker-at-shutdown") {
        options.procedures.miningRun = [](const MiningRunContext& context) {
            runStarted.add();
            // Stands for an HTTP transfer in flight: it ends when told to stop.
            const bool opened = runGate.wait(context.stop, std::chrono::seconds(20));
            // These run after the stop request, so the line reports what a worker's late writes
            // and reads get during shutdown.
            context.form.appendText(Window::MainWindow, Control::编辑框2, "late\r\n");
            const Text read = context.form.readProperty(Window::MainWindow, Control::编辑框2, TextProperty::text);
            say("run stopped: " + std::to_string(!opened && context.stop.stop_requested()) + ", late read empty: " +
                std::to_string(read.empty()) + ", globals released: " + std::to_string(globalsReleased()));
        };
        options.started = [](QtProgramParts& parts) {
            parts.handlers.startMining();
            // Exit is asked for only while the worker is blocked in the gate.
            runStarted.waitFor(1);
            say("caption: " + std::to_string(caption(parts.form, Control::按钮1) == gbk::MiningButtonCaption));
            // The worker's wait ends through context.stop, which this exit is expected to request.
            parts.handlers.exitProgram();
        };
    } else if (name == "allocation-failure") {
        options.started = [](QtProgramParts& parts) {
            parts.fatalErrors.setShownHook([](QMessageBox& box) {
                // The expected text names the size of the request that fails below, 100 bytes,
                // under code 0.
                const Text expected = concatTexts(gbk::AllocationFailedBefore, "100", gbk::AllocationFailedAfter);
                say("box text matches: " +
                    std::to_string(box.text() == gbkToDisplay(composeFatalErrorText(0, expected), LineBreaks::multi)));
                box.button(QMessageBox::Ok)->click();
            });
            // With the memory used up, the 100-byte request below is meant to fail and show the
            // hooked box; the last line is printed only if it succeeds.
            exhaustMemoryDownTo(100);
            // Called by name: a new-expression whose result is never used may be
            // left out.
            [[maybe_unused]] void* volatile request = ::operator new(100);
            say("allocated after all");
        };
    } else if (name == "fatal-from-worker" || name == "fatal-on-gui") {
        // Both names share one setup and differ only in the thread that raises the error: a mining
        // worker, or the GUI thread itself.
        const bool onWorker = name == "fatal-from-worker";
        options.procedures.miningRun = [](const MiningRunContext&) { raiseFatalError(1, gbk::IndexAboveRange); };
        options.started = [onWorker](QtProgramParts& parts) {
            parts.fatalErrors.setShownHook([&parts](QMessageBox& box) {
                say("box caption: " + box.windowTitle().toStdString());
                say("box text matches: " +
                    std::to_string(box.text() ==
                                   gbkToDisplay(composeFatalErrorText(1, gbk::IndexAboveRange), LineBreaks::multi)));
                say("box icon critical: " + std::to_string(box.icon() == QMessageBox::Critical));
                say("box buttons: " + std::to_string(box.buttons().size()) + " ok " +
                    std::to_string(box.standardButtons() == QMessageBox::Ok));
                say("box owner: " + std::to_string(box.parentWidget() != nullptr));
                // The windows stay usable: a click toggles the pause caption.
                QTest::mouseClick(parts.form.widget(Window::MainWindow)->controlWidget(Control::按钮2), Qt::LeftButton);
                say("pause toggled: " + std::to_string(caption(parts.form, Control::按钮2) == gbk::PausedCaption));
                // Another worker's operations are served meanwhile.
                std::atomic<bool> served{false};
                // A second thread reads a caption while the box is open; qWaitFor keeps the events
                // turning so the read can be answered, and the jthread is joined when the hook's
                // scope ends.
                std::jthread other([&] { served = caption(parts.form, Control::按钮2) == gbk::PausedCaption; });
                [[maybe_unused]] const bool done = QTest::qWaitFor([&] { return served.load(); }, 5000);
                say("other worker served: " + std::to_string(served.load()));
                // Clicking Ok ends the box, and with it the fatal-error path.
                box.button(QMessageBox::Ok)->click();
            });
            if (onWorker)
                parts.handlers.startMining();
            else
                raiseFatalError(1, gbk::IndexAboveRange);
        };
    }
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Without a scenario name the process ends with code 2 before any exit routine is registered.
    if (argc < 2)
        return 2;
    // Printed at exit, so the test sees whether exit routines ran after the program ended.
    std::atexit([] { say("exit routines ran"); });
    const int code = runQtProgram(scenario(argv[1]));
    say("loop ended, globals released: " + std::to_string(globalsReleased()));
    // Compares the working folder with the folder of the program's executable.
    say("working folder is the program folder: " +
        std::to_string(std::filesystem::current_path() ==
                       std::filesystem::path(QCoreApplication::applicationDirPath().toStdString())));
    return code;
}
