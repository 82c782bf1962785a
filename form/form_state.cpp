/*
 * Keeps, under one mutex, every window's current loading and every control's text, version and
 * flags, and queues the changes the display must show. Each lookup goes through findLocked, which
 * applies the loading and shutdown rules in one place. Writes and appends update the stored text
 * and merge into at most one waiting change per control. takeChanges then hands the display those
 * changes in order, within a byte budget. A user edit marks a control as held by the display;
 * refresh takes the text back before anyone reads or appends to it.
 */
#include "form/form_state.h"

#include "form/window_designs.h"
#include "text/system_text.h"

#include <algorithm>
#include <utility>

namespace kw {

namespace {

// A dropped read must still answer the version check. A caller that knows version 0 already holds
// the empty text and gets nothing; any other known version, or none, gets the empty text at
// version 0.
std::optional<VersionedText> droppedValue(std::optional<std::uint64_t> knownVersion)
{
    if (knownVersion == 0u)
        return std::nullopt;
    return VersionedText{};
}

} // namespace

FormState::FormState(Display display) : display_(display)
{
    // Both windows get their entries here, and only edit boxes are marked appendable.
    for (const Window window : {Window::MainWindow, Window::FilterWindow}) {
        WindowState& state = windows_[window];
        // The window itself is a control, so its caption and visible flag resolve through
        // findLocked like any other.
        state.controls[Control::Window];
        for (const ControlDesign& design : windowDesign(window).controls)
            state.controls[design.name].appendable = design.kind == ControlKind::EditBox;
    }
}

FormState::ControlState* FormState::findLocked(WindowRef ref, Control control)
{
    // After shutdown every lookup misses. Instance 0 follows the current loading; a non-zero
    // instance matches only its own, so a holder of loading 3 misses once the window is reloaded
    // as 4.
    if (shutDown_)
        return nullptr;
    WindowState& window = windows_[ref.window];
    if (window.instance == 0 || (ref.instance != 0 && ref.instance != window.instance))
        return nullptr;
    const auto found = window.controls.find(control);
    return found == window.controls.end() ? nullptr : &found->second;
}

DisplayChange* FormState::changeLocked(WindowRef ref, Control control)
{
    // Without a display no change is queued, and a write touches only the stored state.
    if (display_ == Display::none)
        return nullptr;
    // At most one change per control waits: later ones join it.
    const auto joined = std::find_if(waiting_.begin(), waiting_.end(), [&](const DisplayChange& change) {
        return change.window == ref.window && change.control == control;
    });
    if (joined != waiting_.end())
        return &*joined;
    // A new change records the loading that was current when it was queued.
    return &waiting_.emplace_back(DisplayChange{ref.window, windows_[ref.window].instance, control, std::nullopt, {}});
}

bool FormState::wakeLocked()
{
    // Only the first change since the display last took them asks for a wake; the exchange makes
    // later ones return false.
    return display_ == Display::shown && !std::exchange(displayWoken_, true);
}

FormState::TextReading FormState::readText(WindowRef window, Control control, std::optional<std::uint64_t> knownVersion)
{
    std::lock_guard lock(mutex_);
    const ControlState* state = findLocked(window, control);
    if (!state)
        return {Outcome::dropped, droppedValue(knownVersion)};
    // The user typed newer text that the stored copy lacks, so a refresh must come first.
    if (state->displayHoldsText)
        return {Outcome::needsDisplay, std::nullopt};
    // An equal version means the caller's copy is current and nothing is copied; a caller with no
    // known version always gets the text.
    if (knownVersion == state->version)
        return {Outcome::done, std::nullopt};
    return {Outcome::done, VersionedText{state->text, state->version}};
}

FormState::TextChange FormState::writeTextLocked(WindowRef window, Control control, std::string_view value)
{
    ControlState* state = findLocked(window, control);
    if (!state)
        return {Outcome::dropped};
    // A write replaces everything: it overrides a user edit still in the display and forgets any
    // chosen path.
    state->text.assign(value);
    ++state->version;
    state->displayHoldsText = false;
    state->chosenPath.reset();
    if (DisplayChange* change = changeLocked(window, control)) {
        // The replacement makes the appends queued before it pointless, and the CR LF flag only
        // concerns appends.
        change->replacement = state->text;
        change->appended.clear();
        change->completesLineBreak = false;
    }
    return {Outcome::done, wakeLocked()};
}

FormState::TextChange FormState::writeText(WindowRef window, Control control, std::string_view value)
{
    std::lock_guard lock(mutex_);
    return writeTextLocked(window, control, value);
}

FormState::TextChange FormState::appendText(WindowRef window, Control control, std::string_view text)
{
    std::lock_guard lock(mutex_);
    ControlState* state = findLocked(window, control);
    // Appending to a user-edited box must wait for a refresh, since the stale stored text would
    // otherwise lose the edit.
    if (!state || !state->appendable)
        return {Outcome::dropped};
    if (state->displayHoldsText)
        return {Outcome::needsDisplay};
    // The change is updated before the state, because the CR check needs the text as it was before
    // this append.
    if (DisplayChange* change = changeLocked(window, control)) {
        // A CR LF split between what the display shows and this text must
        // still show as one line break.
        if (change->appended.empty())
            change->completesLineBreak = state->text.ends_with('\r') && text.starts_with('\n');
        change->appended.append(text);
    }
    state->text.append(text);
    // Each append raises the version by exactly one.
    ++state->version;
    return {Outcome::done, wakeLocked()};
}

FormState::TextChange FormState::chooseFile(WindowRef window, Control dialog, std::string_view fileName,
                                            std::string path)
{
    // The name and its path change together: no reader sees one without
    // the other.
    std::lock_guard lock(mutex_);
    // The path is stored only if the write landed. Because the lock is held throughout, findLocked
    // finds the same control again.
    const TextChange change = writeTextLocked(window, dialog, fileName);
    if (change.outcome == Outcome::done)
        findLocked(window, dialog)->chosenPath = std::move(path);
    return change;
}

std::optional<std::string> FormState::filePath(WindowRef window, Control dialog)
{
    std::lock_guard lock(mutex_);
    const ControlState* state = findLocked(window, dialog);
    if (!state)
        return std::nullopt;
    // A chosen path wins until the name is written again; otherwise the GBK name is converted to
    // the system's encoding.
    return state->chosenPath ? *state->chosenPath : gbkToSystem(state->text);
}

bool& FormState::flagOf(ControlState& state, FlagProperty property)
{
    switch (property) {
    case FlagProperty::visible:
        return state.visible;
    case FlagProperty::disabled:
        return state.disabled;
    case FlagProperty::readOnly:
        return state.readOnly;
    case FlagProperty::checked:
        // checked falls through to the final return, so every enumerator yields a reference.
        break;
    }
    return state.checked;
}

std::optional<bool> FormState::readFlag(WindowRef window, Control control, FlagProperty property)
{
    std::lock_guard lock(mutex_);
    ControlState* state = findLocked(window, control);
    if (!state)
        return std::nullopt;
    return flagOf(*state, property);
}

bool FormState::writeFlag(WindowRef window, Control control, FlagProperty property, bool value)
{
    std::lock_guard lock(mutex_);
    ControlState* state = findLocked(window, control);
    if (!state)
        return false;
    flagOf(*state, property) = value;
    return true;
}

std::uint64_t FormState::loadedInstance(Window window)
{
    std::lock_guard lock(mutex_);
    // After shutdown no window counts as loaded; shownInstance still gives the display's view.
    return shutDown_ ? 0 : windows_[window].instance;
}

std::uint64_t FormState::shownInstance(Window window)
{
    std::lock_guard lock(mutex_);
    return windows_[window].instance;
}

void FormState::shutdown()
{
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    // Queued display changes are discarded, so nothing more is shown.
    waiting_.clear();
}

std::uint64_t FormState::load(Window window)
{
    std::lock_guard lock(mutex_);
    WindowState& state = windows_[window];
    // Loading a window that is already loaded, or loading after shutdown, gives 0.
    if (shutDown_ || state.instance != 0)
        return 0;
    // Instances start at 1 and only rise, so 0 stays free to mean not loaded and no number
    // repeats.
    state.instance = nextInstance_++;
    state.disabledByModal.clear();
    const WindowDesign& design = windowDesign(window);
    auto start = [](ControlState& control, std::string_view text, bool visible, bool checked = false) {
        control.text.assign(text);
        // The version rises rather than resetting, so a version known from the previous loading
        // never matches the new text.
        ++control.version;
        control.visible = visible;
        control.disabled = false;
        control.readOnly = false;
        control.checked = checked;
        control.displayHoldsText = false;
        control.chosenPath.reset();
    };
    // Dialog controls start hidden; all others start visible, with their design text and check
    // state.
    start(state.controls[Control::Window], design.caption, true);
    for (const ControlDesign& control : design.controls)
        start(state.controls[control.name], control.designValue, control.kind != ControlKind::CommonDlg,
              control.checked);
    return state.instance;
}

std::vector<Window> FormState::disableOthersFor(WindowRef modal)
{
    std::lock_guard lock(mutex_);
    std::vector<Window> disabled;
    // A modal loading that is not there disables nothing.
    if (!findLocked(modal, Control::Window))
        return disabled;
    WindowState& loading = windows_[modal.window];
    for (auto& [window, other] : windows_) {
        if (window == modal.window || other.instance == 0)
            continue;
        ControlState& frame = other.controls[Control::Window];
        // Each window's earlier disabled flag is stored with its loading number, so destroy can
        // tell whether it is still the same loading.
        loading.disabledByModal.push_back({window, other.instance, frame.disabled});
        frame.disabled = true;
        disabled.push_back(window);
    }
    return disabled;
}

std::optional<std::vector<Window>> FormState::destroy(WindowRef ref)
{
    std::lock_guard lock(mutex_);
    if (!findLocked(ref, Control::Window))
        return std::nullopt;
    WindowState& gone = windows_[ref.window];
    std::vector<Window> restored;
    for (const Remembered& remembered : gone.disabledByModal) {
        WindowState& other = windows_[remembered.window];
        // A window that was closed or reloaded since the modal load is skipped, since the stored
        // flag belongs to a loading that is gone.
        if (other.instance != remembered.instance)
            continue;
        other.controls[Control::Window].disabled = remembered.disabled;
        restored.push_back(remembered.window);
    }
    gone.disabledByModal.clear();
    gone.instance = 0;
    // Texts are emptied and freed, and versions are raised so every known version goes stale; the
    // versions carry on into the next loading.
    for (auto& [control, state] : gone.controls) {
        state.text.clear();
        state.text.shrink_to_fit();
        ++state.version;
        state.displayHoldsText = false;
    }
    // Changes still waiting for this window are dropped.
    std::erase_if(waiting_, [&](const DisplayChange& change) { return change.window == ref.window; });
    return restored;
}

void FormState::userEdited(WindowRef window, Control control)
{
    std::lock_guard lock(mutex_);
    if (ControlState* state = findLocked(window, control)) {
        // Raising the version makes readers of the text fetch it again, which sends them to
        // refresh.
        state->displayHoldsText = true;
        ++state->version;
    }
}

void FormState::refresh(WindowRef window, Control control, const std::function<Text()>& displayText)
{
    std::lock_guard lock(mutex_);
    ControlState* state = findLocked(window, control);
    // A write since the edit has cleared the flag, and its text is newer, so refresh keeps it.
    if (!state || !state->displayHoldsText)
        return;
    state->text = displayText();
    state->displayHoldsText = false;
}

FormState::Taken FormState::takeChanges(std::size_t appendBudget)
{
    std::lock_guard lock(mutex_);
    displayWoken_ = false;
    Taken taken;
    std::size_t room = appendBudget;
    while (!waiting_.empty()) {
        DisplayChange& first = waiting_.front();
        // Example with room 100 and a two-byte break: a 150-byte append does not fit. The search
        // starts at byte 98, so a break found there still ends within room; a break at 78 gives a
        // cut of 80 bytes.
        const bool fits = first.appended.size() <= room;
        // Cut after the last line break that fits, when there is one.
        const std::size_t cut =
            fits || room < LineBreak.size() ? Text::npos : first.appended.rfind(LineBreak, room - LineBreak.size());
        // An oversized change with no usable break is taken whole if it comes first, so the
        // display always makes progress; behind other changes it waits.
        if (fits || (cut == Text::npos && taken.changes.empty())) {
            // The min keeps room at zero, not wrapping, after an oversized change is taken.
            room -= std::min(room, first.appended.size());
            taken.changes.push_back(std::move(first));
            waiting_.pop_front();
            continue;
        }
        if (cut != Text::npos) {
            const std::size_t end = cut + LineBreak.size();
            taken.changes.push_back(DisplayChange{first.window, first.instance, first.control,
                                                  std::move(first.replacement), first.appended.substr(0, end),
                                                  first.completesLineBreak});
            // The replacement and the CR LF flag travel with the part taken, so the rest that
            // stays is plain appended text.
            first.replacement.reset();
            first.appended.erase(0, end);
            first.completesLineBreak = false;
        }
        // Changes behind a cut one wait, which keeps the order.
        break;
    }
    taken.more = !waiting_.empty();
    // The display comes back by itself: nobody needs to wake it.
    displayWoken_ = taken.more;
    return taken;
}

bool FormState::hasChanges()
{
    std::lock_guard lock(mutex_);
    return !waiting_.empty();
}

} // namespace kw
