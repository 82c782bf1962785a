#pragma once
// The offline engine every measurement talks to: the keyword graph of the
// given size, serving result pages of the engine's latest shape (UTF-8,
// about 2026), as the program meets them today.

#include "text/gbk_unicode.h"
#include "tools/offline_engine/engine_server.h"

#include <cstddef>
#include <memory>

namespace kw::bench {

inline constexpr engine::Era BenchEra = engine::Era::Year2026;
// The encoding the engine of that era reads a keyword in.
inline constexpr TextEncoding BenchEngineEncoding = TextEncoding::utf8;

// Started on a free port of 127.0.0.1.
std::unique_ptr<engine::OfflineEngine> startBenchEngine(std::size_t graphSize);

} // namespace kw::bench
