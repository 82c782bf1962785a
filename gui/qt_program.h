#pragma once
// The program on Qt: the form model, the tray, the handlers, the fatal
// error box and the event loop, put together and run by runProgram.

#include "gui/gui_task_queue.h"
#include "gui/qt_fatal_presenter.h"
#include "gui/qt_form_model.h"
#include "gui/qt_tray_host.h"
#include "gui/settings_dialog.h"
#include "handlers/handlers.h"
#include "runtime/workers.h"

#include <functional>

namespace kw {

// The program's parts, wired together in this one place: the queue that
// carries work to the GUI thread, the fatal error box, the workers, the form
// model with its windows, the tray and the handlers bound to their events.
// The program runs them (runQtProgram); the tests drive the same parts.
// Made and destroyed on the GUI thread; at the end the workers are told to
// stop and waited for before the windows go.
struct QtProgramParts {
    explicit QtProgramParts(Procedures procedures);
    ~QtProgramParts();
    QtProgramParts(const QtProgramParts&) = delete;
    QtProgramParts& operator=(const QtProgramParts&) = delete;

    GuiTaskQueue queue;
    const std::shared_ptr<QtFatalErrorPresenter> fatalErrorBox = std::make_shared<QtFatalErrorPresenter>(queue);
    QtFatalErrorPresenter& fatalErrors = *fatalErrorBox;
    Workers workers;
    QtFormModel form{queue};
    QtTrayHost tray;
    QtSettingsEditor settingsEditor;
    ProgramHandlers handlers;
};

struct QtProgramOptions {
    Procedures procedures = Procedures::real();
    // Runs on the GUI thread once the event loop has begun, after a kept
    // run was offered (test drivers).
    std::function<void(QtProgramParts&)> started;
};

// Needs a QApplication. Returns the exit code, 0.
int runQtProgram(QtProgramOptions options = {});

} // namespace kw
