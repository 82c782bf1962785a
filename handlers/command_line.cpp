/*
 * Parses the program's command line and supplies its help text. Arguments not starting with "--"
 * are skipped as the toolkit's own. --help and --version answer at once, and each other known
 * option takes the next argument as its value, checked as an engine address, a source list or
 * seconds. The first problem ends parsing with a usage error. Otherwise the values read are
 * returned, a repeated option keeping its last value.
 */
#include "handlers/command_line.h"

#include "mining/engine/search_address.h"

#include <cmath>
#include <cstdlib>

namespace kw {

namespace {

// Seconds with decimals, from 0 to a day.
std::optional<std::chrono::milliseconds> secondsOf(const std::string& text)
{
    // Only digits and dots pass, so signs, exponents, spaces, "inf" and "nan" are refused before
    // strtod. A second dot passes here, but strtod stops at it and the end check below rejects it.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // "2.5" is read whole and in range. "90000" exceeds 86400, and "." reads nothing, leaving end
    // at the start.
    if (end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
        return std::nullopt;
    // Rounded to the nearest whole millisecond: "2.5" gives 2500 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

// "related", "suggest" or both, separated by a comma, each once.
std::optional<SourceChoice> sourcesOf(const std::string& text)
{
    // Both flags start false; each accepted name sets its own, so a flag already set marks a
    // repeat.
    SourceChoice chosen{false, false};
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        // Any name other than "related" binds the reference to suggest. The check below refuses
        // unknown names before anything is written through it.
        bool& source = name == "related" ? chosen.related : chosen.suggest;
        // "related,suggest" gives both flags. "suggest,suggest" fails on the repeat, "related,"
        // fails on the empty name after the comma, and an empty value fails at once.
        if ((name != "related" && name != "suggest") || source)
            return std::nullopt;
        source = true;
        if (comma == std::string_view::npos)
            return chosen;
        rest.remove_prefix(comma + 1);
    }
}

bool isEngineAddress(const std::string& address)
{
    // Besides the scheme, SearchAddress must give a target for the sample keyword "a".
    return (address.starts_with("http://") || address.starts_with("https://")) &&
           SearchAddress(address).targetFor("a").has_value();
}

} // namespace

std::string commandLineHelp()
{
    return "Usage: kwtool [OPTION]...\n"
           "Mines the related searches of the Baidu search engine, starting from a seed\n"
           "keyword, in a window of its own.\n"
           "\n"
           "  --engine ADDRESS     ask the engine at ADDRESS, which the keyword completes\n"
           "                       (default https://www.baidu.com/s?ie=utf-8&wd=)\n"
           "  --interval SECONDS   pause between one answer and the next request\n"
           "                       (default 3; each pause drawn between 0.8 and 1.2 times it;\n"
           "                       0: none)\n"
           "  --wall-wait SECONDS  wait at the engine's first wall of a row, doubled for each\n"
           "                       wall after it (default 300; 0: stop at the first wall)\n"
           "  --sources LIST       the sources of keywords: related (the related searches of\n"
           "                       each result page), suggest (the search box's suggestions)\n"
           "                       or related,suggest (default: as last ticked; at first,\n"
           "                       related)\n"
           "  --help               print this help and exit\n"
           "  --version            print the version and exit\n"
           "\n"
           "The options hold for this start only. Exit status: 0 when the program ends\n"
           "normally, 2 for a command line it cannot use, 255 after a fatal error.\n";
}

CommandLine readCommandLine(const std::vector<std::string>& arguments, std::string_view version)
{
    ProgramArguments read;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // A lone word or a single-dash argument is skipped here. Only the argument after a known
        // option is taken as a value.
        if (!option.starts_with("--"))
            continue; // the toolkit's own
        // These answer at once, whatever the later arguments hold.
        if (option == "--help")
            return ProgramAnswer{commandLineHelp()};
        if (option == "--version")
            return ProgramAnswer{"kwtool " + std::string(version) + "\n"};
        if (option != "--engine" && option != "--interval" && option != "--wall-wait" && option != "--sources")
            return ProgramUsageError{"kwtool: unknown option " + option + "\nTry 'kwtool --help'.\n"};
        // An option given as the last argument has no value to take.
        if (i + 1 >= arguments.size())
            return ProgramUsageError{"kwtool: " + option + " wants a value\nTry 'kwtool --help'.\n"};
        // The next argument is taken even when it starts with "--". So "--interval --help" fails
        // as seconds instead of printing help.
        const std::string& value = arguments[++i];
        if (option == "--engine") {
            if (!isEngineAddress(value))
                return ProgramUsageError{"kwtool: --engine wants an http:// or https:// address, not '" + value +
                                         "'\n"};
            read.engineAddress = value;
            continue;
        }
        if (option == "--sources") {
            read.sources = sourcesOf(value);
            if (!read.sources)
                return ProgramUsageError{"kwtool: --sources wants related, suggest or related,suggest, not '" + value +
                                         "'\n"};
            continue;
        }
        const std::optional<std::chrono::milliseconds> seconds = secondsOf(value);
        if (!seconds)
            return ProgramUsageError{"kwtool: " + option + " wants a number of seconds from 0 to 86400, not '" + value +
                                     "'\n"};
        (option == "--interval" ? read.interval : read.wallWait) = seconds;
    }
    return read;
}

} // namespace kw
