#pragma once
// The settings dialog that 设置 opens: the pause between requests and the
// wait at the engine's wall, in seconds. What the user confirms is
// remembered for the next starts.

#include "gui/shown_hook.h"
#include "handlers/settings_editor.h"

#include <QDialog>

namespace kw {

class QtSettingsEditor final : public SettingsEditor {
public:
    std::optional<RunPacing> editPacing(const RunPacing& current) override;
    void rememberSources(const SourceChoice& sources) override;

    // Test seam: called with the dialog once it is shown.
    void setNextShownHook(NextShownHook<QDialog>::Hook hook) { shown_.setNext(std::move(hook)); }

private:
    NextShownHook<QDialog> shown_;
};

} // namespace kw
