/*
 * Gives MainWindow's controls their meanings for the run, its results and the filter, each method
 * reading or writing one or two properties of a single loading. The caption of 按钮2 doubles as the
 * run's go-on signal: togglePause flips it, showPaused forces it and runMayGoOn reads it, so a
 * worker needs no other shared flag. 编辑框2 moves between three states: locked (disabled), rested
 * (enabled and read-only) and unlocked (editable).
 */
#include "form/main_window_view.h"

#include "text/gbk_texts.h"

namespace kw {

// Only the three buttons map to actions; any other control gives nullopt.
std::optional<MainWindowAction> mainWindowActionOf(Control button)
{
    switch (button) {
    case Control::按钮1:
        return MainWindowAction::startMining;
    case Control::按钮2:
        return MainWindowAction::togglePause;
    case Control::按钮3:
        return MainWindowAction::openFilterWindow;
    default:
        return std::nullopt;
    }
}

MainWindowView MainWindowView::currentLoading(FormModel& form)
{
    // Pins the loading that is current now, so a view kept by a worker stops reaching MainWindow
    // once it closes.
    return MainWindowView(form, {Window::MainWindow, form.loadedInstance(Window::MainWindow)});
}

Text MainWindowView::text(Control control)
{
    return form_.readProperty(window_, control, TextProperty::text);
}

Text MainWindowView::seed()
{
    return text(Control::编辑框1);
}

Text MainWindowView::requiredText()
{
    return text(Control::编辑框3);
}

bool MainWindowView::runMayGoOn()
{
    // The run goes on only while the caption equals the running caption; any other caption, the
    // paused one included, means stop.
    return compareTexts(form_.readProperty(window_, Control::按钮2, TextProperty::caption), gbk::RunningCaption) == 0;
}

bool MainWindowView::relatedSearchesChecked()
{
    return form_.readProperty(window_, Control::选择框1, FlagProperty::checked);
}

bool MainWindowView::suggestionsChecked()
{
    return form_.readProperty(window_, Control::选择框2, FlagProperty::checked);
}

void MainWindowView::showSources(bool relatedSearches, bool suggestions)
{
    form_.writeProperty(window_, Control::选择框1, FlagProperty::checked, relatedSearches);
    form_.writeProperty(window_, Control::选择框2, FlagProperty::checked, suggestions);
}

void MainWindowView::showStatus(std::string_view status)
{
    form_.writeProperty(window_, Control::标签1, TextProperty::caption, status);
}

void MainWindowView::lockResults()
{
    form_.writeProperty(window_, Control::编辑框2, FlagProperty::disabled, true);
}

void MainWindowView::restResults()
{
    form_.writeProperty(window_, Control::编辑框2, FlagProperty::disabled, false);
    form_.writeProperty(window_, Control::编辑框2, FlagProperty::readOnly, true);
}

void MainWindowView::unlockResults()
{
    form_.writeProperty(window_, Control::编辑框2, FlagProperty::disabled, false);
    form_.writeProperty(window_, Control::编辑框2, FlagProperty::readOnly, false);
}

bool MainWindowView::stillLoaded()
{
    // A view taken while MainWindow was not loaded holds 0 and never counts as loaded.
    return window_.instance != 0 && form_.loadedInstance(Window::MainWindow) == window_.instance;
}

void MainWindowView::restoreRun(std::string_view seed, std::string_view requiredText, std::string_view results)
{
    form_.writeProperty(window_, Control::编辑框1, TextProperty::text, seed);
    form_.writeProperty(window_, Control::编辑框3, TextProperty::text, requiredText);
    // Three separate writes; each one raises its control's version, so readers of resultsIfChanged
    // fetch the results anew.
    form_.writeProperty(window_, Control::编辑框2, TextProperty::text, results);
}

std::optional<VersionedText> MainWindowView::resultsIfChanged(std::uint64_t knownVersion)
{
    return form_.readPropertyIfChanged(window_, Control::编辑框2, TextProperty::text, knownVersion);
}

void MainWindowView::appendResult(std::string_view line)
{
    form_.appendText(window_, Control::编辑框2, line);
}

Text MainWindowView::results()
{
    return text(Control::编辑框2);
}

Text MainWindowView::excludedText()
{
    return text(Control::编辑框4);
}

Text MainWindowView::includedText()
{
    return text(Control::编辑框5);
}

void MainWindowView::showMiningStarted()
{
    form_.writeProperty(window_, Control::按钮1, TextProperty::caption, gbk::MiningButtonCaption);
}

void MainWindowView::showMiningEnded()
{
    form_.writeProperty(window_, Control::按钮1, TextProperty::caption, gbk::StartButtonCaption);
}

void MainWindowView::showPaused()
{
    form_.writeProperty(window_, Control::按钮2, TextProperty::caption, gbk::PausedCaption);
}

bool MainWindowView::togglePause()
{
    const Text caption = form_.readProperty(window_, Control::按钮2, TextProperty::caption);
    // Any caption other than the running one, even an unexpected one, switches to running.
    const bool pausing = caption == gbk::RunningCaption;
    form_.writeProperty(window_, Control::按钮2, TextProperty::caption,
                        pausing ? gbk::PausedCaption : gbk::RunningCaption);
    // True when this click paused the run.
    return pausing;
}

void MainWindowView::setVisible(bool visible)
{
    form_.writeProperty(window_, Control::Window, FlagProperty::visible, visible);
}

void MainWindowView::close()
{
    // Queues the destruction of whichever MainWindow loading is current, not only this view's
    // instance, and returns before it happens.
    form_.destroyWindow(window_.window);
}

} // namespace kw
