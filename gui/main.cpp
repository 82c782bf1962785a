// kwtool: the keyword miner's desktop program.

#include "gui/program_settings.h"
#include "gui/qt_program.h"
#include "handlers/command_line.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // --help, --version and a command line that makes no sense are answered
    // in the terminal, before any window or display is needed.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const kw::CommandLine commandLine = kw::readCommandLine(arguments, KW_VERSION);
    if (const auto* answer = std::get_if<kw::ProgramAnswer>(&commandLine)) {
        std::cout << answer->text;
        return 0;
    }
    if (const auto* error = std::get_if<kw::ProgramUsageError>(&commandLine)) {
        std::cerr << error->text;
        return 2;
    }
    const auto& read = std::get<kw::ProgramArguments>(commandLine);

    QApplication application(argc, argv);
    kw::QtProgramOptions options;
    if (read.engineAddress)
        options.procedures.searchUrlPrefix = *read.engineAddress;
    // What the settings dialog last confirmed, unless the command line says
    // otherwise for this start.
    options.procedures.pacing = kw::rememberedPacing();
    options.procedures.runFile = kw::keptRunFile();
    options.procedures.sources = read.sources.value_or(kw::rememberedSources());
    if (read.interval)
        options.procedures.pacing.interval = *read.interval;
    if (read.wallWait)
        options.procedures.pacing.wallWait = *read.wallWait;
    return kw::runQtProgram(std::move(options));
}
