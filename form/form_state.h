#pragma once
// The windows and controls of the program as the logic sees them, and the
// one place where that state lives: which loading of each window is there,
// each control's text as bytes with its version, its flags, and what a
// modal window disabled. The headless form model is this state alone; the
// Qt form model shows it in widgets.
//
// Every operation is whole: one mutex guards the state, so any thread may
// read and change it and every later reading sees the change. A display
// (the widgets) is told what to show through changes it takes in order; a
// state without a display keeps none. What the user types lives in the
// display until it is needed: the control is then taken from the display
// again (refresh), on the display's thread.

#include "form/form_model.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// A change the display has yet to show: the control's whole text replaced
// (when replacement is set), then text appended to it.
struct DisplayChange {
    Window window;
    std::uint64_t instance;
    Control control;
    std::optional<Text> replacement;
    Text appended;
    // The appended text begins with the LF of a CR LF whose CR the display
    // already shows (as a line break of its own).
    bool completesLineBreak = false;
};

class FormState {
public:
    enum class Outcome {
        done,
        // The window's loading is not there (or the program is ending).
        dropped,
        // The user has changed the control in the display, which alone
        // knows its text: refresh it first, on the display's thread.
        needsDisplay,
    };
    struct TextReading {
        Outcome outcome;
        // Nothing when the control's version is still the one known. A
        // dropped reading gives the empty text with version 0.
        std::optional<VersionedText> value;
    };
    struct TextChange {
        Outcome outcome;
        // The first change since the display last took them: it has to be
        // woken to show it.
        bool wakeDisplay = false;
    };

    enum class Display { none, shown };
    explicit FormState(Display display = Display::none);

    // --- any thread ------------------------------------------------------
    TextReading readText(WindowRef window, Control control, std::optional<std::uint64_t> knownVersion);
    TextChange writeText(WindowRef window, Control control, std::string_view value);
    // Only an edit box takes appended text; for any other control it is
    // dropped.
    TextChange appendText(WindowRef window, Control control, std::string_view text);
    // A dialog control's file, confirmed in a save dialog: its name as GBK
    // text (a write of it) and the path exactly as the system names it.
    TextChange chooseFile(WindowRef window, Control dialog, std::string_view fileName, std::string path);
    // The dialog control's file as the system names it: the path chosen,
    // until the file name is written again; else the file name converted.
    // nullopt when dropped.
    std::optional<std::string> filePath(WindowRef window, Control dialog);
    // nullopt when dropped.
    std::optional<bool> readFlag(WindowRef window, Control control, FlagProperty property);
    // False when dropped.
    bool writeFlag(WindowRef window, Control control, FlagProperty property, bool value);
    // The current loading of the window, or 0 when it is not loaded.
    std::uint64_t loadedInstance(Window window);
    // The same, also after shutdown: what a display still shows until it
    // tears its windows down.
    std::uint64_t shownInstance(Window window);
    // From now on every operation is dropped and no window is loaded.
    void shutdown();

    // --- loading and destruction ------------------------------------------
    // A new loading of a window that is not loaded, with the values of its
    // design; its versions go on rising from the previous loading's. 0 after
    // shutdown.
    std::uint64_t load(Window window);
    // The window's loading is modal: every other loaded window is disabled,
    // and the loading remembers how each was. Gives the windows disabled.
    std::vector<Window> disableOthersFor(WindowRef modal);
    // The loading is gone; what its modal load disabled is as it was again
    // (for the windows still in the same loading). Gives those windows, or
    // nullopt when the loading was not there.
    std::optional<std::vector<Window>> destroy(WindowRef window);

    // --- the display ------------------------------------------------------
    // The user has changed the control's text in the display.
    void userEdited(WindowRef window, Control control);
    // A control the user has changed takes the display's text (called under
    // the state's lock); one that a write has made current again meanwhile
    // keeps its text.
    void refresh(WindowRef window, Control control, const std::function<Text()>& displayText);

    struct Taken {
        std::vector<DisplayChange> changes;
        // Changes are left: the display has to come back for them.
        bool more = false;
    };
    // Takes the waiting changes in order, with at most appendBudget bytes of
    // appended text unless a single append is longer. A longer run of
    // appends is cut after a line break, which never falls inside a
    // double-byte character, and its rest stays first in line.
    Taken takeChanges(std::size_t appendBudget);
    bool hasChanges();

private:
    struct ControlState {
        Text text;
        std::uint64_t version = 0;
        bool visible = true;
        bool disabled = false;
        bool readOnly = false;
        bool checked = false;
        bool appendable = false;
        // From the user's edit until refresh: the display holds the text.
        bool displayHoldsText = false;
        // A dialog control's path as chosen; none once its name is written.
        std::optional<std::string> chosenPath;
    };
    struct Remembered {
        Window window;
        std::uint64_t instance;
        bool disabled;
    };
    struct WindowState {
        std::uint64_t instance = 0;               // 0 while not loaded
        std::map<Control, ControlState> controls; // Control::Window is the window itself
        std::vector<Remembered> disabledByModal;
    };

    ControlState* findLocked(WindowRef window, Control control);
    static bool& flagOf(ControlState& state, FlagProperty property);
    TextChange writeTextLocked(WindowRef window, Control control, std::string_view value);
    DisplayChange* changeLocked(WindowRef window, Control control);
    bool wakeLocked();

    const Display display_;
    std::mutex mutex_;
    bool shutDown_ = false;
    std::uint64_t nextInstance_ = 1;
    std::map<Window, WindowState> windows_;
    std::deque<DisplayChange> waiting_;
    bool displayWoken_ = false;
};

} // namespace kw
