/*
 * Routes the form's events to the program's actions. Button clicks, menu commands, tray
 * notifications and window creation and destruction each reach a handler, which reads or changes
 * the windows through views over the shared FormModel. Mining runs and filter passes go to Workers
 * as lambdas that build their context on the worker and call the procedures held in procedures_.
 * The engine session, pause signal, run state and optional run keeper belong to the handlers and
 * are handed to each run that startRun starts, so the handlers must outlive their workers.
 */
#include "handlers/handlers.h"

#include "filter/text_export.h"
#include "form/filter_window_view.h"
#include "form/main_window_view.h"
#include "handlers/program_icon.h"
#include "mining/engine/search_url_prefix.h"
#include "runtime/globals.h"
#include "text/gbk_texts.h"

#include <array>

namespace kw {

Procedures Procedures::real()
{
    // Only the four procedures are filled in; pacing, sources and runFile keep their defaults and
    // clock is null, so run keeping and pacing stay off until the program sets them.
    return {MiningRun, ResultFilter, kw::exportText, SearchUrlPrefix, {}, {}, {}, nullptr};
}

ProgramHandlers::ProgramHandlers(FormModel& form, Workers& workers, Procedures procedures, TrayHost* tray)
    : form_(form), workers_(workers), procedures_(std::move(procedures)), tray_(tray)
{
    // Without a run file keeper_ stays empty, so offerKeptRun offers nothing and each run is given
    // a null keeper.
    if (!procedures_.runFile.empty())
        keeper_.emplace(procedures_.runFile, procedures_.clock ? *procedures_.clock : steadyWaitClock());
}

void ProgramHandlers::offerKeptRun()
{
    if (!keeper_)
        return;
    std::optional<SavedRun> kept = keeper_->savedRun();
    // No saved run means the question is never asked.
    if (!kept)
        return;
    // The question shows the seed and the number of keywords in the kept result box; a box of 120
    // keywords puts 120 between the count's open and close texts.
    const Text question = concatTexts(gbk::KeptRunSeed, kept->seed, gbk::KeptRunCountOpen,
                                      intToText(static_cast<std::int32_t>(keywordsInBox(kept->resultBox))),
                                      gbk::KeptRunCountClose, LineBreak, gbk::KeptRunQuestion);
    constexpr std::array buttons{gbk::GoOnButton, gbk::GiveUpButton};
    const std::optional<std::size_t> answer =
        form_.askQuestion(Window::MainWindow, gbk::KeptRunCaption, question, buttons);
    // The answer is the index into buttons: 0 goes on, 1 gives up and forgets the run; a closed
    // box (nullopt) does neither, so the run stays kept.
    if (answer == 1)
        keeper_->forget();
    if (answer != 0)
        return;
    MainWindowView window = MainWindowView::currentLoading(form_);
    window.restoreRun(kept->seed, kept->requiredText, kept->resultBox);
    TextList keywords;
    for (const Text& keyword : kept->keywords)
        keywords.append(keyword);
    // The kept keywords replace the global list and the kept state replaces runState_ before
    // startRun(true), so the run goes on from them instead of starting afresh.
    globals().KeywordList = std::move(keywords);
    runState_ = std::move(kept->state);
    startRun(true);
    window.showMiningStarted();
}

void ProgramHandlers::formCreated(Window window, std::uint64_t instance)
{
    // Any other window is FilterWindow; each loading of it starts its own filter pass, tied to
    // that instance.
    if (window == Window::MainWindow) {
        MainWindowView(form_, {Window::MainWindow, instance})
            .showSources(procedures_.sources.related, procedures_.sources.suggest);
        installTrayIcon();
    } else {
        startFilterPass(instance);
    }
}

void ProgramHandlers::checkBoxToggled(Window window, Control)
{
    // The sources are read back from both boxes after the toggle, so what is remembered matches
    // the form as it now stands.
    if (window != Window::MainWindow || !settingsEditor_)
        return;
    MainWindowView main(form_, Window::MainWindow);
    settingsEditor_->rememberSources({main.relatedSearchesChecked(), main.suggestionsChecked()});
}

namespace {

// Used by startMining and togglePause: when neither box is ticked it puts the no-source text in
// the status and returns false.
bool anySourceTicked(FormModel& form)
{
    MainWindowView main(form, Window::MainWindow);
    if (main.relatedSearchesChecked() || main.suggestionsChecked())
        return true;
    main.showStatus(gbk::NoSourceStatus);
    return false;
}

} // namespace

void ProgramHandlers::formDestroyed(Window window)
{
    if (window == Window::MainWindow) {
        // Empty bytes give no image, so setTrayIcon removes the icon if one is shown.
        if (tray_)
            setTrayIcon(*tray_, Bytes(), std::nullopt);
    } else {
        workers_.stopFilterPasses();
    }
}

void ProgramHandlers::buttonClick(Window window, Control button)
{
    // FilterWindow has only the export action; unknown controls in either window are ignored.
    if (window == Window::FilterWindow) {
        if (filterWindowActionOf(button) == FilterWindowAction::exportList)
            exportText();
        return;
    }
    const std::optional<MainWindowAction> action = mainWindowActionOf(button);
    if (!action)
        return;
    switch (*action) {
    case MainWindowAction::startMining:
        startMining();
        break;
    case MainWindowAction::togglePause:
        togglePause();
        break;
    case MainWindowAction::openFilterWindow:
        openFilterWindow();
        break;
    }
}

void ProgramHandlers::menuCommand(MenuItem item)
{
    switch (item) {
    case MenuItem::隐藏:
        hideMainWindow();
        break;
    case MenuItem::显示:
        showMainWindow();
        break;
    case MenuItem::设置:
        editSettings();
        break;
    case MenuItem::退出:
        exitProgram();
        break;
    // 菜单 is the item whose entries make the tray popup; as a command it does nothing.
    case MenuItem::菜单:
        break;
    }
}

void ProgramHandlers::trayNotify(int code)
{
    showTrayMenu(code);
}

void ProgramHandlers::startMining()
{
    if (!anySourceTicked(form_))
        return;
    startRun(false);
    MainWindowView(form_, Window::MainWindow).showMiningStarted();
}

void ProgramHandlers::startRun(bool goOn)
{
    // The pacing of the moment: the settings may change while the run goes.
    workers_.startMining([this, goOn, pacing = procedures_.pacing](std::stop_token stop) {
        // The context is built when the worker runs, reading form_, procedures_ and the run
        // members through this; only pacing and goOn are fixed at the call.
        MiningRunContext context{form_, globals(), procedures_.searchUrlPrefix, engine_, stop, &pauseSignal_};
        context.pacing = pacing;
        context.clock = procedures_.clock;
        context.state = &runState_;
        context.goOn = goOn;
        context.keeper = keeper_ ? &*keeper_ : nullptr;
        procedures_.miningRun(context);
    });
}

void ProgramHandlers::togglePause()
{
    // True means the toggle has just paused the run, and the signal wakes it from whatever it
    // waits for; false means the user asked to go on.
    if (MainWindowView(form_, Window::MainWindow).togglePause()) {
        pauseSignal_.pause();
        return;
    }
    // Nothing to go on with: the run stays paused.
    if (!anySourceTicked(form_)) {
        // The button is set back to its paused state, undoing the toggle the view just made.
        MainWindowView(form_, Window::MainWindow).showPaused();
        return;
    }
    pauseSignal_.resume();
    // A run that still goes sees the caption and goes on by itself; one
    // that rests goes on from where it rests.
    startRun(true);
}

void ProgramHandlers::openFilterWindow()
{
    form_.loadWindow(Window::FilterWindow, true);
}

void ProgramHandlers::startFilterPass(std::uint64_t filterWindowInstance)
{
    workers_.startFilterPass([this, filterWindowInstance](std::stop_token stop) {
        // The pass gets this loading's instance, so it works on the window that started it.
        procedures_.resultFilter(FilterPassContext{form_, globals(), filterWindowInstance, stop});
    });
}

void ProgramHandlers::exportText()
{
    // The export uses whichever FilterWindow loading is current when the button is clicked.
    procedures_.exportText(form_, WindowRef(Window::FilterWindow, form_.loadedInstance(Window::FilterWindow)));
}

void ProgramHandlers::installTrayIcon()
{
    if (tray_)
        setTrayIcon(*tray_, ProgramIcon, gbk::TrayTip);
}

void ProgramHandlers::showTrayMenu(int code)
{
    // With no tray nothing is shown; an entry chosen in the popup runs through menuCommand like a
    // window menu command.
    if (code != 3 || !tray_)
        return;
    if (const auto chosen = popupTrayMenu(*tray_, mainWindowMenu(), MenuItem::菜单))
        menuCommand(*chosen);
}

void ProgramHandlers::hideMainWindow()
{
    MainWindowView(form_, Window::MainWindow).setVisible(false);
}

void ProgramHandlers::showMainWindow()
{
    MainWindowView(form_, Window::MainWindow).setVisible(true);
}

void ProgramHandlers::editSettings()
{
    if (!settingsEditor_)
        return;
    // A cancelled dialog leaves the pacing as it was.
    if (const std::optional<RunPacing> pacing = settingsEditor_->editPacing(procedures_.pacing))
        procedures_.pacing = *pacing;
}

void ProgramHandlers::exitProgram()
{
    MainWindowView(form_, Window::MainWindow).close();
}

} // namespace kw
