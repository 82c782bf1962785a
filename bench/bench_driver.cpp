/*
 * Runs each benchmark mode in a child process of this same program, reads back the figures each
 * child prints, and merges them into one set per round, with prefixed copies and a few ratios. In
 * each round the headless child writes the keyword file that the floor child then reads, so
 * headless has to run first. The file is named after this process's id and is removed both when a
 * child fails and after the last round. At the end the driver prints the medians. It fails if any
 * round's counts disagree, or if a full run's median page read is over the target.
 */
#include "bench/bench_modes.h"
#include "bench/process_tools.h"

#include <unistd.h>

#include <iostream>
#include <sstream>

namespace kw::bench {

namespace {

// Upper limit in milliseconds for the median of page_read_ms. Only full runs check it, never quick
// ones.
constexpr double PageReadTargetMs = 1.0;

// Turns the era into the year text the child's --era option takes. Year2026, and any value the
// switch does not list, falls through to 2026.
int eraYear(engine::Era era)
{
    switch (era) {
    case engine::Era::Year2008:
        return 2008;
    case engine::Era::Year2019:
        return 2019;
    case engine::Era::Year2026:
        break;
    }
    return 2026;
}

// Builds the same option pairs that main reads in pairs, for example "headless --graph 300 --era
// 2026 --keywords FILE". Returns nullopt when the child could not be run or gave no output.
std::optional<Figures> measureInChild(const std::string& mode, const BenchOptions& options)
{
    std::vector<std::string> arguments{mode, "--graph", std::to_string(options.graphSize), "--era",
                                       std::to_string(eraYear(options.era))};
    if (!options.keywordFile.empty()) {
        arguments.push_back("--keywords");
        arguments.push_back(options.keywordFile.string());
    }
    const std::optional<std::string> output = runThisProgram(arguments);
    if (!output)
        return std::nullopt;
    std::istringstream lines(*output);
    return Figures::parse(lines);
}

// Copies the figures under the prefix.
void addAll(Figures& to, const std::string& prefix, const Figures& from)
{
    for (const auto& [name, value] : from.all())
        to.add(prefix + name, value);
}

// A figure that is absent reads as 0. That makes every check below that needs 1 or a count above 0
// fail.
double figure(const Figures& figures, const std::string& name)
{
    return figures.find(name).value_or(0);
}

} // namespace

int runAllMeasurements(bool quick, engine::Era era)
{
    BenchOptions options;
    options.era = era;
    // A quick round uses a 300-keyword graph that the run exhausts. 0 asks for the full graph.
    options.graphSize = quick ? 300 : 0;
    // The name includes the pid, so two benchmarks running at the same time never share a keyword
    // file.
    options.keywordFile = std::filesystem::temp_directory_path() / ("kw_bench_keywords_" + std::to_string(::getpid()));
    const int repetitions = quick ? 1 : 3;

    std::vector<Figures> measured;
    bool consistent = true;
    for (int repetition = 1; repetition <= repetitions; ++repetition) {
        // The order matters: floor replays the keywords that headless has just written.
        const std::optional<Figures> headless = measureInChild("headless", options);
        const std::optional<Figures> floor = measureInChild("floor", options);
        const std::optional<Figures> program = measureInChild("program", options);
        const std::optional<Figures> page = measureInChild("page", options);
        // One failed child ends the whole benchmark with exit code 1, after the keyword file is
        // deleted.
        if (!headless || !floor || !program || !page) {
            std::cerr << "a measurement failed to run\n";
            std::filesystem::remove(options.keywordFile);
            return 1;
        }
        Figures all;
        addAll(all, "floor_", *floor);
        addAll(all, "headless_", *headless);
        addAll(all, "program_", *program);
        // The ratios are worked out per round, before the medians. For example, headless 12 s
        // against floor 4 s gives 3.
        all.add("headless/floor", figure(*headless, "wall_s") / figure(*floor, "wall_s"));
        all.add("program/floor", figure(*program, "wall_s") / figure(*floor, "wall_s"));
        all.add("growth", std::max(figure(*headless, "growth"), figure(*program, "growth")));
        all.add("gui_stall_ms", figure(*program, "gui_stall_ms"));
        all.add("filter_pass_s", figure(*program, "filter_pass_s"));
        all.add("program_peak_mib", figure(*program, "peak_mib"));
        all.add("page_read_ms", figure(*page, "page_read_ms"));

        std::cout << "run " << repetition << ": floor " << figure(*floor, "wall_s") << " s for "
                  << figure(*floor, "requests") << " requests; headless " << figure(*headless, "wall_s") << " s, "
                  << figure(*headless, "keywords") << " keywords; program " << figure(*program, "wall_s") << " s, "
                  << figure(*program, "keywords") << " keywords, filter pass " << figure(*program, "filter_pass_s")
                  << " s; one page of " << figure(*page, "page_bytes") << " bytes read in "
                  << figure(*page, "page_read_ms") << " ms" << std::endl;

        // The program must find what the headless run found, and show it.
        const double keywords = figure(*headless, "keywords");
        const double lines = figure(*program, "filter_output_lines");
        // Once false, this stays false for every later round. For example, if headless finds 500
        // keywords, the program must also report 500, show 500 lines in its box, count 500 filter
        // lines, and show every line its filter output holds.
        consistent = consistent && figure(*headless, "finished") == 1 && figure(*program, "finished") == 1 &&
                     keywords > 0 && figure(*program, "keywords") == keywords &&
                     figure(*program, "box_lines_shown") == keywords && figure(*program, "filter_lines") == keywords &&
                     lines > 0 && figure(*program, "filter_output_lines_shown") == lines &&
                     figure(*page, "page_read_right") == 1;
        measured.push_back(std::move(all));
    }
    std::filesystem::remove(options.keywordFile);

    std::cout << "medians of " << repetitions << (repetitions == 1 ? " run" : " runs") << ":\n";
    // The medians are printed even when the runs disagree, so the figures are there to look at.
    medians(measured).print(std::cout);
    if (!consistent) {
        std::cerr << "the runs disagree about what they found or showed\n";
        return 1;
    }
    // Reading a page must stay about as cheap as one plain pass over it. A
    // quick round runs in the test suite, possibly under a sanitizer, and
    // only checks that the figure is there.
    const double pageRead = medians(measured).find("page_read_ms").value_or(0);
    if (!quick && pageRead > PageReadTargetMs) {
        std::cerr << "reading a page took " << pageRead << " ms, more than the " << PageReadTargetMs << " ms it may\n";
        return 1;
    }
    return 0;
}

} // namespace kw::bench
