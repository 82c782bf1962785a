#pragma once
// What the program is told on its command line: the engine to ask, and how
// it paces itself against it, for this start only.

#include "mining/engine/keyword_sources.h"
#include "mining/run/run_pacing.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kw {

struct ProgramArguments {
    // The engine's address, the keyword after it; nullopt: the program's own.
    std::optional<std::string> engineAddress;
    std::optional<std::chrono::milliseconds> interval;
    std::optional<std::chrono::milliseconds> wallWait;
    std::optional<SourceChoice> sources;
};

// The program is to print this on standard output and end with status 0.
struct ProgramAnswer {
    std::string text;
};

// The command line makes no sense: this on standard error, status 2.
struct ProgramUsageError {
    std::string text;
};

using CommandLine = std::variant<ProgramArguments, ProgramAnswer, ProgramUsageError>;

// The arguments after the program's name. Qt's own (such as -platform) are
// left alone for the toolkit; everything starting with "--" is the
// program's.
CommandLine readCommandLine(const std::vector<std::string>& arguments, std::string_view version);

// The text of --help.
std::string commandLineHelp();

} // namespace kw
