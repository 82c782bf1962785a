#pragma once
// What the program remembers across starts and where it keeps its run, in
// the places the platform has for them: the settings in the user's
// configuration folder ($XDG_CONFIG_HOME/kwtool/kwtool.conf, by default
// ~/.config/kwtool/kwtool.conf), the run in the user's data folder
// ($XDG_DATA_HOME/kwtool/run, by default ~/.local/share/kwtool/run).

#include "mining/engine/keyword_sources.h"
#include "mining/run/run_pacing.h"

#include <filesystem>

namespace kw {

// The pacing last confirmed in the settings dialog; DefaultPacing for what
// was never confirmed or cannot be read.
RunPacing rememberedPacing();
void rememberPacing(const RunPacing& pacing);

// The sources last ticked; the related searches alone when never ticked.
SourceChoice rememberedSources();
void rememberSources(const SourceChoice& sources);

std::filesystem::path keptRunFile();

} // namespace kw
