#pragma once
// MainWindow as the procedures and handlers see it: each control by what it
// stands for. The names of MainWindow's controls appear here and in its
// design, nowhere else in the program.

#include "form/form_model.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kw {

// What a click on one of MainWindow's buttons asks for.
enum class MainWindowAction { startMining, togglePause, openFilterWindow };
std::optional<MainWindowAction> mainWindowActionOf(Control button);

class MainWindowView {
public:
    // One loading of MainWindow (instance 0: whichever is loaded when an
    // operation runs).
    MainWindowView(FormModel& form, WindowRef window) : form_(form), window_(window) {}
    // The loading that is there now; instance 0 when MainWindow is not
    // loaded.
    static MainWindowView currentLoading(FormModel& form);

    std::uint64_t instance() const { return window_.instance; }

    // --- a mining run ---------------------------------------------------
    Text seed();         // 编辑框1
    Text requiredText(); // 编辑框3 (关键词中必须包含)
    // A kept run brought back: its seed, required text and result box.
    void restoreRun(std::string_view seed, std::string_view requiredText, std::string_view results);
    // The pause button is the run's stop flag: "停止挖掘" while a run may go
    // on, "继续挖掘" once the user has paused it.
    bool runMayGoOn();
    void showStatus(std::string_view status); // 标签1
    // The sources of keywords: 选择框1 (相关搜索) and 选择框2 (下拉联想).
    bool relatedSearchesChecked();
    bool suggestionsChecked();
    void showSources(bool relatedSearches, bool suggestions);
    // The result box 编辑框2: the user cannot edit it while a run adds to
    // it; while a run rests, it can be read, selected and copied, not
    // edited.
    void lockResults();
    void restResults();
    void unlockResults();
    // Whether this loading of MainWindow is still there.
    bool stillLoaded();
    std::optional<VersionedText> resultsIfChanged(std::uint64_t knownVersion);
    void appendResult(std::string_view line);

    // --- a filter pass --------------------------------------------------
    Text results();
    Text excludedText(); // 编辑框4 (关键词中不包含)
    Text includedText(); // 编辑框5 (关键词中包含)

    // --- the handlers ---------------------------------------------------
    void showMiningStarted(); // 按钮1: "挖掘中"
    void showMiningEnded();   // 按钮1: "开始挖掘", whenever no run goes
    // 按钮2: "停止挖掘" <-> "继续挖掘"; true when it now says 继续挖掘.
    bool togglePause();
    // 按钮2: "继续挖掘", for a run that rests.
    void showPaused();
    void setVisible(bool visible);
    void close();

private:
    Text text(Control control);

    FormModel& form_;
    const WindowRef window_;
};

} // namespace kw
