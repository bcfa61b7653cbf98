// ombrix-cli: the program's calculations on the command line.
#include "Cli.h"

#include "storage/TempDatabase.h"

#include <csignal>
#include <filesystem>
#include <iostream>

namespace {

std::string ExecutableFolder(const char* argv0)
{
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = std::filesystem::absolute(argv0, ec);
    std::string folder = self.parent_path().string();
    if (folder.empty() || folder.back() != std::filesystem::path::preferred_separator)
        folder += std::filesystem::path::preferred_separator;
    return folder;
}

/// Ctrl-C, a termination request or a closed terminal end the run as the signal says, but never leave
/// the run's copy of the catalogue behind in the temporary folder.
extern "C" void EndOnSignal(int signalNumber)
{
    ombrix::RemoveTempDatabasesOnSignal();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void HandleEndingSignals()
{
    std::signal(SIGINT, EndOnSignal);
    std::signal(SIGTERM, EndOnSignal);
#ifndef _WIN32
    std::signal(SIGHUP, EndOnSignal);
    // A reader that stops reading (ombrix-cli formulas … | head -1) is an ordinary end of the output:
    // the writes fail quietly and the run ends as usual, cleaning up after itself.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    HandleEndingSignals();
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    ombrix::cli::CliContext context{ExecutableFolder(argv[0]), std::cout, std::cerr};
    const int code = ombrix::cli::RunCli(args, context);
    std::cout.flush();
    return code;
}
