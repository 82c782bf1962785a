/*
 * Keeps each designed window's texts and flags in a FormState and mirrors them into Qt widgets on
 * the GUI thread. Workers write to the state directly; when a change needs the screen they post
 * showWorkerChanges, which shows pending changes at most every ShowIntervalMs and in batches of
 * AppendBatchBytes, while work already on the GUI thread shows everything pending first. Once the
 * user has edited a box, reads and appends hop to the GUI thread so that refreshFromWidget can
 * pull the widget's text into the state. Loaded windows live in loadings_, keyed by Window, each
 * with the instance number that FormState gave it.
 */
#include "gui/qt_form_model.h"

#include "gui/text_save_dialog.h"
#include "text/gbk_texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <limits>

namespace kw {

namespace {

// The most appended bytes the GUI thread shows in one turn of its loop for
// the workers; the rest waits for the next turn.
constexpr std::size_t AppendBatchBytes = 64 * 1024;
// The workers' changes are shown at most this often (a screen shows no
// more), so that the GUI thread does not lay out and paint a box for
// every single line a worker adds.
constexpr int ShowIntervalMs = 20;

} // namespace

QtFormModel::QtFormModel(GuiTaskQueue& queue) : queue_(queue)
{
    // Single-shot: showWorkerChanges arms it for the rest of an interval and returns while it is
    // armed, so a burst of worker changes is shown in one pass.
    showChangesLater_.setSingleShot(true);
    QObject::connect(&showChangesLater_, &QTimer::timeout, [this] { showChanges(false); });
}

QtFormModel::~QtFormModel()
{
    // queue_.shutdown releases each worker still waiting in run before destroyAll deletes the
    // windows.
    shutdown();
    destroyAll();
}

QtFormModel::Loading* QtFormModel::find(WindowRef ref)
{
    const auto it = loadings_.find(ref.window);
    // Instance 0 matches whichever instance is loaded; a nonzero instance matches only while it is
    // the shown one, so a report bound to an instance finds nothing after that window is destroyed
    // or loaded again.
    if (it == loadings_.end() || (ref.instance != 0 && ref.instance != state_.shownInstance(ref.window)))
        return nullptr;
    return &it->second;
}

DesignedWindow* QtFormModel::widget(Window window) const
{
    const auto it = loadings_.find(window);
    return it == loadings_.end() ? nullptr : it->second.widget.get();
}

std::optional<VersionedText> QtFormModel::readText(WindowRef window, Control control,
                                                   std::optional<std::uint64_t> known)
{
    FormState::TextReading reading = state_.readText(window, control, known);
    if (reading.outcome != FormState::Outcome::needsDisplay)
        return std::move(reading.value);
    // The user has edited the control since it was last read: only the
    // widget knows its text.
    std::optional<VersionedText> value;
    // known != 0u also holds for nullopt, so value stays unset only when the known version is
    // exactly 0 and the task is dropped.
    if (known != 0u)
        value.emplace(); // what a dropped reading gives
    // On the GUI thread: pending changes are shown, the widget's text is pulled into the state,
    // and the state is read again.
    queue_.run([&] {
        refreshFromWidget(window, control);
        value = state_.readText(window, control, known).value;
    });
    return value;
}

Text QtFormModel::readProperty(WindowRef window, Control control, TextProperty)
{
    std::optional<VersionedText> value = readText(window, control, std::nullopt);
    // A reading that ends without a value, a dropped one included, gives an empty Text.
    return value ? std::move(value->text) : Text();
}

std::optional<VersionedText> QtFormModel::readPropertyIfChanged(WindowRef window, Control control, TextProperty,
                                                                std::uint64_t knownVersion)
{
    return readText(window, control, knownVersion);
}

void QtFormModel::onLoadedWindow(WindowRef window, const std::function<void(Loading&)>& work)
{
    queue_.run([&] {
        // Shows every pending change before work runs, so a flag change or a dialog acts on a
        // widget that holds every earlier write.
        showChanges(true);
        if (Loading* loading = find(window))
            work(*loading);
    });
}

bool QtFormModel::readProperty(WindowRef window, Control control, FlagProperty property)
{
    // Flags come from the state alone, with no hop to the GUI thread; a flag the state cannot give
    // reads as false.
    return state_.readFlag(window, control, property).value_or(false);
}

void QtFormModel::writeProperty(WindowRef window, Control control, TextProperty, std::string_view value)
{
    changed(state_.writeText(window, control, value));
}

void QtFormModel::changed(const FormState::TextChange& change)
{
    // Only a change the state carried out reaches the widgets.
    if (change.outcome != FormState::Outcome::done)
        return;
    // On the GUI thread everything pending is shown at once; a worker posts only when the change
    // asks for a wake-up.
    if (queue_.onGuiThread())
        showChanges(true);
    else if (change.wakeDisplay)
        queue_.post([this] { showWorkerChanges(); });
}

void QtFormModel::showWorkerChanges()
{
    if (showChangesLater_.isActive())
        return;
    // A first call, before anything has been shown, counts as a full interval. For example, 8 ms
    // after the last pass the timer is started for 12 ms, while 25 ms after it the changes are
    // shown at once.
    const qint64 since = sinceChangesShown_.isValid() ? sinceChangesShown_.elapsed() : ShowIntervalMs;
    if (since < ShowIntervalMs) {
        showChangesLater_.start(static_cast<int>(ShowIntervalMs - since));
        return;
    }
    showChanges(false);
}

void QtFormModel::showChanges(bool everything)
{
    // Restarted at every pass, full passes included, so the throttle counts from the latest
    // display.
    sinceChangesShown_.start();
    const FormState::Taken taken =
        state_.takeChanges(everything ? std::numeric_limits<std::size_t>::max() : AppendBatchBytes);
    for (const DisplayChange& change : taken.changes) {
        // A change for a window that has since been destroyed or loaded again is dropped here.
        Loading* loading = find({change.window, change.instance});
        if (!loading)
            continue;
        // The replacement comes before the appended bytes, so the appended bytes land after the
        // new text.
        if (change.replacement)
            loading->widget->writeText(change.control, *change.replacement);
        if (!change.appended.empty())
            loading->widget->appendText(change.control, change.appended, change.completesLineBreak);
    }
    // The rest after the loop has turned, so that input and painting are
    // served in between.
    if (taken.more)
        queue_.post([this] { showChanges(false); });
}

void QtFormModel::refreshFromWidget(WindowRef window, Control control)
{
    // The widget is read only after every pending change is shown, so what it gives is the
    // program's text with the user's edit.
    showChanges(true);
    if (Loading* loading = find(window))
        state_.refresh(window, control, [&] { return loading->widget->readText(control); });
}

void QtFormModel::showWindowFlags(Window window, bool bringForward)
{
    Loading* loading = find(window);
    if (!loading)
        return;
    DesignedWindow& top = *loading->widget;
    // The enabled state is applied even before the window is first shown; visibility waits until
    // loadOnGuiThread has set shown.
    top.setEnabled(!state_.readFlag(window, Control::Window, FlagProperty::disabled).value_or(false));
    if (!loading->shown)
        return;
    if (!state_.readFlag(window, Control::Window, FlagProperty::visible).value_or(false)) {
        top.hide();
        return;
    }
    top.show();
    if (bringForward) {
        top.raise();
        top.activateWindow();
    }
}

void QtFormModel::writeProperty(WindowRef window, Control control, FlagProperty property, bool value)
{
    onLoadedWindow(window, [&](Loading& loading) {
        // Writes to the instance now shown; when writeFlag returns false the widgets stay as they
        // are.
        if (!state_.writeFlag({window.window, state_.shownInstance(window.window)}, control, property, value))
            return;
        if (control == Control::Window) {
            // Showing a window activates it; disabling it leaves it where it is.
            showWindowFlags(window.window, property == FlagProperty::visible && value);
            return;
        }
        // A control without a widget keeps the flag in the state only.
        if (QWidget* widget = loading.widget->controlWidget(control)) {
            switch (property) {
            case FlagProperty::visible:
                widget->setVisible(value);
                break;
            case FlagProperty::disabled:
                widget->setEnabled(!value);
                break;
            case FlagProperty::readOnly:
                if (EdgeControl* box = loading.widget->textControl(control))
                    box->makeReadOnly(value);
                break;
            case FlagProperty::checked:
                loading.widget->showChecked(control, value);
                break;
            }
        }
    });
}

void QtFormModel::appendText(WindowRef window, Control editBox, std::string_view text)
{
    const FormState::TextChange change = state_.appendText(window, editBox, text);
    // Unless the user has edited the box, the state appends the bytes itself and the display
    // follows as for any change.
    if (change.outcome != FormState::Outcome::needsDisplay) {
        changed(change);
        return;
    }
    // The user has edited the box: its text has to come from the widget
    // before anything can be added to it.
    queue_.run([&] {
        refreshFromWidget(window, editBox);
        // Appended again only after the refresh, so the bytes go after the text the user typed.
        changed(state_.appendText(window, editBox, text));
    });
}

std::uint64_t QtFormModel::loadedInstance(Window window)
{
    return state_.loadedInstance(window);
}

bool QtFormModel::loadWindow(Window window, bool modal)
{
    bool loaded = false;
    // A dropped task leaves loaded false.
    queue_.run([&] { loaded = loadOnGuiThread(window, modal); });
    return loaded;
}

bool QtFormModel::loadOnGuiThread(Window window, bool modal)
{
    // A window already loaded is not created again: it is brought forward if it is shown and
    // visible, and the call reports success.
    if (Loading* loading = find(window)) {
        if (loading->shown && state_.readFlag(window, Control::Window, FlagProperty::visible).value_or(false)) {
            loading->widget->raise();
            loading->widget->activateWindow();
        }
        return true;
    }

    // A window needs a screen to be created on.
    if (!QGuiApplication::primaryScreen())
        return false;
    // Pending changes are shown before the state loads the window.
    showChanges(true);
    const std::uint64_t instance = state_.load(window);
    if (instance == 0)
        return false; // the program is ending
    // Each report carries this load's instance, so a click, a menu command or a toggle that
    // arrives after the window is gone finds nothing and reaches no handler.
    DesignedWindow::Reports reports{
        [this, window, instance](Control button) {
            if (find({window, instance}) && events_)
                events_->buttonClick(window, button);
        },
        [this, window, instance](MenuItem item) {
            if (find({window, instance}) && events_)
                events_->menuCommand(item);
        },
        [this, window, instance] {
            destroyNow({window, instance});
        },
        // The user acts on what every change before has made of the box.
        [this] { showChanges(true); },
        [this, window, instance](Control control) {
            state_.userEdited({window, instance}, control);
        },
        [this, window, instance](Control checkBox, bool checked) {
            if (!state_.writeFlag({window, instance}, checkBox, FlagProperty::checked, checked))
                return;
            if (find({window, instance}) && events_)
                events_->checkBoxToggled(window, checkBox);
        },
    };
    Loading& created = loadings_[window];
    created.widget.reset(new DesignedWindow(window, std::move(reports)));

    // The handler may destroy the window, which is why it is looked up again afterwards.
    if (events_)
        events_->formCreated(window, instance);
    Loading* loading = find({window, instance});
    if (!loading)
        return true; // the handler destroyed it

    // shown is set only after formCreated, so a visibility the handler sets while it runs takes
    // effect here, and the window is brought forward.
    loading->shown = true;
    showWindowFlags(window, true);
    if (!modal)
        return true;

    // Every window the state disables for this modal one is shown disabled; the nested loop then
    // runs until destroyNow quits it, and queued tasks keep running inside it.
    for (const Window disabled : state_.disableOthersFor({window, instance}))
        showWindowFlags(disabled, false);
    QEventLoop loop;
    loading->modalLoop = &loop;
    loop.exec();
    // Still loaded here only when the program is ending.
    if (Loading* still = find({window, instance}))
        still->modalLoop = nullptr;
    return true;
}

void QtFormModel::destroyWindow(Window window)
{
    const std::uint64_t instance = loadedInstance(window);
    if (instance != 0)
        queue_.post([this, window, instance] { destroyNow({window, instance}); });
}

void QtFormModel::destroyNow(WindowRef ref)
{
    Loading* found = find(ref);
    if (!found)
        return;
    // The entry is moved out and erased before the state and the handlers hear of it, so any
    // lookup from formDestroyed or lastWindowGone_ finds no window.
    Loading gone = std::move(*found);
    loadings_.erase(ref.window);
    for (const Window restored : state_.destroy(ref).value_or(std::vector<Window>{}))
        showWindowFlags(restored, false);

    // Reports stop before the window is hidden and its modal loop is quit.
    gone.widget->stopReporting();
    gone.widget->hide();
    // Ends the nested loop, so the loadOnGuiThread call that opened it returns.
    if (gone.modalLoop)
        gone.modalLoop->quit();
    gone.widget.reset(); // deleted once the event in hand is done with it
    if (events_)
        events_->formDestroyed(ref.window);
    // Called only when no window at all is left loaded.
    if (loadings_.empty() && lastWindowGone_)
        lastWindowGone_();
}

bool QtFormModel::showFileDialog(WindowRef window, Control dialog)
{
    bool confirmed = false;
    onLoadedWindow(window, [&](Loading& loading) {
        // Only a CommonDlg control opens the chooser; for any other control confirmed stays false.
        const ControlDesign* design = controlDesign(window.window, dialog);
        if (!design || design->kind != ControlKind::CommonDlg)
            return;
        const WindowRef loaded{window.window, state_.shownInstance(window.window)};
        const std::string proposed = state_.filePath(loaded, dialog).value_or(std::string());
        TextSaveDialog chooser(loading.widget.get(), qtNameFilters(gbk::ExportFilter),
                               QFile::decodeName(QByteArray::fromStdString(proposed)));
        fileDialogSeam_.arm(chooser);
        const bool accepted = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
        if (!accepted)
            return;
        // The file name as GBK text, and the path exactly as chosen beside
        // it; a window gone meanwhile takes neither.
        const QString path = chooser.selectedFiles().first();
        const FormState::TextChange change = state_.chooseFile(loaded, dialog, displayToGbk(path, LineBreaks::single),
                                                               QFile::encodeName(path).toStdString());
        changed(change);
        // True only when the state took the chosen file.
        confirmed = change.outcome == FormState::Outcome::done;
    });
    return confirmed;
}

std::string QtFormModel::readFilePath(WindowRef window, Control dialog)
{
    return state_.filePath(window, dialog).value_or(std::string());
}

void QtFormModel::runMessageBox(WindowRef owner, QMessageBox::Icon icon, std::string_view caption,
                                std::string_view text, const std::function<void(QMessageBox&)>& answered)
{
    queue_.run([&] {
        showChanges(true);
        Loading* loading = find(owner);
        QMessageBox box(icon, gbkToDisplay(caption, LineBreaks::single), gbkToDisplay(text, LineBreaks::multi),
                        QMessageBox::NoButton, loading ? loading->widget.get() : nullptr);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(loading ? Qt::WindowModal : Qt::ApplicationModal);
        answered(box);
    });
}

void QtFormModel::showMessage(WindowRef owner, std::string_view caption, std::string_view text)
{
    runMessageBox(owner, QMessageBox::Warning, caption, text, [this](QMessageBox& box) {
        box.setStandardButtons(QMessageBox::Ok);
        messageSeam_.arm(box);
        box.exec();
    });
}

std::optional<std::size_t> QtFormModel::askQuestion(WindowRef owner, std::string_view caption, std::string_view text,
                                                    std::span<const std::string_view> buttons)
{
    std::optional<std::size_t> answer;
    runMessageBox(owner, QMessageBox::Question, caption, text, [&](QMessageBox& box) {
        std::vector<QPushButton*> shown;
        // The first button takes the accept role and is the default, the rest the action role;
        // answer is the index of the clicked button.
        for (const std::string_view button : buttons)
            shown.push_back(box.addButton(gbkToDisplay(button, LineBreaks::single),
                                          shown.empty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
        if (!shown.empty())
            box.setDefaultButton(shown.front());
        messageSeam_.arm(box);
        box.exec();
        // answer stays empty when the task is dropped or the clicked button is none of these.
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (box.clickedButton() == shown[i])
                answer = i;
        }
    });
    return answer;
}

void QtFormModel::shutdown()
{
    state_.shutdown();
    queue_.shutdown();
}

void QtFormModel::destroyAll()
{
    // Unlike destroyNow, no formDestroyed and no restoring of other windows: reports stop, modal
    // loops are quit and the widgets are deleted.
    for (auto& [window, loading] : loadings_) {
        loading.widget->stopReporting();
        if (loading.modalLoop)
            loading.modalLoop->quit();
        // No event of the window is in hand any more: delete it now.
        std::unique_ptr<DesignedWindow>(loading.widget.release()).reset();
    }
    loadings_.clear();
}

} // namespace kw
