/*
 * Keeps an in-memory copy of the program's two windows so it can run without a screen. Each
 * WindowState holds per-control text, flags and a version that rises on each change, plus whether
 * the window is loaded and under which instance number. Every read and write takes mutex_, then,
 * after releasing it, calls notify, which bumps generation_, wakes waitUntil and hands a Record to
 * the observer. Observers and event handlers therefore run unlocked and may call back in. The
 * user* methods act as a user would, and setNextFileDialog* queue the next dialog's answer.
 */
#include "ui/headless_form_model.h"

#include "text/system_text.h"

#include <utility>

namespace kw {

HeadlessFormModel::HeadlessFormModel(FormEvents* events) : events_(events)
{
    // Both windows get design values while still unloaded, so their states exist before the first
    // load.
    resetToDesign(Window::MainWindow);
    resetToDesign(Window::FilterWindow);
}

void HeadlessFormModel::setEvents(FormEvents* events)
{
    std::lock_guard lock(mutex_);
    events_ = events;
}

HeadlessFormModel::WindowState& HeadlessFormModel::state(Window window)
{
    // operator[] creates a state on first use. Callers hold mutex_, apart from the constructor.
    return windows_[window];
}

void HeadlessFormModel::resetToDesign(Window window)
{
    WindowState& ws = state(window);
    // Old versions are kept so numbering continues. Example: a control at version 4 comes back at
    // version 5 with its design value, so a reader holding 4 sees a change.
    std::map<Control, ControlState> previous = std::move(ws.controls);
    ws.controls.clear();
    ws.appends.clear();
    ws.controls[Control::Window] = ControlState{Text(windowDesign(window).caption)};
    for (const ControlDesign& design : windowDesign(window).controls)
        ws.controls[design.name] = ControlState{Text(design.designValue), design.kind != ControlKind::CommonDlg};
    // Back to the design values is a change too: versions go on rising
    // from one loading to the next.
    for (auto& [control, fresh] : ws.controls) {
        if (const auto old = previous.find(control); old != previous.end())
            fresh.version = old->second.version + 1;
    }
}

HeadlessFormModel::ControlState* HeadlessFormModel::find(WindowRef ref, Control control)
{
    WindowState& ws = state(ref.window);
    // Instance 0 matches whichever loading is current; any other number must match it. A reference
    // from an earlier loading therefore reads nothing and writes nothing.
    if (!ws.loaded || (ref.instance != 0 && ref.instance != ws.instance))
        return nullptr;
    auto it = ws.controls.find(control);
    return it == ws.controls.end() ? nullptr : &it->second;
}

void HeadlessFormModel::notify(const Record& record)
{
    // The observer is copied under the lock and called after it, so it can call into the model
    // without blocking on mutex_.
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
    Text value;
    {
        std::lock_guard lock(mutex_);
        // An unloaded window or unknown control reads as empty text, and the read is still
        // recorded.
        if (ControlState* cs = find(window, control))
            value = cs->text;
    }
    notify({Operation::read, window.window, control, value});
    return value;
}

std::optional<VersionedText> HeadlessFormModel::readPropertyIfChanged(WindowRef window, Control control, TextProperty,
                                                                      std::uint64_t knownVersion)
{
    std::optional<VersionedText> changed;
    {
        std::lock_guard lock(mutex_);
        const ControlState* cs = find(window, control);
        // An unknown control reports version 0. A caller holding 0 hears of no change, while a
        // caller holding anything else gets empty text at version 0.
        const std::uint64_t version = cs ? cs->version : 0;
        if (version != knownVersion)
            changed = VersionedText{cs ? cs->text : Text(), version};
    }
    if (changed)
        notify({Operation::read, window.window, control, changed->text});
    else
        notify({Operation::versionCheck, window.window, control, {}});
    return changed;
}

bool HeadlessFormModel::readProperty(WindowRef window, Control control, FlagProperty property)
{
    bool value = false;
    {
        std::lock_guard lock(mutex_);
        if (ControlState* cs = find(window, control))
            value = property == FlagProperty::visible ? cs->visible : cs->disabled;
    }
    notify({Operation::read, window.window, control, value ? "true" : "false"});
    return value;
}

void HeadlessFormModel::writeProperty(WindowRef window, Control control, TextProperty, std::string_view value)
{
    {
        std::lock_guard lock(mutex_);
        if (ControlState* cs = find(window, control)) {
            cs->text.assign(value);
            // A hand-written name drops the path from the last dialog, so readFilePath converts
            // the new text instead.
            cs->chosenPath.reset();
            ++cs->version;
        }
    }
    notify({Operation::write, window.window, control, Text(value)});
}

void HeadlessFormModel::writeProperty(WindowRef window, Control control, FlagProperty property, bool value)
{
    {
        std::lock_guard lock(mutex_);
        if (ControlState* cs = find(window, control))
            (property == FlagProperty::visible ? cs->visible : cs->disabled) = value;
    }
    notify({Operation::write, window.window, control, value ? "true" : "false"});
}

void HeadlessFormModel::appendText(WindowRef window, Control editBox, std::string_view text)
{
    {
        std::lock_guard lock(mutex_);
        if (ControlState* cs = find(window, editBox)) {
            cs->text.append(text);
            ++cs->version;
            // appends counts calls per edit box apart from version; resetToDesign clears it on
            // each load and destroy.
            ++state(window.window).appends[editBox];
        }
    }
    notify({Operation::append, window.window, editBox, Text(text)});
}

bool HeadlessFormModel::loadWindow(Window window, bool modal)
{
    std::uint64_t instance = 0;
    FormEvents* events = nullptr;
    {
        std::lock_guard lock(mutex_);
        WindowState& ws = state(window);
        // Loading an already loaded window does nothing: no new instance, no event, and no wait,
        // even when modal.
        if (ws.loaded)
            return true;
        // Resetting first means each loading starts from design values with versions above the
        // last loading's.
        resetToDesign(window);
        ws.loaded = true;
        ws.instance = instance = nextInstance_++;
        ws.modalLoad = modal;
        events = events_;
    }
    // formCreated runs unlocked because handlers call back into the model, for example through
    // form_ in a filter pass.
    if (events)
        events->formCreated(window, instance);
    {
        std::lock_guard lock(mutex_);
        WindowState& ws = state(window);
        // If the handler destroyed the window, or it was reloaded meanwhile, the modal disabling
        // is skipped.
        if (!ws.loaded || ws.instance != instance)
            return true; // the handler destroyed it
        if (modal) {
            ws.disabledByModal.clear();
            for (auto& [other, otherState] : windows_) {
                if (other == window || !otherState.loaded)
                    continue;
                // Each other loaded window's frame is disabled and its old flag remembered so
                // destroyLocked can restore it. A frame already disabled stays disabled
                // afterwards.
                ControlState& frame = otherState.controls[Control::Window];
                ws.disabledByModal[other] = frame.disabled;
                frame.disabled = true;
            }
        }
    }
    notify({Operation::load, window, Control::Window, {}});
    if (modal) {
        std::unique_lock lock(mutex_);
        // A modal load blocks its caller until this loading ends through destruction or a reload,
        // so another thread, for example through userClose, must end it. Each notify wakes this
        // wait to check again.
        changed_.wait(lock, [&] {
            const WindowState& ws = state(window);
            return !ws.loaded || ws.instance != instance;
        });
    }
    return true;
}

void HeadlessFormModel::destroyLocked(Window window)
{
    WindowState& ws = state(window);
    if (!ws.loaded)
        return;
    for (auto& [other, wasDisabled] : ws.disabledByModal)
        state(other).controls[Control::Window].disabled = wasDisabled;
    ws.disabledByModal.clear();
    ws.loaded = false;
    resetToDesign(window);
}

void HeadlessFormModel::destroyWindow(Window window)
{
    bool destroyed = false;
    FormEvents* events = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Destroying an unloaded window sends no formDestroyed but still records a destroy.
        destroyed = state(window).loaded;
        destroyLocked(window);
        events = events_;
    }
    if (destroyed && events)
        events->formDestroyed(window);
    notify({Operation::destroy, window, Control::Window, {}});
}

bool HeadlessFormModel::showFileDialog(WindowRef window, Control dialog)
{
    std::optional<DialogAnswer> answer;
    {
        std::lock_guard lock(mutex_);
        // The queued answer is used once. It is taken even when the dialog control is missing, and
        // then dropped. No answer means cancel, and the call returns false.
        answer = std::exchange(nextFileDialogAnswer_, std::nullopt);
        ControlState* cs = find(window, dialog);
        if (!cs)
            answer.reset();
        else if (answer) {
            cs->text = answer->fileName;
            cs->chosenPath = answer->path;
            ++cs->version;
        }
    }
    notify({Operation::fileDialog, window.window, dialog, answer ? answer->fileName : Text()});
    return answer.has_value();
}

std::string HeadlessFormModel::readFilePath(WindowRef window, Control dialog)
{
    std::string path;
    Text fileName;
    {
        std::lock_guard lock(mutex_);
        if (ControlState* cs = find(window, dialog)) {
            fileName = cs->text;
            // A path chosen in the dialog wins; otherwise the GBK file name is converted to the
            // system encoding.
            path = cs->chosenPath ? *cs->chosenPath : gbkToSystem(cs->text);
        }
    }
    notify({Operation::read, window.window, dialog, fileName});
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

std::vector<std::pair<Text, Text>> HeadlessFormModel::messages()
{
    std::lock_guard lock(mutex_);
    return messages_;
}

std::uint64_t HeadlessFormModel::loadedInstance(Window window)
{
    std::lock_guard lock(mutex_);
    const WindowState& ws = state(window);
    return ws.loaded ? ws.instance : 0;
}

void HeadlessFormModel::userSetText(Window window, Control editBox, std::string_view text)
{
    {
        std::lock_guard lock(mutex_);
        if (ControlState* cs = find(window, editBox)) {
            cs->text.assign(text);
            ++cs->version;
        }
        // Bumps generation_ without an observer record, so waitUntil wakes but no write is
        // recorded.
        ++generation_;
    }
    changed_.notify_all();
}

void HeadlessFormModel::userClick(Window window, Control button)
{
    FormEvents* events = nullptr;
    {
        std::lock_guard lock(mutex_);
        ControlState* frame = find(window, Control::Window);
        ControlState* cs = find(window, button);
        // Clicks on a disabled frame or button are dropped, which is how a modal window blocks the
        // others.
        if (!frame || !cs || frame->disabled || cs->disabled)
            return;
        events = events_;
    }
    if (events)
        events->buttonClick(window, button);
}

void HeadlessFormModel::userClose(Window window)
{
    destroyWindow(window);
}

void HeadlessFormModel::setNextFileDialogAnswer(std::optional<Text> fileName)
{
    std::lock_guard lock(mutex_);
    if (fileName)
        nextFileDialogAnswer_ = DialogAnswer{std::move(*fileName), std::nullopt};
    else
        nextFileDialogAnswer_.reset();
}

void HeadlessFormModel::setNextFileDialogPath(std::string path)
{
    std::lock_guard lock(mutex_);
    // The name is converted for display, and the path is kept byte for byte.
    Text fileName = systemToGbk(path);
    nextFileDialogAnswer_ = DialogAnswer{std::move(fileName), std::move(path)};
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
        // generation_ is read before pred runs, so a change made while pred runs ends the wait
        // instead of being missed.
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(mutex_);
            seen = generation_;
        }
        if (pred())
            return true;
        std::unique_lock lock(mutex_);
        // False only when the deadline passes with no change; after each change pred is checked
        // again.
        if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; }))
            return false;
    }
}

std::size_t HeadlessFormModel::appendCount(Window window, Control editBox)
{
    std::lock_guard lock(mutex_);
    // operator[] creates the entry, so an edit box never appended to reads 0.
    return state(window).appends[editBox];
}

} // namespace kw
