#pragma once
// A form model without a display, for the logic's tests and benchmarks: the
// state of windows and controls alone, with the events it raises. The
// thread that calls loadWindow and the user-action helpers plays the GUI
// thread; events run on it, synchronously.

#include "form/form_events.h"
#include "form/form_model.h"
#include "form/form_state.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kw {

class HeadlessFormModel final : public FormModel {
public:
    // versionCheck: a readPropertyIfChanged that found the control unchanged
    // (one that found it changed is recorded as a read).
    enum class Operation { read, versionCheck, write, append, load, destroy, fileDialog, message, question };
    struct Record {
        Operation operation;
        Window window;
        Control control;
        Text value; // what was read, written or appended
    };

    explicit HeadlessFormModel(FormEvents* events = nullptr);

    void setEvents(FormEvents* events);

    Text readProperty(WindowRef window, Control control, TextProperty property) override;
    std::optional<VersionedText> readPropertyIfChanged(WindowRef window, Control control, TextProperty property,
                                                       std::uint64_t knownVersion) override;
    bool readProperty(WindowRef window, Control control, FlagProperty property) override;
    void writeProperty(WindowRef window, Control control, TextProperty property, std::string_view value) override;
    void writeProperty(WindowRef window, Control control, FlagProperty property, bool value) override;
    void appendText(WindowRef window, Control editBox, std::string_view text) override;
    bool loadWindow(Window window, bool modal) override;
    void destroyWindow(Window window) override;
    bool showFileDialog(WindowRef window, Control dialog) override;
    std::string readFilePath(WindowRef window, Control dialog) override;
    void showMessage(WindowRef owner, std::string_view caption, std::string_view text) override;
    std::optional<std::size_t> askQuestion(WindowRef owner, std::string_view caption, std::string_view text,
                                           std::span<const std::string_view> buttons) override;
    std::uint64_t loadedInstance(Window window) override;

    // --- what a user does -------------------------------------------------
    // Replaces a box's text as if typed (also into a disabled box: tests use
    // it to set up state).
    void userSetText(Window window, Control editBox, std::string_view text);
    // Raises buttonClick on the calling thread, unless the control or its
    // window is disabled, as a real click would be ignored.
    void userClick(Window window, Control button);
    // Ticks or clears a check box as a click on it does, unless it or its
    // window is disabled.
    void userToggle(Window window, Control checkBox);
    // Closes a window with its close button: restores the windows it
    // disabled and destroys it.
    void userClose(Window window);
    // The next showFileDialog confirms this name, or cancels when nullopt.
    void setNextFileDialogAnswer(std::optional<Text> fileName);
    // The next showFileDialog confirms this path, given as the system names
    // it (as a real dialog hands back a name that GBK may not hold).
    void setNextFileDialogPath(std::string path);

    // --- what a test observes ---------------------------------------------
    // Called after every operation, outside the lock, on the calling thread.
    void setObserver(std::function<void(const Record&)> observer);
    // Blocks until pred() holds, re-checking after every operation, or until
    // the timeout; returns pred()'s last value.
    bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);
    std::size_t appendCount(Window window, Control editBox);
    // Message boxes shown so far, as caption and text.
    std::vector<std::pair<Text, Text>> messages();
    // Every later question box is answered with this button; nullopt, as
    // before the first call: closed without a choice.
    void setQuestionAnswer(std::optional<std::size_t> button);
    struct Question {
        Text caption;
        Text text;
        std::vector<Text> buttons;
    };
    std::vector<Question> questions();

private:
    // After every operation: wakes waitUntil, then tells the observer.
    void notify(const Record& record);

    FormState state_;
    std::mutex mutex_; // guards what follows
    std::condition_variable changed_;
    FormEvents* events_;
    std::uint64_t generation_ = 0;                              // counts changes, for waitUntil
    std::map<std::pair<Window, Control>, std::size_t> appends_; // of the current loadings
    // What the next save dialog confirms: the file name, and the path as
    // the system names it.
    std::optional<std::pair<Text, std::string>> nextFileDialogAnswer_;
    std::vector<std::pair<Text, Text>> messages_;
    std::optional<std::size_t> questionAnswer_;
    std::vector<Question> questions_;
    std::function<void(const Record&)> observer_;
};

} // namespace kw
