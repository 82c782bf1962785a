// What the program makes of its command line.
#include "handlers/command_line.h"
#include "text/gbk_texts.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using namespace std::chrono_literals;

// Empty braces expect a field built by default, as when the option is absent. Values are read as
// decimal seconds, so 2.5 gives 2500ms and 0.001 gives 1ms.
TEST(CommandLine, OptionsForThisStart)
{
    // Both orders of related and suggest read to the same SourceChoice, so the list names a set
    // rather than an order.
    const struct {
        std::vector<std::string> arguments;
        ProgramArguments read;
    } cases[] = {
        {{}, {}},
        {{"-platform", "offscreen"}, {}}, // the toolkit's own
        {{"--engine", "http://127.0.0.1:47810/s?ie=utf-8&wd="}, {"http://127.0.0.1:47810/s?ie=utf-8&wd=", {}, {}, {}}},
        {{"--interval", "0"}, {{}, 0ms, {}, {}}},
        {{"--interval", "2.5", "--wall-wait", "600"}, {{}, 2500ms, 600000ms, {}}},
        {{"--wall-wait", "0.001"}, {{}, {}, 1ms, {}}},
        {{"--sources", "related"}, {{}, {}, {}, SourceChoice{true, false}}},
        {{"--sources", "suggest"}, {{}, {}, {}, SourceChoice{false, true}}},
        {{"--sources", "related,suggest"}, {{}, {}, {}, SourceChoice{true, true}}},
        {{"--sources", "suggest,related"}, {{}, {}, {}, SourceChoice{true, true}}},
    };
    for (const auto& c : cases) {
        const CommandLine read = readCommandLine(c.arguments, "1.0");
        // Each check names its arguments, since every row runs through one loop.
        ASSERT_TRUE(std::holds_alternative<ProgramArguments>(read)) << testing::PrintToString(c.arguments);
        const auto& arguments = std::get<ProgramArguments>(read);
        EXPECT_EQ(arguments.engineAddress, c.read.engineAddress) << testing::PrintToString(c.arguments);
        EXPECT_EQ(arguments.interval, c.read.interval) << testing::PrintToString(c.arguments);
        EXPECT_EQ(arguments.wallWait, c.read.wallWait) << testing::PrintToString(c.arguments);
        EXPECT_EQ(arguments.sources, c.read.sources) << testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, HelpVersionAndBadValues)
{
    // --version answers with the program name and the version passed in, here "1.0".
    const auto answer = readCommandLine({"--version"}, "1.0");
    ASSERT_TRUE(std::holds_alternative<ProgramAnswer>(answer));
    EXPECT_EQ(std::get<ProgramAnswer>(answer).text, "kwtool 1.0\n");
    // --help wins even after a valid option, and its answer is the whole of commandLineHelp().
    const auto help = readCommandLine({"--interval", "3", "--help"}, "1.0");
    ASSERT_TRUE(std::holds_alternative<ProgramAnswer>(help));
    EXPECT_EQ(std::get<ProgramAnswer>(help).text, commandLineHelp());
    // Every option the parser accepts must appear in the help text.
    for (const std::string option : {"--engine", "--interval", "--wall-wait", "--sources"})
        EXPECT_NE(commandLineHelp().find(option), std::string::npos) << option;

    // Each row is refused: a value that is missing, negative, in exponent form or with a unit; a
    // wall wait above 86400 seconds; an engine without an http scheme; an unknown option; and a
    // sources list that is empty, ends in a comma, repeats a name or differs in case.
    const std::vector<std::vector<std::string>> bad = {
        {"--interval"},
        {"--interval", "-1"},
        {"--interval", "abc"},
        {"--interval", "1e3"},
        {"--interval", "3s"},
        {"--wall-wait", "86401"},
        {"--wall-wait", ""},
        {"--engine", "ftp://example.com/s?wd="},
        {"--engine", "www.baidu.com/s?wd="},
        {"--verbose"},
        {"--sources"},
        {"--sources", ""},
        {"--sources", "related,"},
        {"--sources", "related,related"},
        {"--sources", "page"},
        {"--sources", "Related"},
    };
    for (const auto& arguments : bad) {
        const auto read = readCommandLine(arguments, "1.0");
        ASSERT_TRUE(std::holds_alternative<ProgramUsageError>(read)) << testing::PrintToString(arguments);
        // Every refusal begins with the program name and a colon.
        EXPECT_TRUE(std::get<ProgramUsageError>(read).text.starts_with("kwtool: "))
            << testing::PrintToString(arguments);
    }
}

// The version lives in one place, the build's project version: the window's
// title, whose exact text is the program's own, carries the same.
TEST(CommandLine, TheWindowTitleCarriesTheVersionOfTheBuild)
{
    // KW_VERSION comes from the build, so a version change the caption does not follow fails here.
    EXPECT_TRUE(gbk::MainWindowCaption.ends_with(KW_VERSION)) << KW_VERSION;
}

} // namespace
} // namespace kw
