#pragma once
// The program's event handlers, bound to the events of both windows: the
// three buttons of MainWindow, FilterWindow's export button, the creation of
// each window, the menu commands and the tray icon.

#include "filter/result_filter.h"
#include "form/form_events.h"
#include "handlers/settings_editor.h"
#include "handlers/tray_icon.h"
#include "mining/run/mining_run.h"
#include "runtime/pause_signal.h"
#include "runtime/workers.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace kw {

// The procedures the handlers start, so that tests can put controllable
// ones in their place.
struct Procedures {
    std::function<void(const MiningRunContext&)> miningRun;
    std::function<void(const FilterPassContext&)> resultFilter;
    std::function<void(FormModel&, WindowRef)> exportText;
    std::string_view searchUrlPrefix;
    // How the mining runs pace themselves: not at all unless the program
    // sets it.
    RunPacing pacing{};
    // The sources of keywords ticked when MainWindow is loaded.
    SourceChoice sources{};
    // Where the program keeps its run so that it survives the program;
    // empty: runs are not kept.
    std::filesystem::path runFile;
    // What the runs and their keeping wait by; the steady clock when none.
    WaitClock* clock = nullptr;

    // MiningRun, ResultFilter, exportText and SearchUrlPrefix.
    static Procedures real();
};

class ProgramHandlers final : public FormEvents {
public:
    // tray may be null: the program then has no tray icon.
    ProgramHandlers(FormModel& form, Workers& workers, Procedures procedures, TrayHost* tray);

    void formCreated(Window window, std::uint64_t instance) override;
    void formDestroyed(Window window) override;
    void buttonClick(Window window, Control button) override;
    void checkBoxToggled(Window window, Control checkBox) override;
    void menuCommand(MenuItem item) override;
    void trayNotify(int code) override;

    // 按钮1: a new mining run on a worker, unless one is active; "挖掘中"
    // either way. With no source ticked, nothing starts and 标签1 says why.
    void startMining();
    // 按钮2: "停止挖掘" <-> "继续挖掘"; the run reads it as its stop flag,
    // and a pause wakes the run from whatever it waits for. 继续挖掘 makes a
    // run that rests go on from where it rests.
    void togglePause();
    // 按钮3: FilterWindow, modally.
    void openFilterWindow();
    // FilterWindow's creation: a filter pass for that loading.
    void startFilterPass(std::uint64_t filterWindowInstance);
    // FilterWindow's 按钮1.
    void exportText();
    // At the program's start, once MainWindow is there: a run kept from
    // before that had not ended is offered back (继续: it goes on at once
    // from where it was; 放弃: it is gone; the box closed: it is offered
    // again at the next start).
    void offerKeptRun();
    // MainWindow's creation: the program icon with the tip "zaror".
    void installTrayIcon();
    // Code 3 (right button) opens the tray menu; 1 and 2 do nothing.
    void showTrayMenu(int code);
    void hideMainWindow();
    void showMainWindow();
    // 设置: the settings dialog; what the user confirms paces the runs from
    // the next 开始挖掘 or 继续挖掘 on.
    void editSettings();
    // Where 设置 shows the settings; none: 设置 does nothing.
    void setSettingsEditor(SettingsEditor* editor) { settingsEditor_ = editor; }
    void exitProgram();

private:
    // A mining run on a worker, new or going on from where the last rests.
    void startRun(bool goOn);

    FormModel& form_;
    Workers& workers_;
    Procedures procedures_;
    TrayHost* tray_;
    SettingsEditor* settingsEditor_ = nullptr;
    // What the program's runs learn about the search engine, for as long as
    // the program lives.
    EngineSession engine_;
    PauseSignal pauseSignal_;
    // Where the program's runs stand; touched by one run at a time.
    RunState runState_;
    std::optional<RunKeeper> keeper_;
};

} // namespace kw
