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

inline CliRun RunCliCaptured(const std::vector<std::string>& args, const std::string& appDir = "")
{
    std::ostringstream out;
    std::ostringstream err;
    ombrix::cli::CliContext context{appDir, out, err};
    CliRun run;
    run.code = ombrix::cli::RunCli(args, context);
    run.out = out.str();
    run.err = err.str();
    return run;
}
