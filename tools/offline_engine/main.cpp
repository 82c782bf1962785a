// The offline search engine as a program: serves result pages on
// 127.0.0.1 until interrupted. Prints the bound port as the first line of
// its output.
#include "tools/offline_engine/engine_server.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The value a name stands for; a name that stands for nothing is a usage
// error like a number that is not one.
template <typename Value> Value named(const std::optional<Value>& value)
{
    // Throws invalid_argument, which main catches as a logic_error like a bad number, so an
    // unknown era or wall shape prints the usage and exits with 2.
    if (!value)
        throw std::invalid_argument("unknown name");
    return *value;
}

void usage()
{
    std::cerr << "usage: offline_engine [--port N] [--graph-size N] [--latency-ms N] [--status N]\n"
                 "                      [--no-content-length] [--content-length TEXT] [--nul-at N]\n"
                 "                      [--break-after N] [--endless-body] [--redirects N] [--pad-to N]\n"
                 "                      [--era 2008|2019|2026] [--wall-after N] [--wall-as SHAPE]\n"
                 "                      [--wall-for SECONDS]\n"
                 "Serves result pages at http://127.0.0.1:PORT/s?wd= (port 0 picks a free one): the\n"
                 "engine's own GBK pages, or with --era the shape of that era's pages (GBK in 2008,\n"
                 "UTF-8 with a UTF-8 query after), over HTTP/1.1, gzipped when asked. With\n"
                 "--wall-after N the searches after the N-th, and any later one without the\n"
                 "engine's cookie, meet the wall, in the shape SHAPE: page (the default), redirect,\n"
                 "redirect-v2, bare-redirect, link, 403, 429, 503 or empty. With --wall-for the\n"
                 "wall lifts that many seconds (decimals allowed) after it went up, and goes up\n"
                 "again after another N searches.\n";
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kw::engine;
    unsigned long port = 0;
    std::size_t graphSize = 0;
    EngineOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes the next argument as this option's value; an option last on the line with no value
        // prints the usage and exits with 2 at once.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // Digits only: std::stoul would take "-1" or "12abc".
        auto number = [&] {
            const std::string text = value();
            // Empty text is refused too; stoul can still throw out_of_range for too many digits,
            // also a logic_error that ends in the usage.
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
                throw std::invalid_argument(text);
            return std::stoul(text);
        };
        // Seconds with decimals, as milliseconds.
        auto seconds = [&] {
            const std::string text = value();
            std::size_t used = 0;
            // stod throws when the text starts with no number; used catches trailing text such as
            // "1.5s".
            const double parsed = std::stod(text, &used);
            // !(parsed >= 0) refuses NaN and negatives at once, and the million-second limit keeps
            // the milliseconds well inside long long. "1.5" gives 1500 ms; parts of a millisecond
            // are cut, so "0.0004" gives 0.
            if (used != text.size() || !(parsed >= 0) || parsed > 1e6)
                throw std::invalid_argument(text);
            return std::chrono::milliseconds(static_cast<long long>(parsed * 1000));
        };
        try {
            // Options are read left to right, so a repeated option keeps its last value; flags
            // such as --endless-body take no value.
            if (option == "--port")
                port = number();
            else if (option == "--graph-size")
                graphSize = number();
            else if (option == "--latency-ms")
                options.latency = std::chrono::milliseconds(number());
            else if (option == "--status")
                options.statusCode = static_cast<int>(number());
            else if (option == "--no-content-length")
                options.sendContentLength = false;
            else if (option == "--content-length")
                options.contentLengthValue = value();
            else if (option == "--nul-at")
                options.nulAt = number();
            else if (option == "--break-after")
                options.breakAfter = number();
            else if (option == "--endless-body")
                options.endlessBody = true;
            else if (option == "--redirects")
                options.redirects = static_cast<int>(number());
            else if (option == "--pad-to")
                options.padTo = number();
            else if (option == "--era")
                options.era = named(eraNamed(value()));
            else if (option == "--wall-after")
                options.wallAfter = number();
            else if (option == "--wall-as")
                options.wallAs = named(wallShapeNamed(value()));
            else if (option == "--wall-for")
                options.wallFor = seconds();
            else {
                usage();
                // An unknown option ends parsing: --help prints the usage with status 0, anything
                // else with 2.
                return option == "--help" ? 0 : 2;
            }
        } catch (const std::logic_error&) { // a value that is not a number, or not one of the names
            usage();
            return 2;
        }
    }
    // Tested after the loop because number() accepts any unsigned long, and the cast to uint16_t
    // below is exact only up to 65535.
    if (port > 65535) {
        usage();
        return 2;
    }

    // The signals that end the engine are taken by sigwait below, in this
    // thread only: block them before any other thread starts.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    // Must come before OfflineEngine starts threads: new threads inherit the mask, so these
    // signals stay pending for sigwait instead of ending the process or reaching a worker.
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    try {
        // Building the graph converts the vocabulary to GBK and can throw; that, like a failed
        // start, ends with status 1.
        OfflineEngine engine(std::make_shared<SyntheticKeywordGraph>(graphSize), options);
        engine.start(static_cast<std::uint16_t>(port));
        // std::endl flushes, so a process reading stdout gets the port at once, also the one the
        // system chose when port was 0.
        std::cout << engine.port() << std::endl;
        std::cerr << "offline engine: " << engine.searchUrlPrefix() << " (stop with Ctrl-C)" << std::endl;
        int received = 0;
        // Waits until one of the three signals arrives; which one makes no difference.
        sigwait(&endSignals, &received);
        engine.stop();
    } catch (const std::exception& error) {
        std::cerr << "offline engine: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
