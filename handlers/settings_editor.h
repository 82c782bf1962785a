#pragma once
// The settings as the user changes them: the toolkit shows the pacing in a
// dialog of its own, and remembers what the user confirms there and the
// sources as the user ticks them.

#include "mining/engine/keyword_sources.h"
#include "mining/run/run_pacing.h"

#include <optional>

namespace kw {

class SettingsEditor {
public:
    virtual ~SettingsEditor() = default;
    // Shows the pacing in hand and lets the user change it (GUI thread);
    // the pacing confirmed, or nullopt when the user cancelled.
    virtual std::optional<RunPacing> editPacing(const RunPacing& current) = 0;
    // The user ticked or cleared a source's check box: the sources are
    // remembered as they now stand.
    virtual void rememberSources(const SourceChoice& sources) = 0;
};

} // namespace kw
