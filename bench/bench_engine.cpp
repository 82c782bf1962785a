#include "bench/bench_engine.h"

namespace kw::bench {

std::unique_ptr<engine::OfflineEngine> startBenchEngine(std::size_t graphSize)
{
    engine::EngineOptions options;
    options.era = BenchEra;
    auto searchEngine =
        std::make_unique<engine::OfflineEngine>(std::make_shared<engine::SyntheticKeywordGraph>(graphSize), options);
    searchEngine->start(0);
    return searchEngine;
}

} // namespace kw::bench
