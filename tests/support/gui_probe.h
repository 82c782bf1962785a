#pragma once
// What the tests and the benchmark look at inside the Qt form model and the
// GUI task queue, and the program never needs.

#include "gui/gui_task_queue.h"
#include "gui/qt_form_model.h"

#include <mutex>

namespace kw::test {

class GuiProbe {
public:
    // Whether the widgets show every change made so far.
    static bool widgetsShowEverything(QtFormModel& form) { return !form.state_.hasChanges(); }
    // Tasks waiting to be run.
    static std::size_t queuedCount(GuiTaskQueue& queue)
    {
        std::lock_guard lock(queue.mutex_);
        return queue.queue_.size();
    }
};

} // namespace kw::test
