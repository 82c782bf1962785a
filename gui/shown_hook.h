#pragma once
// A test seam for what the program shows and then waits on (the save
// dialog, a message box, the fatal error box, the tray's popup menu): the
// next one shown hands itself to a hook once its own event loop runs, so
// that a test can answer it, or keep it open while it checks what goes on
// meanwhile. Without a hook the user answers.

#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

namespace kw {

template <typename Shown> class NextShownHook {
public:
    using Hook = std::function<void(Shown&)>;

    void setNext(Hook hook) { next_ = std::move(hook); }

    // Called just before the loop of what is shown starts: the hook runs
    // inside it, once.
    void arm(Shown& shown)
    {
        if (!next_)
            return;
        QTimer::singleShot(0, &shown, [hook = std::exchange(next_, Hook()), target = QPointer<Shown>(&shown)] {
            if (target)
                hook(*target);
        });
    }

private:
    Hook next_;
};

} // namespace kw
