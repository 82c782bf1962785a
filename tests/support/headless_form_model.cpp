/*
 * Keeps the state of windows and controls in a FormState. After most FormModel operations it
 * raises a generation counter, wakes waitUntil and any modal loadWindow, and hands a Record to the
 * observer. FormEvents handlers and the observer are read under mutex_ but called with it
 * released, so they may call back into the model without deadlocking on it. The user-action
 * helpers stand in for input and check the disabled flags in FormState before raising events.
 * Scripted answers and the recorded messages and questions let a test drive dialogs and inspect
 * them.
 */
#include "support/headless_form_model.h"

#include "text/system_text.h"

#include <utility>

namespace kw {

HeadlessFormModel::HeadlessFormModel(FormEvents* events) : events_(events)
{
}

void HeadlessFormModel::setEvents(FormEvents* events)
{
    std::lock_guard lock(mutex_);
    events_ = events;
}

void HeadlessFormModel::notify(const Record& record)
{
    // The observer is copied under the lock and called after the lock is released. An observer
    // that calls into the model, or one that setObserver replaces meanwhile, therefore runs whole
    // and does not deadlock.
    std::function<void(const Record&)> observer;
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        observer = observer_;
    }
    changed_.notify_all();
    if (observer)
        observer(record);
}

Text HeadlessFormModel::readProperty(WindowRef window, Control control, TextProperty)
{
    FormState::TextReading reading = state_.readText(window, control, std::nullopt);
    // When the reading holds no value, the empty text is both recorded and returned.
    Text value = reading.value ? std::move(reading.value->text) : Text();
    notify({Operation::read, window.window, control, value});
    return value;
}

std::optional<VersionedText> HeadlessFormModel::readPropertyIfChanged(WindowRef window, Control control, TextProperty,
                                                                      std::uint64_t knownVersion)
{
    FormState::TextReading reading = state_.readText(window, control, knownVersion);
    // A read that found the text unchanged is recorded as versionCheck with no value, so an
    // observer can tell a skipped read from a read of empty text.
    if (reading.value)
        notify({Operation::read, window.window, control, reading.value->text});
    else
        notify({Operation::versionCheck, window.window, control, {}});
    return std::move(reading.value);
}

bool HeadlessFormModel::readProperty(WindowRef window, Control control, FlagProperty property)
{
    // A flag that FormState cannot give reads as false.
    const bool value = state_.readFlag(window, control, property).value_or(false);
    notify({Operation::read, window.window, control, value ? "true" : "false"});
    return value;
}

void HeadlessFormModel::writeProperty(WindowRef window, Control control, TextProperty, std::string_view value)
{
    state_.writeText(window, control, value);
    notify({Operation::write, window.window, control, Text(value)});
}

void HeadlessFormModel::writeProperty(WindowRef window, Control control, FlagProperty property, bool value)
{
    state_.writeFlag(window, control, property, value);
    notify({Operation::write, window.window, control, value ? "true" : "false"});
}

void HeadlessFormModel::appendText(WindowRef window, Control editBox, std::string_view text)
{
    // Only an append that FormState reports as done is counted in appends_; the Record is sent
    // whatever the outcome.
    if (state_.appendText(window, editBox, text).outcome == FormState::Outcome::done) {
        std::lock_guard lock(mutex_);
        ++appends_[{window.window, editBox}];
    }
    notify({Operation::append, window.window, editBox, Text(text)});
}

bool HeadlessFormModel::loadWindow(Window window, bool modal)
{
    // A window already loaded is not loaded again: there is no new instance, no formCreated and no
    // Record, and a modal call does not block.
    if (state_.loadedInstance(window) != 0)
        return true;
    const std::uint64_t instance = state_.load(window);
    FormEvents* events = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Counts from earlier loadings are dropped, so appendCount reports only the appends of
        // this loading.
        std::erase_if(appends_, [&](const auto& entry) { return entry.first.first == window; });
        events = events_;
    }
    if (events)
        events->formCreated(window, instance);
    // A handler that reloaded the window also leaves a different instance; either way this loading
    // stops here without disabling other windows or sending a Record.
    if (state_.loadedInstance(window) != instance)
        return true; // the handler destroyed it
    if (modal)
        state_.disableOthersFor({window, instance});
    notify({Operation::load, window, Control::Window, {}});
    if (modal) {
        std::unique_lock lock(mutex_);
        // The wait ends once the window's loaded instance differs from this one, as after
        // destroyWindow on another thread. Each notify and userSetText wakes it to check again.
        // The thread that made this modal call cannot close the window itself while it waits.
        changed_.wait(lock, [&] { return state_.loadedInstance(window) != instance; });
    }
    return true;
}

void HeadlessFormModel::destroyWindow(Window window)
{
    // formDestroyed is raised only when FormState had the window to destroy. The append counts are
    // cleared and the Record is sent either way.
    const bool destroyed = state_.destroy(window).has_value();
    FormEvents* events = nullptr;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(appends_, [&](const auto& entry) { return entry.first.first == window; });
        events = events_;
    }
    if (destroyed && events)
        events->formDestroyed(window);
    notify({Operation::destroy, window, Control::Window, {}});
}

bool HeadlessFormModel::showFileDialog(WindowRef window, Control dialog)
{
    std::optional<std::pair<Text, std::string>> answer;
    {
        std::lock_guard lock(mutex_);
        // The scripted answer is used once: a later dialog with no new answer set is cancelled.
        answer = std::exchange(nextFileDialogAnswer_, std::nullopt);
    }
    // If FormState does not accept the chosen file, the dialog counts as cancelled: it returns
    // false and records empty text.
    if (answer && state_.chooseFile(window, dialog, answer->first, answer->second).outcome != FormState::Outcome::done)
        answer.reset();
    notify({Operation::fileDialog, window.window, dialog, answer ? answer->first : Text()});
    return answer.has_value();
}

std::string HeadlessFormModel::readFilePath(WindowRef window, Control dialog)
{
    // The path is returned as the system names it, while the Record holds the file name text that
    // FormState keeps for the dialog.
    std::string path = state_.filePath(window, dialog).value_or(std::string());
    const FormState::TextReading fileName = state_.readText(window, dialog, std::nullopt);
    notify({Operation::read, window.window, dialog, fileName.value ? fileName.value->text : Text()});
    return path;
}

void HeadlessFormModel::showMessage(WindowRef owner, std::string_view caption, std::string_view text)
{
    {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(caption, text);
    }
    notify({Operation::message, owner.window, Control::Window, Text(text)});
}

std::optional<std::size_t> HeadlessFormModel::askQuestion(WindowRef owner, std::string_view caption,
                                                          std::string_view text,
                                                          std::span<const std::string_view> buttons)
{
    std::optional<std::size_t> answer;
    {
        std::lock_guard lock(mutex_);
        questions_.push_back(Question{Text(caption), Text(text), std::vector<Text>(buttons.begin(), buttons.end())});
        // The answer is taken under the same lock that records the question, so a
        // setQuestionAnswer made concurrently applies either wholly to this question or to a later
        // one.
        answer = questionAnswer_;
    }
    notify({Operation::question, owner.window, Control::Window, Text(text)});
    return answer;
}

void HeadlessFormModel::setQuestionAnswer(std::optional<std::size_t> button)
{
    std::lock_guard lock(mutex_);
    questionAnswer_ = button;
}

std::vector<HeadlessFormModel::Question> HeadlessFormModel::questions()
{
    std::lock_guard lock(mutex_);
    return questions_;
}

std::vector<std::pair<Text, Text>> HeadlessFormModel::messages()
{
    std::lock_guard lock(mutex_);
    return messages_;
}

std::uint64_t HeadlessFormModel::loadedInstance(Window window)
{
    return state_.loadedInstance(window);
}

void HeadlessFormModel::userSetText(Window window, Control editBox, std::string_view text)
{
    // Unlike writeProperty, this sends no Record and calls no observer. Only the generation moves,
    // so waitUntil and a modal loadWindow check again.
    state_.writeText(window, editBox, text);
    {
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    changed_.notify_all();
}

void HeadlessFormModel::userClick(Window window, Control button)
{
    // A flag that FormState cannot give counts as disabled here, so a click on a window that is
    // not loaded, or on an unknown control, is ignored.
    if (state_.readFlag(window, Control::Window, FlagProperty::disabled).value_or(true) ||
        state_.readFlag(window, button, FlagProperty::disabled).value_or(true))
        return;
    FormEvents* events = nullptr;
    {
        std::lock_guard lock(mutex_);
        events = events_;
    }
    if (events)
        events->buttonClick(window, button);
}

void HeadlessFormModel::userToggle(Window window, Control checkBox)
{
    if (state_.readFlag(window, Control::Window, FlagProperty::disabled).value_or(true) ||
        state_.readFlag(window, checkBox, FlagProperty::disabled).value_or(true))
        return;
    // The current checked state (false when unknown) is read and its negation written to the
    // loaded instance, without a Record. checkBoxToggled runs after the write, so the handler sees
    // the new state.
    const bool checked = state_.readFlag(window, checkBox, FlagProperty::checked).value_or(false);
    state_.writeFlag({window, state_.loadedInstance(window)}, checkBox, FlagProperty::checked, !checked);
    FormEvents* events = nullptr;
    {
        std::lock_guard lock(mutex_);
        events = events_;
    }
    if (events)
        events->checkBoxToggled(window, checkBox);
}

void HeadlessFormModel::userClose(Window window)
{
    destroyWindow(window);
}

void HeadlessFormModel::setNextFileDialogAnswer(std::optional<Text> fileName)
{
    std::lock_guard lock(mutex_);
    if (fileName)
        nextFileDialogAnswer_.emplace(*fileName, gbkToSystem(*fileName));
    else
        nextFileDialogAnswer_.reset();
}

void HeadlessFormModel::setNextFileDialogPath(std::string path)
{
    std::lock_guard lock(mutex_);
    nextFileDialogAnswer_.emplace(systemToGbk(path), std::move(path));
}

void HeadlessFormModel::setObserver(std::function<void(const Record&)> observer)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

bool HeadlessFormModel::waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(mutex_);
            // The generation is read before pred runs, so a change made while pred runs is not
            // missed. For example, seen is 5, a write during pred makes it 6, and the wait below
            // returns at once for another check.
            seen = generation_;
        }
        if (pred())
            return true;
        // The predicate's own reads count as changes: the deadline is
        // looked at on every round, not only when nothing changed.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock lock(mutex_);
        // This returns false only when the deadline passes with the generation still at seen; pred
        // is then not asked again.
        if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; }))
            return false;
    }
}

std::size_t HeadlessFormModel::appendCount(Window window, Control editBox)
{
    std::lock_guard lock(mutex_);
    const auto found = appends_.find({window, editBox});
    // A pair never appended to, or one cleared by a load or destroy, gives 0.
    return found == appends_.end() ? 0 : found->second;
}

} // namespace kw
