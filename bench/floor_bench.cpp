#include "bench/bench_engine.h"
#include "bench/bench_modes.h"
#include "bench/process_tools.h"
#include "bench/status_clock.h"
#include "mining/engine/fetch.h"
#include "mining/engine/search_address.h"

#include <optional>
#include <vector>

namespace kw::bench {

Figures measureFloor(const BenchOptions& options)
{
    const auto searchEngine = startBenchEngine(options.graphSize, options.era);
    const SearchAddress address(benchAddress(*searchEngine, options.era));
    // A keyword that gives no target is a request that brings nothing, as
    // it is in the mining run.
    std::vector<std::optional<RequestTarget>> targets;
    for (const Text& keyword : readKeywords(options.keywordFile))
        targets.push_back(address.targetFor(keyword, engineEncoding(options.era)));

    // One client, as the mining run has: the connection kept, pages
    // compressed.
    HttpClient client;
    std::size_t bodyBytes = 0;
    std::vector<Clock::time_point> stamps;
    stamps.reserve(targets.size() + 1);
    stamps.push_back(Clock::now());
    for (const std::optional<RequestTarget>& target : targets) {
        if (target)
            bodyBytes += client.fetch(*target).body.size();
        stamps.push_back(Clock::now());
    }
    const double wall = secondsBetween(stamps.front(), stamps.back());
    const IterationTimes times = iterationTimes(stamps);

    Figures figures;
    figures.add("requests", static_cast<double>(targets.size()));
    figures.add("body_mib", static_cast<double>(bodyBytes) / (1024.0 * 1024.0));
    figures.add("wall_s", wall);
    figures.add("requests_per_s", static_cast<double>(targets.size()) / wall);
    figures.add("first1000_s", times.firstSpan);
    figures.add("last1000_s", times.lastSpan);
    return figures;
}

} // namespace kw::bench
