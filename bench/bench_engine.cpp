/*
 * Ties the benchmark to the offline engine. The era decides which encoding a keyword is sent in
 * and whether the query address carries ie=utf-8. The engine is built over a synthetic keyword
 * graph of the requested size.
 */
#include "bench/bench_engine.h"

namespace kw::bench {

TextEncoding engineEncoding(engine::Era era)
{
    return engine::speaksUtf8(era) ? TextEncoding::utf8 : TextEncoding::gbk;
}

std::string benchAddress(const engine::OfflineEngine& searchEngine, engine::Era era)
{
    const std::string host = "http://127.0.0.1:" + std::to_string(searchEngine.port());
    return engine::speaksUtf8(era) ? host + "/s?ie=utf-8&wd=" : host + "/s?wd=";
}

std::unique_ptr<engine::OfflineEngine> startBenchEngine(std::size_t graphSize, engine::Era era)
{
    engine::EngineOptions options;
    options.era = era;
    auto searchEngine =
        std::make_unique<engine::OfflineEngine>(std::make_shared<engine::SyntheticKeywordGraph>(graphSize), options);
    // Port 0 lets the system pick a free port. benchAddress later reads it back through port().
    searchEngine->start(0);
    return searchEngine;
}

} // namespace kw::bench
