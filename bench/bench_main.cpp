// The benchmark of the mining run and the filter pass against the offline
// search engine on loopback. Without a mode it runs every measurement in a
// process of its own, three times, and prints the medians; --quick does one
// round on a small graph that runs out (the test suite's check).
//
//   kw_bench [--quick] [--era 2008|2019|2026]
//   kw_bench floor|headless|program|page --graph N [--keywords FILE] [--era YEAR]
//            [--sources related|suggest|related,suggest]
#include "bench/bench_engine.h"
#include "bench/bench_modes.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

kw::engine::Era eraOrExit(const char* name)
{
    const std::optional<kw::engine::Era> era = kw::engine::eraNamed(name);
    if (!era) {
        std::cerr << "unknown era " << name << " (2008, 2019 or 2026)\n";
        std::exit(2);
    }
    return *era;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kw::bench;
    // The engine is on this machine: never ask a proxy that the
    // environment may name.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0) {
        bool quick = false;
        kw::engine::Era era = BenchEra;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--quick") == 0)
                quick = true;
            else if (std::strcmp(argv[i], "--era") == 0 && i + 1 < argc)
                era = eraOrExit(argv[++i]);
        }
        return runAllMeasurements(quick, era);
    }

    const std::string mode = argv[1];
    BenchOptions options;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--graph")
            options.graphSize = std::stoul(argv[i + 1]);
        else if (option == "--keywords")
            options.keywordFile = argv[i + 1];
        else if (option == "--era")
            options.era = eraOrExit(argv[i + 1]);
        else if (option == "--sources") {
            const std::string sources = argv[i + 1];
            options.sources = {sources.find("related") != std::string::npos,
                               sources.find("suggest") != std::string::npos};
        }
    }
    Figures figures;
    if (mode == "floor")
        figures = measureFloor(options);
    else if (mode == "headless")
        figures = measureHeadless(options);
    else if (mode == "program")
        figures = measureProgram(argc, argv, options);
    else if (mode == "page")
        figures = measurePageRead();
    else {
        std::cerr << "unknown mode " << mode << "\n";
        return 2;
    }
    figures.print(std::cout);
    return 0;
}
