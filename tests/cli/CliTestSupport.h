// Running ombrix-cli in-process with captured output.
#pragma once

#include "Cli.h"

#include <sstream>
#include <string>
#include <vector>

struct CliRun
{
    int code = 0;
    std::string out;
    std::string err;
};

/// Runs the command line on the command tests' catalogue, or with `catalogueFile` empty on the
/// catalogue built into the program (only the checks of the shipped catalogue do that).
inline CliRun RunCliCaptured(const std::vector<std::string>& args, const std::string& appDir = "",
                             const std::string& catalogueFile = OMBRIX_CLI_TEST_CATALOGUE)
{
    std::ostringstream out;
    std::ostringstream err;
    ombrix::cli::CliContext context{appDir, out, err, catalogueFile};
    CliRun run;
    run.code = ombrix::cli::RunCli(args, context);
    run.out = out.str();
    run.err = err.str();
    return run;
}
