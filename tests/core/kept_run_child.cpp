// A program that mines and keeps its run, for the test that kills a program
// in the middle of a run: the program's handlers on the headless form
// model start a run with the seed against the engine, keep it in the file,
// and the program never ends by itself.
//
// kept_run_child ENGINE_ADDRESS RUN_FILE SEED INTERVAL_MS

#include "handlers/handlers.h"
#include "runtime/globals.h"
#include "support/headless_form_model.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

int main(int argc, char* argv[])
{
    using namespace kw;
    if (argc != 5)
        return 2;
    initGlobals();
    HeadlessFormModel form;
    Workers workers;
    Procedures procedures = Procedures::real();
    procedures.searchUrlPrefix = argv[1];
    procedures.runFile = argv[2];
    procedures.pacing.interval = std::chrono::milliseconds(std::atoi(argv[4]));
    ProgramHandlers handlers(form, workers, procedures, nullptr);
    form.setEvents(&handlers);
    form.loadWindow(Window::MainWindow, false);
    form.userSetText(Window::MainWindow, Control::编辑框1, argv[3]);
    form.userClick(Window::MainWindow, Control::按钮1);
    for (;;)
        ::pause();
}
