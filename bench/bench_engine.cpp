#include "bench/bench_engine.h"

namespace kw::bench {

TextEncoding engineEncoding(engine::Era era)
{
    return engine::speaksUtf8(era) ? TextEncoding::utf8 : TextEncoding::gbk;
}

std::unique_ptr<engine::OfflineEngine> startBenchEngine(std::size_t graphSize, engine::Era era)
{
    engine::EngineOptions options;
    options.era = era;
    auto searchEngine =
        std::make_unique<engine::OfflineEngine>(std::make_shared<engine::SyntheticKeywordGraph>(graphSize), options);
    searchEngine->start(0);
    return searchEngine;
}

} // namespace kw::bench
