#pragma once
// The form model the program shows: the state of the windows and controls
// (FormState), shown in the two designed windows as Qt widgets.
//
// Every operation may be called from any thread, and each is whole with
// respect to the GUI thread. Text reads, writes and appends are served by
// the state at once, from any thread, and the widgets follow on the GUI
// thread, which takes the waiting changes in order whenever its loop turns
// (on the GUI thread itself they are shown before the operation returns).
// A control that the user has edited is read once through the GUI thread
// again. Flags are read from the state; their changes, loading,
// destruction and dialogs run on the GUI thread: from another thread they
// are handed over through the GuiTaskQueue and the caller waits until they
// have run, after the waiting changes have been shown. The GUI thread never
// waits for a worker. After shutdown every operation is dropped at once: a
// write does nothing and a read gives the empty text (or false).

#include "form/form_events.h"
#include "form/form_model.h"
#include "form/form_state.h"
#include "gui/designed_window.h"
#include "gui/gui_task_queue.h"
#include "gui/shown_hook.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kw {

namespace test {
class GuiProbe;
}

class QtFormModel final : public FormModel {
public:
    // On the GUI thread.
    explicit QtFormModel(GuiTaskQueue& queue);
    ~QtFormModel() override;
    QtFormModel(const QtFormModel&) = delete;
    QtFormModel& operator=(const QtFormModel&) = delete;

    void setEvents(FormEvents* events) { events_ = events; }
    // Called on the GUI thread when a destruction leaves no window loaded.
    void setLastWindowGone(std::function<void()> callback) { lastWindowGone_ = std::move(callback); }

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

    // --- GUI thread --------------------------------------------------------
    bool anyWindowLoaded() const { return !loadings_.empty(); }
    // The window's widget while it is loaded (what a user sees), else nullptr.
    DesignedWindow* widget(Window window) const;
    // Stops serving: every operation from now on is dropped, and every
    // waiting worker is released.
    void shutdown();
    // Destroys the windows still loaded, without raising events.
    void destroyAll();

    // Test seams: the next save dialog or message box shown hands itself
    // to the hook inside its loop.
    void setNextFileDialogHook(NextShownHook<QDialog>::Hook hook) { fileDialogSeam_.setNext(std::move(hook)); }
    void setNextMessageHook(NextShownHook<QDialog>::Hook hook) { messageSeam_.setNext(std::move(hook)); }

private:
    // A message box owned by the window (GUI thread), with the caption, the
    // text and the icon; `answered` adds its buttons, shows it and reads
    // the answer.
    void runMessageBox(WindowRef owner, QMessageBox::Icon icon, std::string_view caption, std::string_view text,
                       const std::function<void(QMessageBox&)>& answered);
    friend class test::GuiProbe;

    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    // A loaded window as the GUI thread shows it; which loading it is, and
    // its controls, are the state's.
    struct Loading {
        std::unique_ptr<DesignedWindow, DeleteLater> widget;
        bool shown = false; // its creation handler has run and it has been shown
        QEventLoop* modalLoop = nullptr;
    };

    Loading* find(WindowRef window);
    // Runs work on the GUI thread, after the waiting changes have been
    // shown, when the window's loading is there; otherwise does nothing.
    void onLoadedWindow(WindowRef window, const std::function<void(Loading&)>& work);
    std::optional<VersionedText> readText(WindowRef window, Control control, std::optional<std::uint64_t> known);
    // After a change of the state: on the GUI thread the widgets show it at
    // once; from another thread the GUI thread is woken when it must be.
    void changed(const FormState::TextChange& change);
    // GUI thread, woken by a worker's change: shows the waiting changes,
    // but not more often than a screen can show them.
    void showWorkerChanges();
    // GUI thread: shows the waiting changes, at most a bounded batch of them
    // unless everything is asked for.
    void showChanges(bool everything);
    // GUI thread: a control the user edited takes the widget's text again,
    // after every waiting change has been shown.
    void refreshFromWidget(WindowRef window, Control control);
    // GUI thread: the window's widget shows its visible and disabled flags.
    void showWindowFlags(Window window, bool bringForward);
    bool loadOnGuiThread(Window window, bool modal);
    void destroyNow(WindowRef window);

    GuiTaskQueue& queue_;
    FormState state_{FormState::Display::shown};
    QElapsedTimer sinceChangesShown_;
    QTimer showChangesLater_;
    FormEvents* events_ = nullptr;
    std::function<void()> lastWindowGone_;
    std::map<Window, Loading> loadings_; // GUI thread only
    NextShownHook<QDialog> fileDialogSeam_;
    NextShownHook<QDialog> messageSeam_;
};

} // namespace kw
