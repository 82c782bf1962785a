#pragma once
// The offline engine every measurement talks to: the keyword graph of the
// given size, serving result pages of one of the engine's eras; by default
// the latest (UTF-8, about 2026), as the program meets them today.

#include "text/gbk_unicode.h"
#include "tools/offline_engine/engine_server.h"

#include <cstddef>
#include <memory>
#include <string>

namespace kw::bench {

inline constexpr engine::Era BenchEra = engine::Era::Year2026;

// The encoding the engine of the era reads a keyword in.
TextEncoding engineEncoding(engine::Era era);

// The address the program asks the engine of the era at, as make demo
// gives it: with ie=utf-8 where the era reads UTF-8.
std::string benchAddress(const engine::OfflineEngine& searchEngine, engine::Era era);

// Started on a free port of 127.0.0.1.
std::unique_ptr<engine::OfflineEngine> startBenchEngine(std::size_t graphSize, engine::Era era);

} // namespace kw::bench
