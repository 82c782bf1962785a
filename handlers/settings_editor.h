#pragma once
// The settings as the user changes them: the toolkit shows them in a dialog
// of its own and remembers what the user confirms.

#include "mining/run/run_pacing.h"

#include <optional>

namespace kw {

class SettingsEditor {
public:
    virtual ~SettingsEditor() = default;
    // Shows the pacing in hand and lets the user change it (GUI thread);
    // the pacing confirmed, or nullopt when the user cancelled.
    virtual std::optional<RunPacing> editPacing(const RunPacing& current) = 0;
};

} // namespace kw
